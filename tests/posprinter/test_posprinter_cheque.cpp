// Cheques: the amount in words, the bank of a CMC7 line, the fields placed in page mode by
// the bank's layout, and the wait for a cheque against a scripted loopback printer — ended
// when the cheque is in place, when the caller cancels, or when its time runs out.
#include "posprinter/kvposprinter_cheque.h"
#include "posprinter/util/kvutil_data.h"

#include "test_posprinter_comum.h"

#include <QElapsedTimer>

namespace {

using device_teste::ServidorTCP;
using Roteiro = std::vector<std::pair<QByteArray, QByteArray>>;

TEST(ChequeExtenso, AmountsInWords) {
    const struct {
        double valor;
        const char* extenso;
    } cases[] = {
        {0, "zero reais"},
        {0.01, "um centavo"},
        {0.5, "cinquenta centavos"},
        {1, "um real"},
        {2, "dois reais"},
        {12.5, "doze reais e cinquenta centavos"},
        {21.21, "vinte e um reais e vinte e um centavos"},
        {100, "cem reais"},
        {101, "cento e um reais"},
        {115.3, "cento e quinze reais e trinta centavos"},
        {1000, "mil reais"},
        {1100, "mil e cem reais"},
        {1234.56, "mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {2017, "dois mil e dezessete reais"},
        {14999.99, "catorze mil, novecentos e noventa e nove reais e noventa e nove centavos"},
        {1000000, "um milhão de reais"},
        {2000000, "dois milhões de reais"},
        {1000001, "um milhão e um reais"},
        {3200000, "três milhões e duzentos mil reais"},
        {-7, "sete reais"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ValorPorExtenso(k.valor), QString::fromUtf8(k.extenso)) << k.valor;
}

TEST(ChequeCMC7, BankCode) {
    EXPECT_EQ(BancoDoCMC7("<34191234<0180003005>870000001327:"), 341);
    EXPECT_EQ(BancoDoCMC7("=00123456"), 1);
    EXPECT_EQ(BancoDoCMC7("<12"), 0);
    EXPECT_EQ(BancoDoCMC7(""), 0);
}

TEST(ChequeLayouts, LookupFallsBackToTheFirst) {
    TKvPosCheques cheques;
    EXPECT_EQ(cheques.Achar(1), nullptr);
    const auto layout = [](int banco, int largura) {
        TKvPosCheque c;
        c.Banco = banco;
        c.Largura = largura;
        return c;
    };
    cheques.Add(layout(0, 170));
    cheques.Add(layout(341, 180));
    cheques.Add(layout(341, 181)); // the same bank again replaces it
    EXPECT_EQ(cheques.Count(), 2);
    EXPECT_EQ(cheques.Achar(341)->Largura, 181);
    EXPECT_EQ(cheques.Achar(1)->Banco, 0);
}

// A layout whose positions never fall on a whole product of the scale factors.
TKvPosCheque Layout(int banco) {
    TKvPosCheque c;
    c.Banco = banco;
    c.Largura = 171;
    c.Altura = 74;
    c.Valor = {138, 11};      // 33 x 5.65 = 186.45, 63 x 6.2 = 390.6
    c.Extenso = {70, 21};     // 570.65, 328.6
    c.Favorecido = {40, 33};  // 740.15, 254.2
    c.Cidade = {100, 43};     // 401.15, 192.2
    c.Dia = {140, 43};        // 175.15
    c.Mes = {150, 43};        // 118.65
    c.Ano = {160, 43};        // 62.15
    c.Complemento = {30, 61}; // 796.65, 80.6
    return c;
}

QByteArray Campo(const char* x, const char* y, const QByteArray& texto) {
    return Hex("1B 24") + Hex(x) + Hex("1D 24") + Hex(y) + texto + "\n";
}

using ChequeEmArquivo = ComponenteEmArquivo;

TEST_F(ChequeEmArquivo, FieldsPlacedInPageMode) {
    UsarEscPos();
    impressora.PosCheques.Add(Layout(1));
    impressora.Ativar();
    impressora.Inicializada = true;
    impressora.ImprimirCheque(1, 1234.5, CodificarData(2024, 3, 5), QStringLiteral("José da Silva"),
                              QStringLiteral("São Paulo"), QStringLiteral("ref. 4711"), false, 5);
    QByteArray esperado;
    // Load the cheque: wait 5 s for it (ESC f 50), select the cheque station.
    esperado += Hex("1B 3D 01 1B 66 00 32 1B 4A 00 1D 28 47 02 00 30 04 1D 28 47 02 00 54 01");
    // Page mode over 540 x 858 dots, printing from the bottom up.
    esperado += Hex("1B 4C 1B 54 01 1B 32 1B 57 00 00 00 00 1C 02 5A 03");
    esperado += Campo("BA 00", "86 01", "#1.234,50#");
    esperado +=
        Campo("3A 02", "48 01", "#mil, duzentos e trinta e quatro reais e cinquenta centavos#");
    esperado += Campo("E4 02", "FE 00", "Jos\x82 da Silva");
    esperado += Campo("91 01", "C0 00", "S\xC6o Paulo");
    esperado += Campo("AF 00", "C0 00", "05");
    esperado += Campo("76 00", "C0 00", "Mar\x87o");
    esperado += Campo("3E 00", "C0 00", "2024");
    esperado += Campo("1C 03", "50 00", "ref. 4711");
    esperado += Hex("1B 0C 1B 53 0C"); // print the page, leave page mode, eject
    EXPECT_EQ(Saida(), esperado);
    EXPECT_TRUE(Registrou(QStringLiteral(
        "ImprimirCheque( 1, 1.234,50, 05/03/2024, José da Silva, São Paulo, ref. 4711, "
        "NaoLerCMC7, 5 )")));
}

TEST_F(ChequeEmArquivo, BankLayouts) {
    UsarEscPos();
    impressora.Ativar();
    const auto imprimir = [&](int banco) {
        impressora.ImprimirCheque(banco, 1, CodificarData(2024, 1, 1), QStringLiteral("A"),
                                  QStringLiteral("B"), QString(), false, 5);
    };
    EXPECT_EQ(Erro([&] { imprimir(1); }), QStringLiteral("Erro ao ler coordenadas do Banco: 1"));
    impressora.PosCheques.Add(Layout(0));
    imprimir(341);
    EXPECT_TRUE(Registrou(QStringLiteral("   Banco 341 nao encontrado, usando Banco: 0")));
    EXPECT_TRUE(Saida().endsWith(Hex("1B 0C 1B 53 0C")));
    EXPECT_EQ(impressora.ConfigModoPagina.Altura, 858) << "the page-mode settings stay";
    EXPECT_EQ(Erro([&] { impressora.LerCMC7(); }),
              QStringLiteral("Leitura de Informações não disponível na porta: dtFile"));
}

// A printer with a cheque station and a MICR reader; DLE EOT 5 and DLE EOT 8 1 answer the
// cheque's state.
Roteiro ImpressoraDeCheques(quint8 tipo, quint8 cheque) {
    const QByteArray c(1, static_cast<char>(cheque));
    return {{Hex("1D 49 42"), QByteArray("_EPSON\0", 7)},
            {Hex("1D 49 41"), QByteArray("_1.0\0", 5)},
            {Hex("1D 49 43"), QByteArray("_TM-H6000\0", 10)},
            {Hex("1D 49 44"), QByteArray("_1\0", 3)},
            {Hex("1D 49 32"), QByteArray(1, static_cast<char>(tipo))},
            {Hex("10 04 01"), Hex("16")},
            {Hex("10 04 02"), Hex("12")},
            {Hex("10 04 04"), Hex("12")},
            {Hex("10 04 05"), c},
            {Hex("10 04 08 01"), c}};
}

constexpr quint8 kComCheque = 0x08;
constexpr quint8 kAguardandoSemCheque = 0x68; // waiting, no cheque at the top of form
constexpr quint8 kChequeNoLugar = 0x48;       // waiting, cheque at the top of form

class ChequeTCP : public ComponenteEmArquivo {
protected:
    void Conectar(const ServidorTCP& servidor) {
        ASSERT_TRUE(servidor.Escutando());
        impressora.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.Porta()));
        UsarEscPos();
        impressora.OnAguardarCheque = [this](TKvPosPrinterStatus, TKvPosOperacaoCheque op,
                                             bool& cancelar) {
            operacoes.push_back(op);
            if (op == cancelarEm)
                cancelar = true;
        };
        impressora.Ativar();
    }
    // Everything the printer received, once the connection is closed.
    QByteArray RecebidoAoFim(const ServidorTCP& servidor) {
        impressora.Desativar();
        EXPECT_TRUE(servidor.EsperarEncerramentos(1));
        return servidor.Recebido();
    }
    int Contar(TKvPosOperacaoCheque op) const {
        return static_cast<int>(std::count(operacoes.begin(), operacoes.end(), op));
    }

    std::vector<TKvPosOperacaoCheque> operacoes;
    int cancelarEm = -1;
    const QByteArray ejetar = Hex("10 05 03 18 1B 53 1C 61 32 0C");
};

TEST_F(ChequeTCP, ChequeInPlacePrints) {
    ServidorTCP servidor(ImpressoraDeCheques(kComCheque, kChequeNoLugar));
    Conectar(servidor);
    impressora.ImprimirTextoCheque(10, 20, QStringLiteral("x"), true, 5);
    EXPECT_EQ(operacoes, std::vector<TKvPosOperacaoCheque>{agcConcluido});
    const QByteArray recebido = RecebidoAoFim(servidor);
    EXPECT_TRUE(recebido.contains(Hex("1B 24 0A 00 1D 24 14 00") + "x\n" + Hex("1B 0C 1B 53 0C")));
    EXPECT_FALSE(recebido.contains(ejetar));
}

TEST_F(ChequeTCP, CallerCancelsTheWait) {
    ServidorTCP servidor(ImpressoraDeCheques(kComCheque, kAguardandoSemCheque));
    Conectar(servidor);
    cancelarEm = agcImpressao;
    impressora.ImprimirTextoCheque(10, 20, QStringLiteral("x"), true, 5);
    EXPECT_EQ(operacoes, (std::vector<TKvPosOperacaoCheque>{agcImpressao, agcCancelado}));
    const QByteArray recebido = RecebidoAoFim(servidor);
    EXPECT_TRUE(recebido.contains(ejetar));
    EXPECT_FALSE(recebido.contains(Hex("1B 24 0A 00"))) << "nothing printed";
}

TEST_F(ChequeTCP, WaitEndsWithItsTimeOut) {
    // The printer waits for a cheque that never comes: the wait ends after its 1 second.
    ServidorTCP servidor(ImpressoraDeCheques(kComCheque, kAguardandoSemCheque));
    Conectar(servidor);
    QElapsedTimer relogio;
    relogio.start();
    impressora.ImprimirTextoCheque(10, 20, QStringLiteral("x"), true, 1);
    EXPECT_GE(relogio.elapsed(), 1000);
    // How many readings fit in the second depends on the machine's load; between two of
    // them come ten sleep notices, 50 ms apart.
    EXPECT_GE(Contar(agcImpressao), 1);
    EXPECT_EQ(Contar(agcSleep), 10 * Contar(agcImpressao));
    EXPECT_EQ(operacoes.back(), agcCancelado);
    EXPECT_TRUE(Registrou(QStringLiteral("   Tempo de espera do cheque esgotado")));
    const QByteArray recebido = RecebidoAoFim(servidor);
    EXPECT_TRUE(recebido.contains(ejetar));
    EXPECT_FALSE(recebido.contains(Hex("1B 24 0A 00")));
}

TEST_F(ChequeTCP, NoChequeStationOrReader) {
    ServidorTCP servidor(ImpressoraDeCheques(0x02, kChequeNoLugar));
    Conectar(servidor);
    EXPECT_EQ(Erro([&] { impressora.ImprimirTextoCheque(1, 1, QStringLiteral("x")); }),
              QStringLiteral("Sem Impressora de Cheques"));
    EXPECT_EQ(Erro([&] { impressora.LerCMC7(); }), QStringLiteral("Sem leitor MICR"));
}

} // namespace
