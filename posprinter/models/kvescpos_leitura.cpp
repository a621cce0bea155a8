// What the ESC/POS printer answers: its status bits, its identification and the cheque line.
#include "posprinter/models/kvescpos.h"

#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_bytes.h"
#include "posprinter/util/kvutil_texto.h"

namespace {

constexpr int kTempoResposta = 500; // ms for each question
constexpr int kTempoCheque = 2000;

// One meaning of a status answer: the status holds when the bits under the mask are as given.
struct SignificadoBit {
    quint8 mascara;
    quint8 valor;
    TKvPosTipoStatus status;
};

constexpr quint8 Bit(int n) {
    return static_cast<quint8>(1u << n);
}

// DLE EOT n: the real-time status questions.
struct ConsultaStatus {
    QByteArray comando;
    bool soComCheque; // asked only of printers with a cheque station
    std::vector<SignificadoBit> bits;
};

const std::vector<ConsultaStatus>& ConsultasStatus() {
    static const std::vector<ConsultaStatus> consultas = {
        {QByteArray("\x10\x04\x01", 3),
         false,
         {{Bit(2), 0, stGavetaAberta},
          {Bit(3), Bit(3), stOffLine},
          {Bit(5), Bit(5), stErro},
          {Bit(6), Bit(6), stImprimindo}}},
        {QByteArray("\x10\x04\x02", 3),
         false,
         {{Bit(2), Bit(2), stTampaAberta},
          {Bit(3), Bit(3), stImprimindo},
          {Bit(5), Bit(5), stSemPapel},
          {Bit(6), Bit(6), stErro}}},
        {QByteArray("\x10\x04\x04", 3),
         false,
         {{Bit(2) | Bit(3), Bit(2) | Bit(3), stPoucoPapel},
          {Bit(5) | Bit(6), Bit(5) | Bit(6), stSemPapel}}},
        {QByteArray("\x10\x04\x05", 3),
         true,
         {{Bit(2), 0, stSlip},
          {Bit(3), Bit(3), stAguardandoSlip},
          {Bit(5), 0, stTOF},
          {Bit(6), 0, stBOF}}},
        {QByteArray("\x10\x04\x08\x01", 4),
         true,
         {{Bit(2), 0, stMICR},
          {Bit(3), Bit(3), stAguardandoSlip},
          {Bit(5), 0, stTOF},
          {Bit(6), 0, stBOF}}},
    };
    return consultas;
}

QString ValorInfo(const QByteArray& resposta) {
    QString valor = Aparar(AnsiParaTexto(resposta));
    if (valor.startsWith(u'_'))
        valor.remove(0, 1);
    return valor;
}

QByteArray AparaBytes(const QByteArray& bytes) {
    return TextoParaAnsi(Aparar(AnsiParaTexto(bytes)));
}

} // namespace

void TKvEscPosEpson::LerStatus(TKvPosPrinterStatus& AStatus) {
    TKvPosPrinterBase& p = *PosPrinter();
    try {
        if (!p.Ativo())
            p.Ativar();
        for (const ConsultaStatus& consulta : ConsultasStatus()) {
            if (consulta.soComCheque && p.TemCheque() != 1)
                continue;
            const QByteArray resposta = p.TxRx(consulta.comando, 1, kTempoResposta, false);
            if (resposta.isEmpty())
                continue;
            const quint8 b = static_cast<quint8>(resposta.at(0));
            for (const SignificadoBit& s : consulta.bits)
                if ((b & s.mascara) == s.valor)
                    AStatus.Incluir(s.status);
        }
    } catch (...) {
        // Reading the status never raises: the component retries on this flag.
        AStatus.Incluir(stErroLeitura);
    }
}

QString TKvEscPosEpson::LerInfo() {
    TKvPosPrinterBase& p = *PosPrinter();
    QString info;
    const auto adicionar = [&info](const QString& nome, const QString& valor) {
        info += nome + u'=' + valor + QStringLiteral("\r\n");
    };
    const auto perguntarAteNulo = [&p](const char* funcao) {
        return p.TxRx(QByteArray(1, 0x1D) + 'I' + funcao, 0, kTempoResposta, true);
    };
    adicionar(QStringLiteral("Fabricante"), ValorInfo(perguntarAteNulo("B")));
    adicionar(QStringLiteral("Firmware"), ValorInfo(perguntarAteNulo("A")));
    adicionar(QStringLiteral("Modelo"), ValorInfo(perguntarAteNulo("C")));

    // Not every printer knows its serial number: a failure here is no failure of the reading,
    // and a printer that gave nothing up to NUL is asked once more for what it has.
    const auto perguntarSerial = [&p](bool ateNulo) {
        try {
            return p.TxRx(QByteArray("\x1D"
                                     "ID"),
                          0, kTempoResposta, ateNulo);
        } catch (const std::exception&) {
            return QByteArray();
        }
    };
    QByteArray serial = perguntarSerial(true);
    if (serial.isEmpty())
        serial = perguntarSerial(false);
    if (!serial.isEmpty())
        adicionar(QStringLiteral("Serial"), ValorInfo(serial));

    // GS I 2: the printer's type, one byte of capability bits.
    const QByteArray tipo = p.TxRx(QByteArray("\x1D"
                                              "I2"),
                                   1, kTempoResposta, false);
    if (!tipo.isEmpty()) {
        const quint32 b = static_cast<quint8>(tipo.at(0));
        const auto bit = [b](int n) {
            return TestarBit(b, n) ? QStringLiteral("1") : QStringLiteral("0");
        };
        adicionar(QStringLiteral("Guilhotina"), bit(1));
        adicionar(QStringLiteral("Cheque"), bit(3));
        adicionar(QStringLiteral(" MICR"), bit(3));
        adicionar(QStringLiteral("Autenticacao"), bit(6));
    }
    info_ = info;
    return info;
}

QByteArray TKvEscPosEpson::LeituraCheque() {
    const QByteArray resposta = PosPrinter()->TxRx(QByteArray("\x1C"
                                                              "b"),
                                                   0, kTempoCheque, true);
    int cabecalho = 0;
    if (resposta.startsWith('_'))
        cabecalho = 2;
    else if (resposta.startsWith("7*"))
        cabecalho = 3;
    else if (resposta.startsWith('='))
        cabecalho = 1;
    QByteArray leitura;
    if (cabecalho == 1) {
        leitura = AparaBytes(resposta);
    } else if (cabecalho > 1 && resposta.size() >= cabecalho) {
        // The last header byte is the reading's status: bit 5 set means it failed.
        if (!TestarBit(static_cast<quint8>(resposta.at(cabecalho - 1)), 5))
            leitura = AparaBytes(resposta.mid(cabecalho));
    }
    if (leitura.isEmpty())
        return {};
    leitura.replace(' ', QByteArray());
    const qsizetype igual = leitura.indexOf('=');
    return igual < 0 ? leitura : leitura.mid(igual);
}
