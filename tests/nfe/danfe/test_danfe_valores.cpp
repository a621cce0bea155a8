// Amounts on the DANFE: printed with the digits the note writes them with, whole, on one
// line; one that cannot be printed so refuses the print, naming its field. LerDanfe checks
// every page for numbers split over two lines or cut with "…".
#include "test_danfe_nota.h"

#include "nfe/reader/kvnfe_componente.h"
#include "tests/nfe/nfe_fixtures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The text with the n-th element of that name (from 0) holding `valor`.
QString ComValor(QString xml, const QString& elemento, int n, const QString& valor) {
    const QRegularExpression re(QStringLiteral("<%1>[^<]*</%1>").arg(elemento));
    QRegularExpressionMatchIterator it = re.globalMatch(xml);
    for (int i = 0; it.hasNext(); ++i) {
        const QRegularExpressionMatch m = it.next();
        if (i == n)
            return xml.replace(m.capturedStart(), m.capturedLength(),
                               QStringLiteral("<%1>%2</%1>").arg(elemento, valor));
    }
    ADD_FAILURE() << "no element " << n << " of " << elemento.toStdString();
    return xml;
}

const QString kMaior = QStringLiteral("9.999.999.999.999,99"); // the layout's largest amount

// A note whose every amount is the largest the layout allows, in the boxes and the items.
TNFe NotaDeMaioresValores() {
    TNFe nota = NotaExemplo(2);
    const Currency maior = Moeda("9999999999999.99");
    for (int i = 0; i < nota.Det.Count(); ++i) {
        TDetCollectionItem& det = nota.Det.Items(i);
        det.Prod.qCom = det.Prod.qTrib = Moeda("99999999999.9999");
        det.Prod.vProd = maior;
        det.Imposto.ICMS.vBC = det.Imposto.ICMS.vICMS = maior;
        det.Imposto.IPI.vIPI = maior;
    }
    TICMSTot& t = nota.Total.ICMSTot;
    t.vBC = t.vICMS = t.vBCST = t.vST = t.vProd = t.vFrete = t.vSeg = t.vDesc = t.vOutro = t.vIPI =
        t.vNF = t.vTotTrib = maior;
    nota.Cobr.Fat.nFat = QStringLiteral("1");
    nota.Cobr.Fat.vOrig = nota.Cobr.Fat.vDesc = nota.Cobr.Fat.vLiq = maior;
    for (int i = 1; i <= 5; ++i) {
        TDupCollectionItem& dup = nota.Cobr.Dup.New();
        dup.nDup = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        dup.dVenc = DataHora(2024, 2, i);
        dup.vDup = maior;
    }
    TpagCollectionItem& pag = nota.pag.New();
    pag.tPag = fpDinheiro;
    pag.vPag = maior;
    TVolCollectionItem& vol = nota.Transp.Vol.New();
    vol.qVol = 999999999;
    vol.pesoL = vol.pesoB = Moeda("999999999999.999");
    return nota;
}

} // namespace

// A unit price prints every decimal the XML writes, up to ten, and no digit more or less
// (a double would turn 999999.06 into 999999.0600000001 and hold no more than 15 digits):
// trailing zeros beyond the setting's places go, the others stay.
TEST(DanfeValores, UnitPricesPrintTheDigitsTheNoteWrites) {
    const struct {
        const char* escrito;
        const char* impresso;
    } casos[] = {
        {"999999.06", "999.999,06"},
        {"12345678.90", "12.345.678,90"},
        {"12345678.1234567891", "12.345.678,1234567891"},
        {"0.1234567891", "0,1234567891"},
        {"10.5000000000", "10,50"},
        {"99999999999.9999999999", "99.999.999.999,9999999999"},
    };
    OpcoesNFe o;
    o.envelope = Envelope::NfeProc;
    o.itens = int(std::size(casos));
    QString xml = GerarNFe(o);
    for (int i = 0; i < o.itens; ++i)
        xml = ComValor(xml, QStringLiteral("vUnCom"), i, QString::fromLatin1(casos[i].escrito));
    TKvNFe kvnfe;
    ASSERT_TRUE(kvnfe.NotasFiscais().LoadFromString(xml));
    const TNFe& nota = kvnfe.NotasFiscais().GetItem(0).NFe();
    const DanfeLido d = ImprimirNota(nota);
    for (const auto& caso : casos)
        EXPECT_EQ(d.Contar(QString::fromUtf8(caso.impresso)), 1) << caso.escrito;

    // The component's formatter, with and without the digits as written, in both formats.
    TKvNFeDANFeRL danfe;
    EXPECT_EQ(danfe.FormatarValorUnitario(999999.06), QStringLiteral("999.999,06"));
    EXPECT_EQ(danfe.FormatarValorUnitario(12345678.9), QStringLiteral("12.345.678,90"));
    EXPECT_EQ(
        danfe.FormatarValorUnitario(12345678.1234567891, QStringLiteral("12345678.1234567891")),
        QStringLiteral("12.345.678,1234567891"));
    // Digits that no longer are the value (the price changed in code) are not printed.
    EXPECT_EQ(danfe.FormatarValorUnitario(5, QStringLiteral("999999.06")), QStringLiteral("5,00"));
    danfe.CasasDecimais()->Formato = tdetMascara;
    danfe.CasasDecimais()->MaskvUnCom = QStringLiteral(",0.000");
    EXPECT_EQ(danfe.FormatarValorUnitario(999999.06), QStringLiteral("999.999,060"));
    EXPECT_EQ(
        danfe.FormatarValorUnitario(12345678.1234567891, QStringLiteral("12345678.1234567891")),
        QStringLiteral("12.345.678,1234567891"));
}

// Every amount prints whole on one line, the layout's largest in every box and column: made
// smaller, its column widened where the item table needs it, never wrapped or cut.
TEST(DanfeValores, AmountsPrintWholeOnOneLine) {
    TNFe nota = NotaDeMaioresValores();
    // A net value of R$ 370 million in the discount column, and a price of ten decimals.
    nota.Det.Items(0).Prod.vProd = Moeda("370370367");
    nota.Det.Items(1).Prod.vUnCom = 0.1234567891;
    const DanfeLido d = ImprimirNota(nota, [](TKvNFeDANFeRL& o) {
        o.ExibeCampoDePagamento = eipQuadro;
        o.ImprimeValor = iuComercialETributavel;
    });
    ASSERT_GE(d.paginas, 1);
    // Totals (eleven and the taxes' approximation), the invoice's three, five duplicates, one
    // payment, and the items' values.
    EXPECT_GE(d.Contar(kMaior, 1), 12 + 3 + 5 + 1);
    EXPECT_EQ(d.Contar(QStringLiteral("370.370.367,00")), 1);
    EXPECT_EQ(d.Contar(QStringLiteral("0,1234567891")), 1);
    EXPECT_GE(d.Contar(QStringLiteral("99.999.999.999,9999")), 2);
    EXPECT_EQ(d.Contar(QStringLiteral("999999999")), 1);
    EXPECT_EQ(d.Contar(QStringLiteral("999.999.999.999,999")), 2);
}

// An amount that cannot print whole even at the smallest letter, its column as wide as the
// description leaves it, refuses the print naming the field (and the item), and nothing is
// written: printed cut it would show another amount than the note's.
TEST(DanfeValores, AnAmountThatCannotFitRefusesThePrint) {
    QTemporaryDir dir;
    const struct {
        const char* nome;
        std::function<void(TKvNFeDANFeRL&)> opcoes;
        QString mensagem;
    } casos[] = {
        {"a duplicate in the widest digits",
         [](TKvNFeDANFeRL& o) { o.Fonte()->Nome = nfCourierNew; },
         QStringLiteral("O valor 9.999.999.999.999,99 de VALOR DA DUPLICATA 1 não cabe no DANFE, "
                        "nem na menor letra: o DANFE não foi impresso.")},
        {"the item columns beside a wide code column",
         [](TKvNFeDANFeRL& o) { o.LarguraCodProd = 150; },
         QStringLiteral(
             "O valor 9.999.999.999.999,99 de VALOR LÍQUIDO do item 1 não cabe no DANFE, "
             "nem na menor letra: o DANFE não foi impresso.")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TNFe nota = NotaDeMaioresValores();
        TKvNFeDANFeRL danfe;
        caso.opcoes(danfe);
        const QString arquivo =
            dir.filePath(QString::fromLatin1(caso.nome) + QStringLiteral(".pdf"));
        try {
            registerReportFonts();
            TfrlDANFeRL::SalvarPDF(&danfe, &nota, arquivo, TfrlDANFeRLRetrato::Criar);
            ADD_FAILURE() << "printed";
        } catch (const EKvNFeException& e) {
            EXPECT_EQ(e.message(), caso.mensagem);
        }
        EXPECT_FALSE(QFile::exists(arquivo));
    }
}
