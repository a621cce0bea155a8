// A whole order receipt in the tag language, printed on the ESC/POS model in code page 850,
// compared byte for byte with a golden file checked by hand. The golden file holds one printed
// line a row: quoted runs of plain ASCII, every other byte in hexadecimal, and after "#" a
// note on what the bytes are.
#include "posprinter/models/kvescpos.h"

#include "test_golden.h"
#include "test_kvposprinter_harness.h"
#include "test_qtprint.h"

#include <gtest/gtest.h>

namespace {

TEST(ReciboEscPos, OrderReceiptMatchesTheGoldenFile) {
    const QByteArray texto = LerArquivoDeTeste(QStringLiteral("test_recibo_pedido.txt"));
    ASSERT_FALSE(texto.isEmpty());
    QByteArray golden;
    ASSERT_TRUE(
        LerGolden(LerArquivoDeTeste(QStringLiteral("test_recibo_pedido_escpos.golden")), golden))
        << "unreadable golden file";

    ImpressoraDeTeste impressora;
    impressora.UsarModelo<TKvEscPosEpson>();
    impressora.PaginaDeCodigo = pc850;
    impressora.CortaPapel = true;
    const QByteArray bytes = impressora.Imprimir(QString::fromUtf8(texto));
    EXPECT_EQ(bytes, golden) << "printed:\n" << EscreverGolden(bytes).toStdString();

    // The font state the receipt leaves: bold still on from the signature line.
    EXPECT_EQ(impressora.FonteStatus, (TKvPosFonte{ftNormal, ftNegrito}));
    EXPECT_EQ(impressora.Alinhamento, alCentro);
    EXPECT_TRUE(impressora.Inicializada);
}

TEST(ReciboEscPos, GoldenFormatReadsBack) {
    const QByteArray bytes = Hex("1B 40 0A") + "abc \"#x\"" + Hex("C6 0A 00");
    QByteArray lido;
    EXPECT_TRUE(LerGolden(EscreverGolden(bytes), lido));
    EXPECT_EQ(lido, bytes);
    EXPECT_FALSE(LerGolden("\"open", lido));
    EXPECT_FALSE(LerGolden("1G", lido));
}

} // namespace
