// A whole order receipt in the tag language, printed on the ESC/POS model in code page 850,
// compared byte for byte with a golden file checked by hand. The golden file holds one printed
// line a row: quoted runs of plain ASCII, every other byte in hexadecimal, and after "#" a
// note on what the bytes are.
#include "posprinter/kvescpos.h"

#include "test_kvposprinter_harness.h"
#include "test_qtprint.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Beside this source file (the build compiles it by its full path).
QString Fixture(const char* nome) {
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + u'/' + QLatin1String(nome);
}

QByteArray LerArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The bytes of the golden text: quoted ASCII runs and two-digit hexadecimal bytes; a "#"
// outside quotes starts a note that runs to the end of the row.
QByteArray LerGolden(const QByteArray& golden, bool& ok) {
    QByteArray bytes;
    ok = true;
    for (const QByteArray& linha : golden.split('\n')) {
        qsizetype i = 0;
        while (i < linha.size()) {
            const char c = linha[i];
            if (c == '#')
                break;
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '"') {
                const qsizetype fim = linha.indexOf('"', i + 1);
                if (fim < 0) {
                    ok = false;
                    return {};
                }
                bytes += linha.mid(i + 1, fim - i - 1);
                i = fim + 1;
            } else {
                bool hexa = false;
                const int b = linha.mid(i, 2).toInt(&hexa, 16);
                if (!hexa || i + 1 >= linha.size()) {
                    ok = false;
                    return {};
                }
                bytes += char(b);
                i += 2;
            }
        }
    }
    return bytes;
}

// The bytes written the golden way, one printed line a row, for a failure message.
QByteArray EscreverGolden(const QByteArray& bytes) {
    QByteArray r;
    bool aspas = false;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        const bool texto = u >= 0x20 && u < 0x7F && c != '"' && c != '#';
        if (texto != aspas) {
            r += aspas ? "\" " : "\"";
            aspas = texto;
        }
        if (texto)
            r += c;
        else
            r += QByteArray::number(u, 16).rightJustified(2, '0').toUpper() +
                 (u == 0x0A ? "\n" : " ");
    }
    if (aspas)
        r += '"';
    return r;
}

TEST(ReciboEscPos, OrderReceiptMatchesTheGoldenFile) {
    const QByteArray texto = LerArquivo(Fixture("test_recibo_pedido.txt"));
    ASSERT_FALSE(texto.isEmpty());
    bool ok = false;
    const QByteArray golden =
        LerGolden(LerArquivo(Fixture("test_recibo_pedido_escpos.golden")), ok);
    ASSERT_TRUE(ok) << "unreadable golden file";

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
    bool ok = false;
    EXPECT_EQ(LerGolden(EscreverGolden(bytes), ok), bytes);
    EXPECT_TRUE(ok);
    LerGolden("\"open", ok);
    EXPECT_FALSE(ok);
    LerGolden("1G", ok);
    EXPECT_FALSE(ok);
}

} // namespace
