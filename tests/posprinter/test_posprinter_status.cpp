// Status and information reading against a loopback TCP printer that answers a script of
// status bytes: online, paper out, cover open, drawer open, no answer, no printer at all.
#include "test_posprinter_comum.h"

#include <QElapsedTimer>

namespace {

using device_teste::PortaSemEscuta;
using device_teste::ServidorTCP;
using Roteiro = std::vector<std::pair<QByteArray, QByteArray>>;

// The three DLE EOT status questions. The scripts match answers to these exact bytes, and the
// tests count how often the server received them.
const QByteArray kStatus1 = Hex("10 04 01");
const QByteArray kStatus2 = Hex("10 04 02");
const QByteArray kStatus4 = Hex("10 04 04");

// An Epson printer's identification: maker, firmware, model and serial up to NUL, and its type
// byte (bit 1 cutter, bit 3 cheque station, bit 6 validation).
Roteiro Identificacao(quint8 tipo = 0x02) {
    // Each answer starts with an underscore and ends with a NUL. LerInfoImpressora drops both, as
    // InformationAndCapabilities shows, while a raw TxRx keeps the underscore.
    return {{Hex("1D 49 42"), QByteArray("_EPSON\0", 7)},
            {Hex("1D 49 41"), QByteArray("_1.01 ESC/POS\0", 14)},
            {Hex("1D 49 43"), QByteArray("_TM-T20\0", 8)},
            {Hex("1D 49 44"), QByteArray("_X5KF123456\0", 12)},
            {Hex("1D 49 32"), QByteArray(1, static_cast<char>(tipo))}};
}

// The three status answers: DLE EOT 1 (printer), 2 (off-line cause), 4 (roll paper); bits 1
// and 4 are always set.
Roteiro Impressora(quint8 s1, quint8 s2, quint8 s4) {
    // Starts from the identification script, so every status case also answers GS I; each status
    // reply is a single byte.
    Roteiro r = Identificacao();
    r.push_back({kStatus1, QByteArray(1, static_cast<char>(s1))});
    r.push_back({kStatus2, QByteArray(1, static_cast<char>(s2))});
    r.push_back({kStatus4, QByteArray(1, static_cast<char>(s4))});
    return r;
}

// Reuses ComponenteEmArquivo's component and log, but points the port at a loopback TCP server
// instead of a file.
class StatusTCP : public ComponenteEmArquivo {
protected:
    // Only sets the port and the model; it does not activate the component. An ASSERT failing here
    // returns from this helper, not from the calling test.
    void Conectar(const ServidorTCP& servidor) {
        ASSERT_TRUE(servidor.Escutando());
        impressora.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.Porta()));
        UsarEscPos();
    }
};

// None of these cases calls Ativar, so LerStatusImpressora has to open the port itself. "Drawer
// open" differs from "online" only in s1, 0x12 against 0x16.
TEST_F(StatusTCP, ScriptedPrinterStates) {
    const struct {
        const char* shows;
        quint8 s1, s2, s4;
        TKvPosPrinterStatus esperado;
    } cases[] = {
        {"online, drawer closed", 0x16, 0x12, 0x12, {}},
        {"paper out: off line, paper end", 0x1E, 0x32, 0x72, {stOffLine, stSemPapel}},
        {"cover open: off line", 0x1E, 0x16, 0x12, {stOffLine, stTampaAberta}},
        {"paper near its end", 0x16, 0x12, 0x1E, {stPoucoPapel}},
        {"drawer open", 0x12, 0x12, 0x12, {stGavetaAberta}},
    };
    for (const auto& k : cases) {
        // A fresh server per case, so each script and its received bytes start empty; the same
        // component is reconnected to each one.
        ServidorTCP servidor(Impressora(k.s1, k.s2, k.s4));
        Conectar(servidor);
        EXPECT_EQ(impressora.LerStatusImpressora(), k.esperado) << k.shows;
        // The read restores the activation state it found, which here is inactive.
        EXPECT_FALSE(impressora.Ativo()) << k.shows << ": the activation is put back";
    }
}

// With SinalInvertido the drawer reading flips. 0x16, which reads as closed in
// ScriptedPrinterStates, now reports stGavetaAberta, and 0x12 reports nothing.
TEST_F(StatusTCP, InvertedDrawerSignal) {
    impressora.ConfigGaveta.SinalInvertido = true;
    ServidorTCP fechada(Impressora(0x16, 0x12, 0x12));
    Conectar(fechada);
    EXPECT_EQ(impressora.LerStatusImpressora(), TKvPosPrinterStatus{stGavetaAberta});
    ServidorTCP aberta(Impressora(0x12, 0x12, 0x12));
    Conectar(aberta);
    EXPECT_EQ(impressora.LerStatusImpressora(), TKvPosPrinterStatus{});
}

TEST_F(StatusTCP, NoAnswerIsAReadErrorNeverAnException) {
    // The printer tells who it is, but never answers the first status question.
    ServidorTCP servidor(Identificacao());
    Conectar(servidor);
    TKvPosPrinterStatus status;
    // Three attempts, each sending DLE EOT 1 once and timing out. The result is stErroLeitura
    // rather than an exception.
    ASSERT_NO_THROW(status = impressora.LerStatusImpressora(3));
    EXPECT_EQ(status, TKvPosPrinterStatus{stErroLeitura});
    EXPECT_EQ(servidor.Recebido().count(kStatus1), 3) << "one question per attempt";
    // The status that was read is also written to the log.
    EXPECT_TRUE(Registrou(QStringLiteral("   stErroLeitura, ")));
}

TEST_F(StatusTCP, NoPrinterIsAReadError) {
    // A port nobody listens on: the refused connection reads as stErroLeitura, and the component
    // is left inactive.
    PortaSemEscuta recusa;
    impressora.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(recusa.Porta()));
    UsarEscPos();
    TKvPosPrinterStatus status;
    ASSERT_NO_THROW(status = impressora.LerStatusImpressora());
    EXPECT_EQ(status, TKvPosPrinterStatus{stErroLeitura});
    EXPECT_FALSE(impressora.Ativo());
}

TEST_F(StatusTCP, PrinterWithoutIdentificationStillReportsItsStatus) {
    // No answer to GS I: the capabilities read as none and the status questions go on.
    ServidorTCP servidor({{kStatus1, Hex("1E")}, {kStatus2, Hex("16")}, {kStatus4, Hex("12")}});
    Conectar(servidor);
    EXPECT_EQ(impressora.LerStatusImpressora(), (TKvPosPrinterStatus{stOffLine, stTampaAberta}));
}

TEST_F(StatusTCP, InformationAndCapabilities) {
    // 0x4A sets bits 1, 3 and 6, which by the type-byte comment are the cutter, the cheque station
    // and validation.
    ServidorTCP servidor(Identificacao(0x4A)); // cutter, cheque station, validation
    Conectar(servidor);
    EXPECT_EQ(impressora.LerInfoImpressora(),
              QStringLiteral("Fabricante=EPSON\r\nFirmware=1.01 ESC/POS\r\nModelo=TM-T20\r\n"
                             "Serial=X5KF123456\r\nGuilhotina=1\r\nCheque=1\r\n MICR=1\r\n"
                             "Autenticacao=1\r\n"));
    impressora.Ativar();
    EXPECT_EQ(impressora.TemGuilhotina(), 1);
    EXPECT_EQ(impressora.TemCheque(), 1);
    EXPECT_EQ(impressora.TemMICR(), 1);
    EXPECT_EQ(impressora.TemAutenticacao(), 1);
    // While the activation stays unchanged, the capabilities are cached. The count of GS I 2
    // questions does not grow after a second TemCheque.
    const qsizetype perguntas = servidor.Recebido().count(Hex("1D 49 32"));
    EXPECT_EQ(impressora.TemCheque(), 1);
    EXPECT_EQ(servidor.Recebido().count(Hex("1D 49 32")), perguntas) << "asked once";
    impressora.Desativar();
    // Deactivating clears the cache, so the next query sends GS I 2 once more.
    EXPECT_EQ(impressora.TemGuilhotina(), 1) << "asked again after the activation changed";
    EXPECT_EQ(servidor.Recebido().count(Hex("1D 49 32")), perguntas + 1);
}

// A file port is write-only. Status reads stApenasEscrita without opening the device, capabilities
// read -1, and the info read throws an error naming the port type.
TEST_F(ComponenteEmArquivo, WriteOnlyPortsAreNotAsked) {
    UsarEscPos();
    EXPECT_EQ(impressora.LerStatusImpressora(), TKvPosPrinterStatus{stApenasEscrita});
    EXPECT_FALSE(impressora.Device().Ativo());
    EXPECT_FALSE(impressora.PodeLerDaPorta());
    EXPECT_EQ(impressora.TemGuilhotina(), -1);
    EXPECT_EQ(Erro([&] { impressora.LerInfoImpressora(); }),
              QStringLiteral("Leitura de Informações não disponível na porta: dtFile"));
    // A RAW queue port is write-only too.
    impressora.SetPorta(QStringLiteral("RAW:fila"));
    EXPECT_EQ(impressora.LerStatusImpressora(), TKvPosPrinterStatus{stApenasEscrita});
}

// With VerificarImpressora set, Imprimir reads the status first. It refuses to print with a
// message for each state, and prints only when the printer is online.
TEST_F(StatusTCP, CheckBeforePrinting) {
    impressora.VerificarImpressora = true;
    const struct {
        const char* shows;
        quint8 s1, s2, s4;
        const char* erro; // none: it prints
    } cases[] = {
        {"cover open", 0x1E, 0x16, 0x12, "Impressora com Tampa Aberta"},
        {"paper out", 0x1E, 0x32, 0x72, "Impressora Sem Papel"},
        {"off line", 0x1E, 0x12, 0x12, "Impressora Desligada"},
        {"in error", 0x36, 0x12, 0x12, "Impressora em Erro"},
        {"online", 0x16, 0x12, 0x12, nullptr},
    };
    for (const auto& k : cases) {
        ServidorTCP servidor(Impressora(k.s1, k.s2, k.s4));
        Conectar(servidor);
        impressora.Ativar();
        impressora.Buffer().Add(QStringLiteral("</zera>Pedido 4711"));
        const QString erro = Erro([&] { impressora.Imprimir(); });
        // The buffer is emptied whether or not the print was refused.
        EXPECT_EQ(impressora.Buffer().Count(), 0) << k.shows;
        impressora.Desativar();
        // Waits until the server sees the connection close, so Recebido holds everything that was
        // sent.
        ASSERT_TRUE(servidor.EsperarEncerramentos(1)) << k.shows;
        if (k.erro) {
            EXPECT_EQ(erro, QString::fromUtf8(k.erro)) << k.shows;
            EXPECT_FALSE(servidor.Recebido().contains("Pedido")) << k.shows << ": nothing printed";
        } else {
            EXPECT_EQ(erro, QStringLiteral("<sem erro>")) << k.shows;
            // endsWith, because the identification and status questions come first on the same
            // connection; the printed part starts with ESC @ and the initialisation.
            EXPECT_TRUE(servidor.Recebido().endsWith(Hex("1B 40") + InicializacaoEscPos() +
                                                     "Pedido 4711\n"))
                << k.shows;
        }
    }
}

TEST_F(StatusTCP, QuestionsWaitTheirTimeOut) {
    ServidorTCP servidor(Identificacao());
    Conectar(servidor);
    impressora.Ativar();
    QElapsedTimer relogio;
    relogio.start();
    // One byte expected within 300 ms. The script never answers DLE EOT 1, so the call throws, and
    // only after the full per-call time-out.
    EXPECT_THROW(impressora.TxRx(kStatus1, 1, 300, false), EKvDeviceException);
    EXPECT_GE(relogio.elapsed(), 300);
    // The per-call time-out is temporary: afterwards the port's own 3000 ms is restored.
    EXPECT_EQ(impressora.Device().TimeOutMilissegundos(), 3000) << "the port's time-out is back";
    // This call returns the answer without its trailing NUL. Both directions are logged with
    // control bytes written as names, such as [GS].
    EXPECT_EQ(impressora.TxRx(Hex("1D 49 43"), 0, 1000, true), "_TM-T20");
    EXPECT_TRUE(Registrou(QStringLiteral("TX -> [GS]IC")));
    EXPECT_TRUE(Registrou(QStringLiteral("RX <- _TM-T20")));
}

} // namespace
