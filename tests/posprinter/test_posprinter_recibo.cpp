// A whole receipt printed end to end, as the application prints an order: lines in the
// buffer, Imprimir with an empty text, through a file port and through a raw queue of a
// private CUPS daemon to a loopback network printer; accents in code pages 850, 860 and
// 1252, bold, double width, a centred block, rules, Code 128, a QR code, the stored logo, the
// cut and two copies, compared byte for byte with bytes written out by hand.
#include "test_posprinter_comum.h"

namespace {

using device_teste::CupsdPrivado;
using device_teste::ServidorTCP;

const QStringList kRecibo = {
    QStringLiteral("</zera>"),
    QStringLiteral("</ce><e>LOJA SÃO JOÃO</e>"),
    QStringLiteral("</ae><n>Pedido:</n> 4711"),
    QStringLiteral("</linha_simples>"),
    QStringLiteral("Ação de Graças x2"),
    QStringLiteral("<ad>Total: R$ 25,00</ad>"),
    QStringLiteral("<ce>Obrigado pela preferência!</ce>"),
    QStringLiteral("</linha_dupla>"),
    QStringLiteral("<code128>4711</code128>"),
    QStringLiteral("<qrcode>https://exemplo.com.br/p/4711</qrcode>"),
    QStringLiteral("</logo>"),
    QStringLiteral("</corte_total>"),
};

// The accented letters of the receipt in each code page, and the page's ESC t number.
struct Pagina {
    const char* nome;
    TKvPosPaginaCodigo pagina;
    const char* escT;
    char aTil;      // Ã
    char cCedilha;  // ç
    char aTilMin;   // ã
    char eCircunfl; // ê
};
constexpr Pagina kPaginas[] = {
    {"850", pc850, "02", '\xC7', '\x87', '\xC6', '\x88'},
    {"860", pc860, "03", '\x8E', '\x87', '\x84', '\x88'},
    {"1252", pc1252, "10", '\xC3', '\xE7', '\xE3', '\xEA'},
};

QByteArray Recibo(const Pagina& p) {
    const QByteArray lf = "\n";
    QByteArray r;
    r += Hex("1B 40 1B 32 1B 74") + Hex(p.escT) + lf; // reset, spacing, code page
    r += Hex("1B 61 01") + Hex("1B 21 20") + "LOJA S" + p.aTil + "O JO" + p.aTil + "O" +
         Hex("1B 21 00") + lf; // centred, double width
    r += Hex("1B 61 00") + Hex("1B 21 08") + "Pedido:" + Hex("1B 21 00") + " 4711" + lf; // bold
    r += QByteArray(48, '-') + lf;
    r += QByteArray("A") + p.cCedilha + p.aTilMin + "o de Gra" + p.cCedilha + "as x2" + lf;
    r += QByteArray(33, ' ') + "Total: R$ 25,00" + lf; // 15 characters on the right of 48
    // 26 characters centred in 48: 11 blanks on each side.
    r += QByteArray(11, ' ') + "Obrigado pela prefer" + p.eCircunfl + "ncia!" +
         QByteArray(11, ' ') + lf;
    r += QByteArray(48, '=') + lf;
    r += Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 06") + "{B4711" + lf;
    r += Hex("1D 28 6B 04 00 31 41 32 00") + Hex("1D 28 6B 03 00 31 43 04") +
         Hex("1D 28 6B 03 00 31 45 30") + Hex("1D 28 6B 20 00 31 50 30") +
         "https://exemplo.com.br/p/4711" + Hex("1D 28 6B 03 00 31 51 30") + lf;
    r += Hex("1D 28 4C 06 00 30 45 20 20 01 01") + lf; // stored logo, key codes "  "
    r += " \n \n \n" + Hex("1D 56 00") + lf;           // three lines, full cut
    return r;
}

void PrepararRecibo(TKvPosPrinter& impressora, const Pagina& p) {
    impressora.SetModelo(ppEscPosEpson);
    impressora.PaginaDeCodigo = p.pagina;
    impressora.LinhasEntreCupons = 3;
    impressora.Ativar();
    impressora.Buffer().Assign(kRecibo);
}

TEST_F(ComponenteEmArquivo, ReceiptThroughAFilePort) {
    for (const Pagina& p : kPaginas) {
        PrepararRecibo(impressora, p);
        impressora.Imprimir(QString(), false, true, true, 2);
        impressora.Desativar();
        const QByteArray recibo = Recibo(p);
        EXPECT_EQ(Saida(), recibo + recibo) << p.nome;
    }
}

class ReciboCups : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(impressoraDeRede_.Escutando());
        ASSERT_EQ(cupsd_.Iniciar(), QString());
        ASSERT_TRUE(device_teste::UsarServidorCups(cupsd_.Socket()));
    }
    void TearDown() override {
        device_teste::UsarServidorCups(QString());
        cupsd_.Parar();
    }

    ServidorTCP impressoraDeRede_;
    CupsdPrivado cupsd_{{{QStringLiteral("recibo"), impressoraDeRede_.Porta()}}};
};

TEST_F(ReciboCups, ReceiptThroughARawQueue) {
    QByteArray esperado;
    int trabalhos = 0;
    for (const Pagina& p : kPaginas) {
        TKvPosPrinter impressora;
        impressora.SetPorta(QStringLiteral("RAW:recibo"));
        impressora.Device().SetNomeDocumento(QStringLiteral("KvPorPrinterDemo"));
        PrepararRecibo(impressora, p);
        impressora.Imprimir(QString(), false, true, true, 2);
        impressora.Desativar();
        // Each copy is a job of its own; CUPS passes its bytes to the printer untouched.
        trabalhos += 2;
        ASSERT_TRUE(impressoraDeRede_.EsperarEncerramentos(trabalhos)) << p.nome;
        esperado += Recibo(p) + Recibo(p);
        EXPECT_EQ(impressoraDeRede_.Recebido(), esperado) << p.nome;
    }
}

} // namespace
