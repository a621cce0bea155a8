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

namespace {

// A note of R$ 1.2 billion: three turbines of R$ 400 million with a discount, ICMS and IPI,
// described as such notes describe them.
TNFe NotaDeUmBilhao(const QString& descricao) {
    TNFe nota = NotaExemplo(3);
    Currency vProd, vDesc, vBC, vICMS, vIPI;
    for (int i = 0; i < 3; ++i) {
        TDetCollectionItem& det = nota.Det.Items(i);
        det.Prod.xProd = descricao;
        det.Prod.NCM = QStringLiteral("84061000");
        det.Prod.qCom = det.Prod.qTrib = Currency(1);
        det.Prod.vUnCom = det.Prod.vUnTrib = 400123456.78;
        det.Prod.vProd = Moeda("400123456.78");
        det.Prod.vDesc = Moeda("12345678.90");
        det.Imposto.ICMS.vBC = Moeda("387777777.88");
        det.Imposto.ICMS.vICMS = Moeda("69800000.02");
        det.Imposto.IPI.pIPI = Moeda("5");
        det.Imposto.IPI.vIPI = Moeda("20006172.84");
        vProd += det.Prod.vProd;
        vDesc += det.Prod.vDesc;
        vBC += det.Imposto.ICMS.vBC;
        vICMS += det.Imposto.ICMS.vICMS;
        vIPI += det.Imposto.IPI.vIPI;
    }
    TICMSTot& t = nota.Total.ICMSTot;
    t.vProd = vProd;
    t.vDesc = vDesc;
    t.vBC = vBC;
    t.vICMS = vICMS;
    t.vIPI = vIPI;
    t.vNF = vProd - vDesc + vIPI;
    return nota;
}

} // namespace

// An item column too narrow for its amounts is first widened, taking room from the
// description down to what its longest word needs; only what still does not fit is printed
// smaller, and only what does not fit at the smallest letter refuses the print
// (AnAmountThatCannotFitRefusesThePrint). A R$ 1.2 billion note prints its items' net value,
// base and taxes at the table's own size, where they went down to the smallest letter.
TEST(DanfeValores, ItemColumnsWidenBeforeTheirAmountsShrink) {
    const QStringList amounts = {
        QStringLiteral("400.123.456,78"), QStringLiteral("12.345.678,90"),
        QStringLiteral("387.777.777,88"), QStringLiteral("69.800.000,02"),
        QStringLiteral("20.006.172,84"),  QStringLiteral("387.777.777,88")};
    const struct {
        const char* nome;
        QString descricao;
        bool inteiros; // the amounts at the table's own size
    } casos[] = {
        {"a description of short words gives the room",
         QStringLiteral("TURBINA A VAPOR DE CONDENSACAO 50 MW COM GERADOR SINCRONO, PAINEL DE "
                        "CONTROLE E SISTEMA DE LUBRIFICACAO"),
         true},
        {"a description's long word keeps its room",
         QStringLiteral("TURBOGERADOR-CONDENSACAO-ST600"), false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const DanfeLido d = ImprimirNota(NotaDeUmBilhao(caso.descricao));
        const PdfWord* ncm = findWord(d.palavras, QStringLiteral("84061000"), 1);
        ASSERT_TRUE(ncm);
        for (const QString& valor : amounts) {
            const PdfWord* w = nullptr;
            for (const PdfWord& p : d.palavras)
                if (p.page == 1 && p.text == valor && std::abs(p.top - ncm->top) < 2)
                    w = &p;
            ASSERT_TRUE(w) << valor.toStdString();
            if (caso.inteiros)
                EXPECT_NEAR(w->height, ncm->height, 0.3) << valor.toStdString();
            else
                EXPECT_LT(w->height, ncm->height) << valor.toStdString();
        }
        // Every word of the description prints whole.
        for (const QString& palavra : caso.descricao.split(u' '))
            EXPECT_GE(d.Contar(palavra), 3) << palavra.toStdString();
    }
}
