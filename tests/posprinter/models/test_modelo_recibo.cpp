// A small receipt in the tag language printed on each of the ten models in code page 850, 32
// columns and two lines before the cut, compared byte for byte with a golden file per model
// checked by hand.
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

namespace {

TEST(ReciboModelos, EachModelMatchesItsGoldenFile) {
    const QString texto =
        QString::fromUtf8(LerArquivoDeTeste(QStringLiteral("test_modelo_recibo.txt")));
    ASSERT_FALSE(texto.isEmpty());
    struct Modelo {
        const char* golden;
        UsarModeloFn usar;
    } modelos[] = {
        {"diebold", Usar<TKvEscDiebold>},   {"custompos", Usar<TKvEscCustomPos>},
        {"posstar", Usar<TKvEscPosStar>},   {"zjiang", Usar<TKvEscZJiang>},
        {"gprinter", Usar<TKvEscGPrinter>}, {"datecs", Usar<TKvEscDatecs>},
        {"bematech", Usar<TKvEscBematech>}, {"elgin", Usar<TKvEscElgin>},
        {"daruma", Usar<TKvEscDaruma>},     {"epsonp2", Usar<TKvEscEpsonP2>},
    };
    for (const Modelo& m : modelos) {
        ImpressoraModelo impressora;
        m.usar(impressora);
        impressora.PaginaDeCodigo = pc850;
        impressora.ColunasFonteNormal = 32;
        impressora.LinhasEntreCupons = 2;
        impressora.CortaPapel = true;
        const QByteArray bytes = impressora.Imprimir(texto);
        const QString arquivo =
            QStringLiteral("test_modelo_recibo_%1.golden").arg(QLatin1String(m.golden));
        QByteArray golden;
        ASSERT_TRUE(LerGolden(LerArquivoDeTeste(arquivo), golden)) << m.golden;
        EXPECT_EQ(bytes, golden) << m.golden << " printed:\n"
                                 << EscreverGolden(bytes).toStdString();
    }
}

} // namespace
