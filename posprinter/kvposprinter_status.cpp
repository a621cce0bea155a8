// What the receipt printer is asked: its status, its identification and capabilities, and
// the question-and-answer exchange every model's reading goes through.
#include "posprinter/kvposprinter.h"

#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_texto.h"

#include <QThread>

namespace {

constexpr int kPausaAposPergunta = 10; // ms for the printer to start answering

const char* const kNomesStatus[] = {
    "stErro",       "stApenasEscrita",  "stPoucoPapel",  "stSemPapel",    "stGavetaAberta",
    "stImprimindo", "stOffLine",        "stTampaAberta", "stErroLeitura", "stSlip",
    "stMICR",       "stAguardandoSlip", "stTOF",         "stBOF",
};

QString NomesDoStatus(TKvPosPrinterStatus status) {
    QString texto;
    for (int i = stErro; i <= stBOF; ++i)
        if (status.Contem(static_cast<TKvPosTipoStatus>(i)))
            texto += QString::fromLatin1(kNomesStatus[i]) + QStringLiteral(", ");
    return texto;
}

// The value of a "name=value" line of the printer information; 0 when missing or not a
// number.
int ValorInfo(const QString& info, const QString& nome) {
    for (const QString& linha : info.split(QStringLiteral("\r\n"))) {
        const qsizetype igual = linha.indexOf(u'=');
        if (igual >= 0 && linha.left(igual) == nome) {
            bool ok = false;
            const int valor = linha.mid(igual + 1).trimmed().toInt(&ok);
            return ok ? valor : 0;
        }
    }
    return 0;
}

// The activation and port state a reading found, put back when it ends, however it ends.
class RestaurarAtivacao {
public:
    RestaurarAtivacao(TKvPosPrinter& p, std::function<void()> fecharPorta)
        : p_(p), ativo_(p.Ativo()), fecharPorta_(std::move(fecharPorta)) {}
    ~RestaurarAtivacao() {
        try {
            p_.SetAtivo(ativo_);
            if (p_.ControlePorta)
                fecharPorta_();
        } catch (...) {
            // Putting the port back is best effort: the reading's own result or error stands.
        }
    }

private:
    TKvPosPrinter& p_;
    bool ativo_;
    std::function<void()> fecharPorta_;
};

} // namespace

bool TKvPosPrinter::PodeLerDaPorta() const {
    switch (device_.DeviceType()) {
    case dtFile:
    case dtParallel:
    case dtRawPrinter:
        return false;
    default:
        return true;
    }
}

void TKvPosPrinter::VerificarLeituraPorta() {
    if (!PodeLerDaPorta())
        throw EPosPrinterException(
            TextoNativo(QStringLiteral("Leitura de Informações não disponível na porta: ") +
                        NomeTipoDispositivo(device_.DeviceType())));
}

QByteArray TKvPosPrinter::TxRx(const QByteArray& ACmd, quint8 BytesToRead, int ATimeOut,
                               bool WaitForTerminator) {
    // A question may come while the port is closed between sends (ControlePorta).
    AbrirPorta();
    device_.Limpar();
    GravarLog("TX -> " + ACmd, true);
    const int tempoAnterior = device_.TimeOutMilissegundos();
    const int intervaloAnterior = device_.SendBytesInterval();
    device_.SetTimeOutMilissegundos(ATimeOut);
    device_.SetSendBytesInterval(0);
    QByteArray resposta;
    try {
        device_.EnviaString(ACmd);
        QThread::msleep(kPausaAposPergunta);
        resposta =
            WaitForTerminator
                ? device_.LeString(ATimeOut, 0, QByteArray(1, static_cast<char>(BytesToRead)))
                : device_.LeString(ATimeOut, BytesToRead);
    } catch (...) {
        device_.SetTimeOutMilissegundos(tempoAnterior);
        device_.SetSendBytesInterval(intervaloAnterior);
        throw;
    }
    device_.SetTimeOutMilissegundos(tempoAnterior);
    device_.SetSendBytesInterval(intervaloAnterior);
    GravarLog("RX <- " + resposta, true);
    return resposta;
}

TKvPosPrinterStatus TKvPosPrinter::LerStatusImpressora(int Tentativas) {
    const int n = std::max(Tentativas, 1);
    Log(QStringLiteral("LerStatusImpressora( %1 )").arg(n));
    TKvPosPrinterStatus status;
    if (!PodeLerDaPorta()) {
        status = TKvPosPrinterStatus{stApenasEscrita};
    } else {
        RestaurarAtivacao restaurar(*this, [this] { FecharPorta(); });
        try {
            Ativar();
            AbrirPorta();
            for (int i = 0; i < n; ++i) {
                status = TKvPosPrinterStatus();
                PosPrinter()->LerStatus(status);
                if (!status.Contem(stErroLeitura))
                    break;
            }
        } catch (const std::exception& e) {
            // Reading the status never raises: a port that does not open is a read error.
            Log(QStringLiteral("   ") + QString::fromUtf8(e.what()));
            status = TKvPosPrinterStatus{stErroLeitura};
        }
        if (ConfigGaveta.SinalInvertido)
            status.Alternar(stGavetaAberta);
    }
    if (!status.Vazio())
        Log(QStringLiteral("   ") + NomesDoStatus(status));
    return status;
}

QString TKvPosPrinter::LerInfoImpressora() {
    Log(QStringLiteral("LerInfoImpressora"));
    RestaurarAtivacao restaurar(*this, [this] { FecharPorta(); });
    VerificarLeituraPorta();
    Ativar();
    AbrirPorta();
    const QString info = PosPrinter()->LerInfo();
    if (!info.isEmpty())
        GravarLog(TextoParaAnsi(QStringLiteral("   ") + info), true);
    return info;
}

void TKvPosPrinter::LimparCapacidades() {
    temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = -2;
}

void TKvPosPrinter::LerCapacidadesImpressora() {
    if (!PodeLerDaPorta()) {
        temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = -1;
        return;
    }
    QString info;
    try {
        info = LerInfoImpressora();
    } catch (const std::exception& e) {
        // A printer that does not tell its capabilities has none of them: the status reading
        // that asked goes on with the questions every printer answers.
        Log(QStringLiteral("   Capacidades não lidas: ") + QString::fromUtf8(e.what()));
    }
    temGuilhotina_ = ValorInfo(info, QStringLiteral("Guilhotina"));
    temCheque_ = ValorInfo(info, QStringLiteral("Cheque"));
    temAutenticacao_ = ValorInfo(info, QStringLiteral("Autenticacao"));
    temMICR_ = ValorInfo(info, QStringLiteral(" MICR"));
}

int TKvPosPrinter::Capacidade(int& valor) {
    if (valor == -2)
        LerCapacidadesImpressora();
    return valor;
}

int TKvPosPrinter::TemGuilhotina() {
    return Capacidade(temGuilhotina_);
}

int TKvPosPrinter::TemCheque() {
    return Capacidade(temCheque_);
}

int TKvPosPrinter::TemAutenticacao() {
    return Capacidade(temAutenticacao_);
}

int TKvPosPrinter::TemMICR() {
    return Capacidade(temMICR_);
}
