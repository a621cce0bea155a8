// The contingency data printed under the second barcode, its check digit, and the access key
// in groups of four.
#include "test_danfe_nota.h"

#include "nfe/danfe/kvdanfe_chave.h"
#include "posprinter/util/kvutil_testes.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a name shown on failure, a change made to the base note, a position
// counted from 1 within the 36 characters, and the text expected to start there.
struct CasoContingencia {
    const char* nome;
    std::function<void(TNFe&)> ajuste;
    int posicao; // from 1
    const char* esperado;
};

// The base note is an FS-DA issue on day 5 to an 11-digit CPF, with the recipient and the issuer
// in different municipalities and a total of 1234.56 that has ICMS but no ICMS-ST, so each row
// changes only the field it checks.
TNFe NotaContingencia() {
    TNFe n = NotaExemplo(1);
    n.Ide.tpEmis = teFSDA;
    n.Ide.dEmi = DataHora(2024, 1, 5, 9, 0);
    n.Dest.CNPJCPF = QStringLiteral("12345678909");
    n.Dest.EnderDest.cMun = 3550308; // São Paulo
    n.Emit.EnderEmit.cMun = 3106200; // Belo Horizonte
    n.Total.ICMSTot.vNF = Moeda("1234.56");
    n.Total.ICMSTot.vICMS = Moeda("10");
    // A default Currency counts as no ICMS-ST due: with it, position 33 is "2", and setting vST to
    // 1 turns it into "1".
    n.Total.ICMSTot.vST = Currency();
    return n;
}

} // namespace

TEST(DanfeContingencia, FieldsByPosition) {
    const CasoContingencia casos[] = {
        {"exit note takes the recipient's state", [](TNFe&) {}, 1, "35"},
        {"entry note takes the issuer's state", [](TNFe& n) { n.Ide.tpNF = tnEntrada; }, 1, "31"},
        {"foreign recipient", [](TNFe& n) { n.Dest.EnderDest.UF = QStringLiteral("EX"); }, 1, "99"},
        {"foreign recipient has no document",
         [](TNFe& n) { n.Dest.EnderDest.UF = QStringLiteral("EX"); }, 4, "00000000000000"},
        {"FS-DA is 5", [](TNFe&) {}, 3, "5"},
        {"contingency is 2", [](TNFe& n) { n.Ide.tpEmis = teContingencia; }, 3, "2"},
        {"SVC-AN is 6", [](TNFe& n) { n.Ide.tpEmis = teSVCAN; }, 3, "6"},
        {"SVC-RS is 7", [](TNFe& n) { n.Ide.tpEmis = teSVCRS; }, 3, "7"},
        {"normal is 0", [](TNFe& n) { n.Ide.tpEmis = teNormal; }, 3, "0"},
        {"DPEC is 0", [](TNFe& n) { n.Ide.tpEmis = teDPEC; }, 3, "0"},
        {"CPF padded to 14", [](TNFe&) {}, 4, "00012345678909"},
        {"CNPJ as it is", [](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral(" 12345678000195 "); }, 4,
         "12345678000195"},
        {"no recipient document", [](TNFe& n) { n.Dest.CNPJCPF.clear(); }, 4, "00000000000000"},
        {"total in cents", [](TNFe&) {}, 18, "00000000123456"},
        {"fifty million", [](TNFe& n) { n.Total.ICMSTot.vNF = Moeda("50000000"); }, 18,
         "00005000000000"},
        {"a total of 14 digits in cents keeps every digit",
         [](TNFe& n) { n.Total.ICMSTot.vNF = Moeda("987654321098.76"); }, 18, "98765432109876"},
        {"half a cent goes to the even cent (down)",
         [](TNFe& n) { n.Total.ICMSTot.vNF = Moeda("0.125"); }, 18, "00000000000012"},
        {"half a cent goes to the even cent (up)",
         [](TNFe& n) { n.Total.ICMSTot.vNF = Moeda("0.135"); }, 18, "00000000000014"},
        {"ICMS due, no ICMS-ST", [](TNFe&) {}, 32, "12"},
        {"neither ICMS nor ICMS-ST", [](TNFe& n) { n.Total.ICMSTot.vICMS = Currency(); }, 32, "22"},
        {"ICMS-ST due", [](TNFe& n) { n.Total.ICMSTot.vST = Moeda("1"); }, 33, "1"},
        {"day of issue with two digits", [](TNFe&) {}, 34, "05"},
    };
    // Each row starts from a fresh note, so no row's change carries over to the next.
    for (const CasoContingencia& c : casos) {
        TNFe n = NotaContingencia();
        // The row's change runs after the base values are set, so it overrides them.
        c.ajuste(n);
        const QString dados = GerarChaveContingencia(n);
        const QString esperado = QString::fromLatin1(c.esperado);
        EXPECT_EQ(dados.size(), 36) << c.nome;
        // The comparison covers exactly as many characters as the expected text has; for example,
        // position 18 with 14 characters covers indices 17 to 30, which hold the total in cents
        // (1234.56 gives 123456, padded to 14).
        EXPECT_EQ(dados.mid(c.posicao - 1, esperado.size()), esperado) << c.nome;
        int digito = -1;
        // Only the first 35 characters are checked, and they must count as complete. The 36th
        // character must then equal the digit computed from them, so every row also checks the
        // check digit.
        EXPECT_TRUE(GerarDigitoContingencia(dados.left(35), digito)) << c.nome;
        EXPECT_EQ(QString::number(digito), dados.right(1)) << c.nome;
    }
}

TEST(DanfeContingencia, CheckDigit) {
    // Weights 4 3 2 9 8 7 6 5 4 3 2 9 ... over 35 digits.
    struct Caso {
        const char* texto;
        int digito;
        // Whether the text counts as exactly 35 digits. The digit is compared even when this is
        // false.
        bool completo;
    } casos[] = {
        // 1 x weight 2 at position 35: sum 2, 11 - 2 = 9.
        {"00000000000000000000000000000000001", 9, true},
        // 9 x weight 4 + 1 x weight 3 = 39, 39 mod 11 = 6: digit 5.
        {"91000000000000000000000000000000000", 5, true},
        // weight 4 at position 1 x 3 = 12, remainder 1: digit 0.
        {"30000000000000000000000000000000000", 0, true},
        // 10 = 2 x 5 at position 35... sum 10, remainder 10: digit 1.
        {"00000000000000000000000000000000005", 1, true},
        // all zero: remainder 0, digit 0.
        {"00000000000000000000000000000000000", 0, true},
        // separators do not count.
        {"0000 0000 0000 0000 0000 0000 0000 0000 001", 9, true},
        // 34 digits: not enough, digit 0.
        {"0000000000000000000000000000000001", 0, false},
        // 36 digits: the first 35 count, but the text is not exact.
        {"000000000000000000000000000000000017", 9, false},
    };
    for (const Caso& c : casos) {
        // -1 is never a valid digit, so each case also proves that the function wrote its output,
        // even when it returns false.
        int digito = -1;
        EXPECT_EQ(GerarDigitoContingencia(QString::fromLatin1(c.texto), digito), c.completo)
            << c.texto;
        EXPECT_EQ(digito, c.digito) << c.texto;
    }
}

// Whatever the note holds, the data is 36 digits with its check digit right: the barcode
// (Code 128 in pairs of digits) then encodes the very digits printed under it.
TEST(DanfeContingencia, AlwaysThirtySixDigitsWithTheirCheckDigit) {
    // Each row gives the leading characters the data must start with, because the fields these
    // changes touch all lie in the first 17 positions.
    const struct {
        const char* nome;
        std::function<void(TNFe&)> ajuste;
        QString inicio;
    } casos[] = {
        {"municipality code 0 takes the state's code", [](TNFe& n) { n.Dest.EnderDest.cMun = 0; },
         QStringLiteral("315")},
        {"entry note with municipality code 0 takes the issuer's state",
         [](TNFe& n) {
             // With the issuer's municipality code at 0, the state code comes from its UF: BA
             // gives "29", followed by the FS-DA type "5", hence "295".
             n.Ide.tpNF = tnEntrada;
             n.Emit.EnderEmit.cMun = 0;
             n.Emit.EnderEmit.UF = QStringLiteral("BA");
         },
         QStringLiteral("295")},
        {"municipality code 0 and no state",
         [](TNFe& n) {
             // With neither a municipality code nor a state, the first two positions fall back to
             // "00".
             n.Dest.EnderDest.cMun = 0;
             n.Dest.EnderDest.UF.clear();
         },
         QStringLiteral("005")},
        {"municipality code of one digit", [](TNFe& n) { n.Dest.EnderDest.cMun = 7; },
         QStringLiteral("075")},
        {"document with its mask",
         [](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("123.456.789-09"); },
         QStringLiteral("35500012345678909")},
        {"document longer than 14 digits",
         [](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("9912345678000195"); },
         QStringLiteral("35599123456780001")},
    };
    for (const auto& c : casos) {
        TNFe n = NotaContingencia();
        c.ajuste(n);
        const QString dados = GerarChaveContingencia(n);
        EXPECT_EQ(dados.size(), 36) << c.nome;
        // Stripping everything but digits must change nothing, which proves the data holds no
        // separators or letters.
        EXPECT_EQ(SomenteDigitos(dados), dados) << c.nome;
        // The masked CPF case traces as "35", then "5", then the 11 digits padded to
        // "00012345678909". A 16-digit document keeps only its first 14 digits.
        EXPECT_TRUE(dados.startsWith(c.inicio)) << c.nome << " " << dados.toStdString();
        int digito = -1;
        EXPECT_TRUE(GerarDigitoContingencia(dados.left(35), digito)) << c.nome;
        EXPECT_EQ(dados.right(1), QString::number(digito)) << c.nome;
    }
    // The barcode read back gives the digits printed in groups under it.
    TNFe n = NotaContingencia();
    // The municipality code is 0 here, so the data uses the state-derived prefix checked above.
    n.Dest.EnderDest.cMun = 0;
    n.procNFe = TProcNFe();
    const QString dados = GerarChaveContingencia(n);
    const DanfeLido d = ImprimirNota(n);
    // The printed text must hold the same data split into groups of four.
    EXPECT_TRUE(d.Texto().contains(FormatarChaveAcesso(dados)));
    // The barcodes decoded from the PDF must include the exact 36 digits.
    EXPECT_TRUE(CodigosDeBarras(d.pdf).contains(dados));
}

// The contingency data hold digits only: a recipient of an alphanumeric CNPJ is refused with
// its CNPJ named (its digits alone would name another recipient), and so is its DANFE on
// security paper; a foreign recipient, whose field is zeros, is not.
TEST(DanfeContingencia, AnAlphanumericRecipientCnpjIsRefused) {
    TNFe n = NotaContingencia();
    // The CNPJ holds letters, so the contingency data can't carry it as digits.
    n.Dest.CNPJCPF = QStringLiteral("AB1CD2EF000170");
    // The message names the CNPJ in the masked form that FormatarDocumento gives to an
    // alphanumeric CNPJ.
    const QString mensagem = QStringLiteral(
        "Os dados de contingência do DANFE não podem ser gerados para o destinatário de CNPJ "
        "alfanumérico AB.1CD.2EF/0001-70: o DANFE não foi impresso.");
    try {
        GerarChaveContingencia(n);
        // This is reached only if no exception was thrown.
        ADD_FAILURE() << "generated";
    } catch (const EKvNFeException& e) {
        EXPECT_EQ(e.message(), mensagem);
    }
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("contingencia.pdf"));
    registerReportFonts();
    TKvNFeDANFeRL danfe;
    EXPECT_THROW(TfrlDANFeRL::SalvarPDF(&danfe, &n, arquivo, TfrlDANFeRLRetrato::Criar),
                 EKvNFeException);
    // The refused save must not leave a PDF file behind.
    EXPECT_FALSE(QFile::exists(arquivo));
    // A foreign recipient (UF "EX") gets zeros at positions 4 to 17 (mid(3, 14)) instead of an
    // exception, whatever its CNPJ holds.
    n.Dest.EnderDest.UF = QStringLiteral("EX");
    EXPECT_EQ(GerarChaveContingencia(n).mid(3, 14), QString(14, u'0'));
}

// The cases drop the "NFe" prefix, punctuation and lower-case letters. A tail shorter than four
// stays as it is, empty input gives empty output, and a 36-digit input is grouped in full.
TEST(DanfeChaveAcesso, GroupsOfFour) {
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"NFe31240112345678000195550010000012341000012345",
         "3124 0112 3456 7800 0195 5500 1000 0012 3410 0001 2345"},
        {"12345", "1234 5"},
        {"1234", "1234"},
        {"", ""},
        {"ab-12.3", "123"},
        {"123456789012345678901234567890123456", "1234 5678 9012 3456 7890 1234 5678 9012 3456"},
        // An alphanumeric CNPJ in the key: its 44 characters, letters and all.
        {"NFe312607XT9CDVWJ000172550010000012341000012348",
         "3126 07XT 9CDV WJ00 0172 5500 1000 0012 3410 0001 2348"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarChaveAcesso(QString::fromLatin1(c.entrada)), QString::fromLatin1(c.saida))
            << c.entrada;
}

TEST(DanfeChaveAcesso, ZerosAEsquerdaAndEscolherVariante) {
    EXPECT_EQ(ZerosAEsquerda(123, 5), QStringLiteral("00123"));
    // A number longer than the width keeps only its rightmost digits: 1234567 at width 5 gives
    // "34567".
    EXPECT_EQ(ZerosAEsquerda(1234567, 5), QStringLiteral("34567"));
    EXPECT_EQ(ZerosAEsquerda(0, 3), QStringLiteral("000"));
    EXPECT_EQ(EscolherVariante(true, QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("a"));
    // With false, the second value is returned, whatever its type.
    EXPECT_EQ(EscolherVariante(false, 1, 2), 2);
}

// A mask is applied only at 14 characters (CNPJ) or 11 (CPF). Any other length is returned
// unchanged, and so is a document that is already masked.
TEST(DanfeChaveAcesso, DocumentsPrintWholeWithTheirMask) {
    const struct {
        const char* nome;
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"cnpj", "11222333000181", "11.222.333/0001-81"},
        {"cnpj written with its mask", "11.222.333/0001-81", "11.222.333/0001-81"},
        {"cpf", "12345678909", "123.456.789-09"},
        {"alphanumeric cnpj", "XT9CDVWJ000172", "XT.9CD.VWJ/0001-72"},
        {"alphanumeric cnpj with its mask", "XT.9CD.VWJ/0001-72", "XT.9CD.VWJ/0001-72"},
        {"twelve digits as written", "123456789012", "123456789012"},
        {"ten digits as written", "1234567890", "1234567890"},
        {"fifteen digits as written", "123456789012345", "123456789012345"},
        {"empty", "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarDocumento(QString::fromLatin1(c.entrada)), QString::fromLatin1(c.saida))
            << c.nome;
}
