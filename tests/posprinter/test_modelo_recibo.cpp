// A small receipt in the tag language printed on each of the ten models in code page 850, 32
// columns and two lines before the cut, compared byte for byte with a golden file per model
// checked by hand.
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ModeloRecibo {
    const char* golden;
    std::function<void(ImpressoraModelo&)> usar;
};

template <typename Modelo> ModeloRecibo Recibo(const char* golden) {
    return {golden, [](ImpressoraModelo& i) { i.UsarModelo<Modelo>(); }};
}

TEST(ReciboModelos, EachModelMatchesItsGoldenFile) {
    const QString texto =
        QString::fromUtf8(LerArquivoDeTeste(QStringLiteral("test_modelo_recibo.txt")));
    ASSERT_FALSE(texto.isEmpty());
    const ModeloRecibo modelos[] = {
        Recibo<TKvEscDiebold>("diebold"),   Recibo<TKvEscCustomPos>("custompos"),
        Recibo<TKvEscPosStar>("posstar"),   Recibo<TKvEscZJiang>("zjiang"),
        Recibo<TKvEscGPrinter>("gprinter"), Recibo<TKvEscDatecs>("datecs"),
        Recibo<TKvEscBematech>("bematech"), Recibo<TKvEscElgin>("elgin"),
        Recibo<TKvEscDaruma>("daruma"),     Recibo<TKvEscEpsonP2>("epsonp2"),
    };
    for (const ModeloRecibo& m : modelos) {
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
        ASSERT_TRUE(LerGoldenModelo(LerArquivoDeTeste(arquivo), golden)) << m.golden;
        EXPECT_EQ(bytes, golden) << m.golden << " printed:\n"
                                 << EscreverGoldenModelo(bytes).toStdString();
    }
}

} // namespace
