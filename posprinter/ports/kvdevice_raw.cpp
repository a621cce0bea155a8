#include "posprinter/ports/kvdevice_raw.h"

#include "posprinter/ports/kvdevice_porta.h"
#include "posprinter/ports/kvdevice_posix.h"
#include "posprinter/util/kvutil_cups.h"
#include "posprinter/util/kvutil_texto.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace {

constexpr int kIntervaloAcompanhamento = 50; // ms between two looks at a job

Exception ErroCUPS(const QString& mensagem) {
    return Exception(TextoNativo(mensagem));
}

QString UltimoErroCUPS(const TKvFuncoesCups& cups) {
    return QString::fromUtf8(cups.LastErrorString());
}

// What CUPS says of a job (an ipp_jstate_t).
TKvEstadoIpp LerEstadoTrabalho(const TKvFuncoesCups& cups, int trabalho) {
    return LerEstadoIpp(cups, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri",
                        "ipp://localhost/jobs/" + QByteArray::number(trabalho), "job-state",
                        "job-printer-state-message");
}

// What became of a job that will not print, for the user; empty while it may still print.
QString MotivoDaFalha(int estado) {
    switch (estado) {
    case IPP_JSTATE_STOPPED:
        return QStringLiteral("trabalho parado");
    case IPP_JSTATE_CANCELED:
        return QStringLiteral("trabalho cancelado");
    case IPP_JSTATE_ABORTED:
        return QStringLiteral("trabalho abortado");
    default:
        return {};
    }
}

} // namespace

// A subscription to the end of the queue's jobs, opened before a job is sent and closed after
// it is followed: when the daemon keeps no record of ended jobs, its notice is what tells
// whether the receipt printed.
class TKvDeviceRaw::Assinatura {
public:
    Assinatura(const TKvFuncoesCups& cups, const QString& fila, int esperaMs)
        : cups_(cups), uri_(UriDaFila(fila)),
          numero_(AssinarConclusaoDosTrabalhos(cups, uri_, std::max(esperaMs, 0) / 1000 + 60)) {}
    ~Assinatura() {
        if (numero_ > 0)
            CancelarAssinatura(cups_, uri_, numero_);
    }
    Assinatura(const Assinatura&) = delete;
    Assinatura& operator=(const Assinatura&) = delete;

    bool Aberta() const { return numero_ > 0; }
    // How the job ended, by its notice; state 0 while none came.
    TKvEstadoIpp Conclusao(int trabalho) const {
        return numero_ > 0 ? LerConclusaoDoTrabalho(cups_, uri_, numero_, trabalho)
                           : TKvEstadoIpp{};
    }

private:
    const TKvFuncoesCups& cups_;
    QByteArray uri_;
    int numero_;
};

TKvDeviceRaw::TKvDeviceRaw(TKvDevice& AOwner) : TKvDeviceClass(AOwner) {}

TKvDeviceRaw::~TKvDeviceRaw() = default;

const TKvFuncoesCups& TKvDeviceRaw::Cups() {
    const TKvFuncoesCups* cups = FuncoesCups();
    if (cups == nullptr)
        DoException(ErroCUPS(
            QStringLiteral("Serviço de impressão indisponível: biblioteca %1 não encontrada")
                .arg(QString::fromLatin1(kBibliotecaCups))));
    return *cups;
}

QList<TKvFilaImpressao> TKvDeviceRaw::ListarFilas(bool exigirServico) {
    if (!exigirServico && FuncoesCups() == nullptr)
        return {};
    const TKvFuncoesCups& cups = Cups();
    cups_dest_t* destinos = nullptr;
    const int quantidade = cups.GetDests2(CUPS_HTTP_DEFAULT, &destinos);
    if (quantidade == 0 && exigirServico &&
        cups.LastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        DoException(ErroCUPS(
            QStringLiteral("Serviço de impressão indisponível: %1").arg(UltimoErroCUPS(cups))));
    QList<TKvFilaImpressao> filas;
    for (int i = 0; i < quantidade; ++i) {
        const cups_dest_t& destino = destinos[i];
        // Instances are option sets of a queue, not queues of their own.
        if (destino.instance != nullptr)
            continue;
        TKvFilaImpressao fila;
        fila.nome = QString::fromUtf8(destino.name);
        fila.padrao = destino.is_default != 0;
        const char* estado = cups.GetOption("printer-state", destino.num_options, destino.options);
        fila.parada = estado != nullptr && QByteArray(estado).toInt() == IPP_PSTATE_STOPPED;
        filas.append(fila);
    }
    cups.FreeDests(quantidade, destinos);
    return filas;
}

int TKvDeviceRaw::GetLabelPrinterIndex(const QString& APrinterName) {
    const QList<TKvFilaImpressao> filas = ListarFilas(false);
    for (int i = 0; i < filas.size(); ++i) {
        if (filas[i].nome.compare(APrinterName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TKvDeviceRaw::GetPrinterIndex(const QList<TKvFilaImpressao>& filas) {
    GravaLog(QByteArrayLiteral("GetPrinterIndex"));
    const QString nome = SemPrefixo(fpPorta, QStringLiteral("RAW:"));
    int posicao = -1;
    if (nome == u"*") {
        if (filas.isEmpty())
            DoException(ErroCUPS(QStringLiteral("Erro Nenhuma impressora Padrão foi detectada")));
        posicao = 0;
        for (int i = 0; i < filas.size(); ++i) {
            if (filas[i].padrao)
                posicao = i;
        }
    } else {
        for (int i = 0; i < filas.size() && posicao < 0; ++i) {
            if (filas[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
                posicao = i;
        }
        if (posicao < 0)
            DoException(ErroCUPS(QStringLiteral("Impressora não encontrada [%1]").arg(nome)));
    }
    GravaLog(QStringLiteral("  %1").arg(posicao));
    return posicao;
}

void TKvDeviceRaw::Conectar(const QString& APorta, int ATimeOutMilissegundos) {
    TKvDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    GetPrinterIndex(ListarFilas(true));
}

void TKvDeviceRaw::EnviaString(const QByteArray& AString) {
    GravaLog(QByteArrayLiteral("  TKvDeviceRaw.EnviaString"));
    const QList<TKvFilaImpressao> filas = ListarFilas(true);
    const TKvFilaImpressao& fila = filas.at(GetPrinterIndex(filas));
    // CUPS keeps a stopped queue's jobs until someone restarts it: for a receipt that is a
    // failure the user must see now, not a print that comes out later.
    if (fila.parada)
        DoException(ErroCUPS(QStringLiteral("Impressora %1 está parada").arg(fila.nome)));
    // An empty job would print nothing and only clutter the queue.
    if (AString.isEmpty())
        return;
    const Assinatura assinatura(Cups(), fila.nome, fpOwner.TimeOutFilaMilissegundos());
    if (!assinatura.Aberta())
        GravaLog(QStringLiteral("  Sem aviso de conclusão dos trabalhos de %1: %2")
                     .arg(fila.nome, UltimoErroCUPS(Cups())));
    const int trabalho = EnviarTrabalho(fila.nome, AString);
    AcompanharTrabalho(fila.nome, trabalho, assinatura);
}

bool TKvDeviceRaw::FilaParada(const QString& fila) {
    for (const TKvFilaImpressao& f : ListarFilas(false)) {
        if (f.nome == fila)
            return f.parada;
    }
    return false;
}

TKvEstadoIpp TKvDeviceRaw::EstadoSemRegistro(const QString& fila, int trabalho,
                                             const Assinatura& assinatura) {
    if (assinatura.Aberta())
        return assinatura.Conclusao(trabalho);
    // No notice to read (the daemon refused the subscription): a job gone from a queue that
    // stopped did not print (it is told as one waiting there); from a working queue, it did.
    if (FilaParada(fila))
        return {IPP_JSTATE_PENDING, QString()};
    return {IPP_JSTATE_COMPLETED, QString()};
}

void TKvDeviceRaw::AcompanharTrabalho(const QString& fila, int trabalho,
                                      const Assinatura& assinatura) {
    const TKvFuncoesCups& cups = Cups();
    const QDeadlineTimer prazo(fpOwner.TimeOutFilaMilissegundos());
    for (bool semRegistro = false;;) {
        TKvEstadoIpp lido = LerEstadoTrabalho(cups, trabalho);
        // The daemon keeps no record of a job that ended: its end is told otherwise.
        if (lido.estado == 0 && cups.LastError() == IPP_STATUS_ERROR_NOT_FOUND) {
            if (!semRegistro)
                GravaLog(QStringLiteral("  Trabalho %1 sem registro na fila").arg(trabalho));
            semRegistro = true;
            lido = EstadoSemRegistro(fila, trabalho, assinatura);
        }
        if (lido.estado == IPP_JSTATE_COMPLETED)
            return;
        QString motivo = MotivoDaFalha(lido.estado);
        // A job CUPS held (it could not send it and will try again minutes later), or one
        // waiting on a queue that stopped, would come out at some unknown time.
        if (motivo.isEmpty() && lido.estado == IPP_JSTATE_HELD)
            motivo = QStringLiteral("trabalho retido");
        if (motivo.isEmpty() && lido.estado == IPP_JSTATE_PENDING && FilaParada(fila))
            motivo = QStringLiteral("impressora parada");
        // Only a completed job is a printed receipt: one still queued or being sent when the
        // time runs out is given up, so it cannot come out later by surprise.
        if (motivo.isEmpty() && prazo.hasExpired())
            motivo =
                QStringLiteral("tempo esgotado (%1 ms)").arg(fpOwner.TimeOutFilaMilissegundos());
        if (!motivo.isEmpty()) {
            GravaLog(QStringLiteral("  Trabalho %1: estado %2").arg(trabalho).arg(lido.estado));
            FalharTrabalho(fila, trabalho, motivo, lido.mensagem);
        }
        EsperarUmPouco();
    }
}

void TKvDeviceRaw::EsperarUmPouco() {
    if (fpOwner.ProcessMessages())
        ProcessarEventosDaAplicacao(QEventLoop::ExcludeUserInputEvents);
    Pausar(kIntervaloAcompanhamento);
}

void TKvDeviceRaw::FalharTrabalho(const QString& fila, int trabalho, const QString& motivo,
                                  const QString& mensagemCups) {
    const TKvFuncoesCups& cups = Cups();
    cups.CancelJob2(CUPS_HTTP_DEFAULT, fila.toUtf8().constData(), trabalho, 0);
    QString texto = QStringLiteral("Impressora %1 não imprimiu o trabalho %2: %3")
                        .arg(fila)
                        .arg(trabalho)
                        .arg(motivo);
    if (!mensagemCups.isEmpty())
        texto += QStringLiteral(" (%1)").arg(mensagemCups);
    DoException(ErroCUPS(texto));
}

int TKvDeviceRaw::EnviarTrabalho(const QString& fila, const QByteArray& dados) {
    const TKvFuncoesCups& cups = Cups();
    const QByteArray nomeFila = fila.toUtf8();
    const QByteArray titulo = fpOwner.NomeDocumento().toUtf8();
    const auto falha = [&](int trabalho) {
        const QString motivo = UltimoErroCUPS(cups);
        if (trabalho > 0)
            cups.CancelJob2(CUPS_HTTP_DEFAULT, nomeFila.constData(), trabalho, 0);
        DoException(ErroCUPS(QStringLiteral("Erro ao enviar o trabalho para a impressora %1: %2")
                                 .arg(fila, motivo)));
    };

    const int trabalho =
        cups.CreateJob(CUPS_HTTP_DEFAULT, nomeFila.constData(), titulo.constData(), 0, nullptr);
    if (trabalho <= 0)
        falha(0);
    if (cups.StartDocument(CUPS_HTTP_DEFAULT, nomeFila.constData(), trabalho, titulo.constData(),
                           CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        falha(trabalho);
    const bool escrito =
        cups.WriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(),
                              static_cast<size_t>(dados.size())) == HTTP_STATUS_CONTINUE;
    // The document is finished even after a failed write: that reads the server's answer and
    // leaves the connection ready for the cancel.
    const ipp_status_t fim = cups.FinishDocument(CUPS_HTTP_DEFAULT, nomeFila.constData());
    if (!escrito || fim > IPP_STATUS_OK_EVENTS_COMPLETE)
        falha(trabalho);
    return trabalho;
}

void TKvDeviceRaw::AcharPortasRAW(QStringList& AStringList) {
    for (const TKvFilaImpressao& fila : ListarFilas(false))
        AStringList.append(QStringLiteral("RAW:") + fila.nome);
}
