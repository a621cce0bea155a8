// What the ESC/POS model reads from the printer: every status bit, the identification lines,
// the cheque reading, and that a failing port never makes the status reading raise.
#include "posprinter/models/kvescpos.h"

#include "tests/posprinter/test_kvposprinter_harness.h"
#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

// Each test drives the Epson model's reads through ImpressoraDeTeste, which answers every port
// question with the next queued answer and records the questions asked.
class EscPosLeitura : public ::testing::Test {
protected:
    // The status after answering the queries in order with the given bytes.
    TKvPosPrinterStatus Status(std::initializer_list<RespostaPorta> respostas) {
        // The recorded questions are cleared here, so afterwards perguntas holds only what this
        // LerStatus call asked.
        impressora.respostas.assign(respostas.begin(), respostas.end());
        impressora.perguntas.clear();
        // LerStatus adds to the set it is given; starting empty, the result is only what was read.
        TKvPosPrinterStatus s;
        epson.LerStatus(s);
        return s;
    }
    static RespostaPorta B(int byte) { return {QByteArray(1, char(byte))}; }
    // An empty answer; the test of activation shows that a query answered this way is skipped.
    static RespostaPorta Nada() { return {}; }

    ImpressoraDeTeste impressora;
    // Declared after impressora so that impressora is constructed before the model is taken from
    // it; the member order matters.
    TKvEscPosEpson& epson = impressora.UsarModelo<TKvEscPosEpson>();
};

// A neutral answer to each query: drawer closed (bit 2 set on DLE EOT 1), every other bit clear.
constexpr int kGavetaFechada = 0x04;

// q1, q2 and q4 answer DLE EOT 1, 2 and 4 in order. In "everything at once", 0x68 has bits 3, 5
// and 6 set and bit 2 clear, and 0x6C has bits 2, 3, 5 and 6, which together give every flag
// listed.
TEST_F(EscPosLeitura, EveryStatusBitMeaning) {
    using S = TKvPosPrinterStatus;
    struct Case {
        const char* shows;
        int q1, q2, q4;
        S esperado;
    } cases[] = {
        {"all clear but the drawer sensor", kGavetaFechada, 0, 0, S{}},
        {"printer status bit 2 clear: drawer open", 0x00, 0, 0, S{stGavetaAberta}},
        {"printer status bit 3: off line", kGavetaFechada | 0x08, 0, 0, S{stOffLine}},
        {"printer status bit 5: error", kGavetaFechada | 0x20, 0, 0, S{stErro}},
        {"printer status bit 6: printing", kGavetaFechada | 0x40, 0, 0, S{stImprimindo}},
        {"printer status bits 0, 1, 4, 7 mean nothing", kGavetaFechada | 0x93, 0, 0, S{}},
        {"off-line cause bit 2: cover open", kGavetaFechada, 0x04, 0, S{stTampaAberta}},
        {"off-line cause bit 3: printing", kGavetaFechada, 0x08, 0, S{stImprimindo}},
        {"off-line cause bit 5: no paper", kGavetaFechada, 0x20, 0, S{stSemPapel}},
        {"off-line cause bit 6: error", kGavetaFechada, 0x40, 0, S{stErro}},
        {"off-line cause bits 0, 1, 4, 7 mean nothing", kGavetaFechada, 0x93, 0, S{}},
        {"roll paper bits 2 and 3: near end", kGavetaFechada, 0, 0x0C, S{stPoucoPapel}},
        {"roll paper bit 2 alone means nothing", kGavetaFechada, 0, 0x04, S{}},
        {"roll paper bit 3 alone means nothing", kGavetaFechada, 0, 0x08, S{}},
        {"roll paper bits 5 and 6: no paper", kGavetaFechada, 0, 0x60, S{stSemPapel}},
        {"roll paper bit 5 alone means nothing", kGavetaFechada, 0, 0x20, S{}},
        {"roll paper bit 6 alone means nothing", kGavetaFechada, 0, 0x40, S{}},
        {"everything at once", 0x68, 0x6C, 0x6C,
         S{stGavetaAberta, stOffLine, stErro, stImprimindo, stTampaAberta, stSemPapel,
           stPoucoPapel}},
        // The examples the printer documentation gives for DLE EOT 1.
        {"0x16: bits 1, 2 and 4", 0x16, 0, 0, S{}},
        {"0x12: bit 2 clear", 0x12, 0, 0, S{stGavetaAberta}},
        {"0x1E: bit 3 set", 0x1E, 0, 0, S{stOffLine}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Status({B(k.q1), B(k.q2), B(k.q4)}), k.esperado) << k.shows;
        ASSERT_EQ(impressora.perguntas.size(), 3u) << k.shows;
        // Exactly three queries, in this order, without a cheque station: DLE EOT 1, 2 and 4.
        EXPECT_EQ(impressora.perguntas[0].comando, Hex("10 04 01"));
        EXPECT_EQ(impressora.perguntas[1].comando, Hex("10 04 02"));
        EXPECT_EQ(impressora.perguntas[2].comando, Hex("10 04 04"));
        for (const auto& p : impressora.perguntas) {
            // Each status query reads one byte, waits 500 ms and uses no terminator.
            EXPECT_EQ(p.bytes, 1);
            EXPECT_EQ(p.tempo, 500);
            EXPECT_FALSE(p.terminador);
        }
    }
}

TEST_F(EscPosLeitura, ChequeStationBitsOnlyWithAChequeStation) {
    using S = TKvPosPrinterStatus;
    // With a positive temCheque the reading asks two more questions, whose bits are read only in
    // this test.
    impressora.temCheque = 1;
    // Neutral cheque answers: bit 2 set, bit 5 set, bit 6 set (slip, TOF, BOF sensors clear).
    constexpr int kChequeNeutro = 0x64;
    struct Case {
        const char* shows;
        int q5, q8;
        S esperado;
    } cases[] = {
        {"neutral", kChequeNeutro, kChequeNeutro, S{}},
        {"slip status bit 2 clear: slip", kChequeNeutro & ~0x04, kChequeNeutro, S{stSlip}},
        {"slip status bit 3: waiting for a slip", kChequeNeutro | 0x08, kChequeNeutro,
         S{stAguardandoSlip}},
        {"slip status bit 5 clear: TOF", kChequeNeutro & ~0x20, kChequeNeutro, S{stTOF}},
        {"slip status bit 6 clear: BOF", kChequeNeutro & ~0x40, kChequeNeutro, S{stBOF}},
        {"validation bit 2 clear: MICR", kChequeNeutro, kChequeNeutro & ~0x04, S{stMICR}},
        {"validation bit 3: waiting for a slip", kChequeNeutro, kChequeNeutro | 0x08,
         S{stAguardandoSlip}},
        {"validation bit 5 clear: TOF", kChequeNeutro, kChequeNeutro & ~0x20, S{stTOF}},
        {"validation bit 6 clear: BOF", kChequeNeutro, kChequeNeutro & ~0x40, S{stBOF}},
    };
    for (const Case& k : cases) {
        // The first three answers are the neutral ones, so only the cheque answers can add flags.
        EXPECT_EQ(Status({B(kGavetaFechada), B(0), B(0), B(k.q5), B(k.q8)}), k.esperado) << k.shows;
        ASSERT_EQ(impressora.perguntas.size(), 5u);
        EXPECT_EQ(impressora.perguntas[3].comando, Hex("10 04 05"));
        EXPECT_EQ(impressora.perguntas[4].comando, Hex("10 04 08 01"));
    }
    // Zero and negative values both mean no cheque station: five answers are queued but only three
    // questions are asked.
    for (int semCheque : {0, -1, -2}) {
        impressora.temCheque = semCheque;
        Status({B(kGavetaFechada), B(0), B(0), B(0), B(0)});
        EXPECT_EQ(impressora.perguntas.size(), 3u) << semCheque;
    }
}

TEST_F(EscPosLeitura, ActivatesAndNeverRaises) {
    EXPECT_FALSE(impressora.ativo);
    // No answer at all: nothing is evaluated and nothing is added.
    EXPECT_EQ(Status({}), TKvPosPrinterStatus{});
    // The first status reading activates the printer even when nothing answers.
    EXPECT_TRUE(impressora.ativo);
    EXPECT_EQ(impressora.ativacoes, 1);
    Status({});
    EXPECT_EQ(impressora.ativacoes, 1) << "an active printer is not activated again";

    // A silent query is skipped; the others are still read.
    EXPECT_EQ(Status({Nada(), B(0x20), Nada()}), TKvPosPrinterStatus{stSemPapel});

    // A failure stops the reading: what was read stays, the read error is added.
    EXPECT_EQ(Status({B(0x00), {{}, true}}), (TKvPosPrinterStatus{stGavetaAberta, stErroLeitura}));
    EXPECT_EQ(impressora.perguntas.size(), 2u);

    // The caller's set keeps its members.
    impressora.respostas = {B(kGavetaFechada), B(0), B(0)};
    // Neutral answers add nothing, and a member the caller put in the set, stApenasEscrita here,
    // is not removed.
    TKvPosPrinterStatus s{stApenasEscrita};
    epson.LerStatus(s);
    EXPECT_EQ(s, TKvPosPrinterStatus{stApenasEscrita});
}

TEST_F(EscPosLeitura, StatusSetIsSixteenBits) {
    // Bit n is the member of ordinal n, as the component stores and logs it.
    EXPECT_EQ((TKvPosPrinterStatus{stErro, stBOF}).Bits(), 0x2001);
    EXPECT_EQ(TKvPosPrinterStatus{stGavetaAberta}.Bits(), 0x0010);
    EXPECT_EQ((TKvPosFonte{ftNormal, ftAlturaDupla}).Bits(), 0x0101);
}

TEST_F(EscPosLeitura, InformationLines) {
    // The first four answers start with a '_' header and end in NUL; both are left out of the
    // lines. The fifth is one capability byte.
    impressora.respostas = {
        {QByteArray("_EPSON\0", 7)},  {QByteArray("_1.05 ESC/POS\0", 14)},
        {QByteArray("_TM-T20\0", 8)}, {QByteArray("_X4C2012345\0", 12)},
        {QByteArray(1, char(0x4A))}, // bits 1, 3 and 6
    };
    const QString info = epson.LerInfo();
    // Lines end in CRLF; the MICR line is indented under Cheque and takes its value from the same
    // bit.
    EXPECT_EQ(info, QStringLiteral("Fabricante=EPSON\r\nFirmware=1.05 ESC/POS\r\nModelo=TM-T20\r\n"
                                   "Serial=X4C2012345\r\nGuilhotina=1\r\nCheque=1\r\n"
                                   " MICR=1\r\nAutenticacao=1\r\n"));
    EXPECT_EQ(epson.Info(), info);
    ASSERT_EQ(impressora.perguntas.size(), 5u);
    const char* comandos[] = {"1D 49 42", "1D 49 41", "1D 49 43", "1D 49 44", "1D 49 32"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(impressora.perguntas[i].comando, Hex(comandos[i]));
        // The four text questions read until a NUL byte with a 500 ms wait; the capability
        // question reads one byte.
        EXPECT_EQ(impressora.perguntas[i].bytes, 0) << "read up to a NUL byte";
        EXPECT_TRUE(impressora.perguntas[i].terminador);
        EXPECT_EQ(impressora.perguntas[i].tempo, 500);
    }
    EXPECT_EQ(impressora.perguntas[4].comando, Hex(comandos[4]));
    EXPECT_EQ(impressora.perguntas[4].bytes, 1);
    EXPECT_FALSE(impressora.perguntas[4].terminador);
}

TEST_F(EscPosLeitura, InformationCapabilityBits) {
    struct Case {
        int byte;
        const char* guilhotina;
        const char* cheque;
        const char* autenticacao;
    } cases[] = {
        {0x00, "0", "0", "0"}, {0x02, "1", "0", "0"}, {0x08, "0", "1", "0"},
        {0x40, "0", "0", "1"}, {0xB5, "0", "0", "0"}, // bits 0, 2, 4, 5, 7 mean nothing
    };
    for (const Case& k : cases) {
        impressora.respostas = {{"_A"}, {"_B"}, {"_C"}, {"_D"}, {QByteArray(1, char(k.byte))}};
        const QString info = epson.LerInfo();
        EXPECT_TRUE(info.contains(QStringLiteral("Guilhotina=") + k.guilhotina)) << k.byte;
        EXPECT_TRUE(info.contains(QStringLiteral("\r\nCheque=") + k.cheque)) << k.byte;
        // The cheque bit also answers for the MICR reader.
        EXPECT_TRUE(info.contains(QStringLiteral(" MICR=") + k.cheque)) << k.byte;
        EXPECT_TRUE(info.contains(QStringLiteral("Autenticacao=") + k.autenticacao)) << k.byte;
    }
}

TEST_F(EscPosLeitura, InformationSerialNumberFallbacks) {
    // No serial up to NUL: asked again without terminator; still nothing: no line.
    impressora.respostas = {{"_E"}, {"_F"}, {"_M"}, {""}, {""}, {QByteArray(1, '\0')}};
    QString info = epson.LerInfo();
    EXPECT_FALSE(info.contains(QStringLiteral("Serial")));
    ASSERT_EQ(impressora.perguntas.size(), 6u);
    EXPECT_EQ(impressora.perguntas[4].comando, Hex("1D 49 44"));
    EXPECT_FALSE(impressora.perguntas[4].terminador);
    EXPECT_EQ(impressora.perguntas[4].bytes, 0);

    // The second asking answers.
    impressora.perguntas.clear();
    impressora.respostas = {{"_E"}, {"_F"}, {"_M"}, {""}, {" 77 "}, {QByteArray(1, '\0')}};
    // The second asking's answer is trimmed of its blanks.
    EXPECT_TRUE(epson.LerInfo().contains(QStringLiteral("Serial=77\r\n")));

    // A printer that fails on the serial question is still read to the end.
    impressora.perguntas.clear();
    // Both serial askings fail, yet the type byte is still asked: 2 sets only bit 1, so the info
    // ends with authentication off.
    impressora.respostas = {{"_E"}, {"_F"}, {"_M"}, {{}, true}, {{}, true}, {QByteArray(1, 2)}};
    info = epson.LerInfo();
    EXPECT_FALSE(info.contains(QStringLiteral("Serial")));
    EXPECT_TRUE(info.endsWith(QStringLiteral("Autenticacao=0\r\n")));

    // Without an answer to the type question there are no capability lines.
    impressora.respostas = {{"_E"}, {"_F"}, {"_M"}, {"_S"}, {""}};
    info = epson.LerInfo();
    EXPECT_EQ(info, QStringLiteral("Fabricante=E\r\nFirmware=F\r\nModelo=M\r\nSerial=S\r\n"));
}

TEST_F(EscPosLeitura, InformationPortFailuresReachTheCaller) {
    // Unlike the serial question, a failure on the second text question is thrown to LerInfo's
    // caller.
    impressora.respostas = {{"_E"}, {{}, true}};
    EXPECT_THROW(epson.LerInfo(), Exception);
}

TEST_F(EscPosLeitura, ChequeReading) {
    struct Case {
        const char* shows;
        QByteArray resposta;
        QByteArray leitura;
    } cases[] = {
        {"no known header", "X123", ""},
        {"empty", "", ""},
        {"a blank before the header: no header", " =12 34 ", ""},
        {"'=' header", "=1234 5678", "=12345678"},
        {"'_' header, status ok, taken from its '='", QByteArray("_\x00", 2) + " <1234<5678=90 ",
         "=90"},
        {"'_' header without '='", QByteArray("_\x00", 2) + "12 34", "1234"},
        {"'_' header, status bit 5: failed reading", QByteArray("_\x20") + "1234", ""},
        {"'7*' header", QByteArray("7*\x01") + "A=B C", "=BC"},
        {"'7*' header, failed", QByteArray("7*\x21") + "A=B", ""},
        {"header alone", "_", ""},
    };
    for (const Case& k : cases) {
        impressora.respostas = {{k.resposta}};
        impressora.perguntas.clear();
        EXPECT_EQ(epson.LeituraCheque(), k.leitura) << k.shows;
        ASSERT_EQ(impressora.perguntas.size(), 1u);
        // One FS b question per reading, waiting 2000 ms and reading up to the terminator.
        EXPECT_EQ(impressora.perguntas[0].comando, Hex("1C 62"));
        EXPECT_EQ(impressora.perguntas[0].tempo, 2000);
        EXPECT_TRUE(impressora.perguntas[0].terminador);
        EXPECT_EQ(impressora.perguntas[0].bytes, 0);
    }
}

} // namespace
