// Barcodes and column images against the independent ESC/POS encoder from the npm registry
// (installed as the other encoder tests do): the same symbology and data, the same 24-dot
// bands with the same column counts.
#include "posprinter/kvposprinter.h"
#include "posprinter/models/kvescpos.h"

#include "device_pares.h"
#include "test_encoder_independente.h"
#include "test_imagem_fixtures.h"
#include "test_kvposprinter_harness.h"
#include "test_qtprint.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Independente : public encoder_independente::TesteEncoder {
protected:
    void SetUp() override {
        TesteEncoder::SetUp();
        impressora.UsarModelo<TKvEscPosEpson>();
    }

    QByteArray Encoder(const char* caso) const { return BytesDoCaso(caso, false); }

    ImpressoraDeTeste impressora;
};

// The GS k command from its first byte on, without what follows a function A code's NUL.
QByteArray ComandoGsK(const QByteArray& bytes) {
    const qsizetype k = bytes.indexOf(Hex("1D 6B"));
    return k < 0 ? QByteArray() : bytes.mid(k);
}

TEST_F(Independente, FunctionBBarcodesByteForByte) {
    // Code 93 and Code 128 are function B on both sides: the same command to the last byte.
    // 253 bytes of Code 128 make the largest count one byte holds.
    const struct {
        const char* caso;
        QByteArray texto;
    } cases[] = {
        {"code93", "<code93>ABC-1</code93>"},
        {"code128_maior", "<code128>" + QByteArray(253, '7') + "</code128>"},
    };
    for (const auto& k : cases) {
        QByteArray deles = ComandoGsK(Encoder(k.caso));
        deles.chop(2); // the encoder's line end after the last line
        EXPECT_EQ(ComandoGsK(impressora.Decodificar(k.texto)), deles) << k.caso;
    }
}

TEST_F(Independente, FunctionABarcodesCarryTheSameSymbologyAndData) {
    // The encoder sends these as GS k function A (symbology 0 to 6, code, NUL) where ours
    // send function B (symbology 65 to 71, count, code): the same barcode, so the symbology
    // numbers must correspond and the data agree byte for byte.
    const struct {
        const char* caso;
        const char* tag;
        QByteArray codigo;
    } cases[] = {
        {"ean13", "ean13", "123456789012"}, {"ean8", "ean8", "1234567"},
        {"upca", "upca", "12345678901"},    {"upce", "upce", "123456"},
        {"code39", "code39", "AB-12"},      {"itf", "inter", "1234"},
        {"codabar", "codabar", "A123B"},
    };
    for (const auto& k : cases) {
        const QByteArray tag = QByteArray("<") + k.tag + ">";
        const QByteArray nosso =
            ComandoGsK(impressora.Decodificar(tag + k.codigo + QByteArray("</") + k.tag + ">"));
        const QByteArray deles = ComandoGsK(Encoder(k.caso));
        ASSERT_GE(nosso.size(), 4) << k.caso;
        ASSERT_GE(deles.size(), 4) << k.caso;
        EXPECT_EQ(static_cast<quint8>(nosso[2]), static_cast<quint8>(deles[2]) + 65) << k.caso;
        EXPECT_EQ(static_cast<quint8>(nosso[3]), k.codigo.size()) << k.caso;
        EXPECT_EQ(nosso.mid(4), k.codigo) << k.caso;
        EXPECT_TRUE(deles.mid(3).startsWith(k.codigo + '\0')) << k.caso;
    }
}

// The ESC * 33 bands of a command, each from its ESC * to its LF.
QList<QByteArray> Faixas(const QByteArray& bytes) {
    QList<QByteArray> faixas;
    const QByteArray escAsterisco = Hex("1B 2A 21");
    for (qsizetype i = bytes.indexOf(escAsterisco); i >= 0; i = bytes.indexOf(escAsterisco, i)) {
        const int colunas =
            static_cast<quint8>(bytes[i + 3]) | (static_cast<quint8>(bytes[i + 4]) << 8);
        const qsizetype tamanho = 5 + colunas * 3 + 1;
        faixas.append(bytes.mid(i, tamanho));
        i += tamanho;
    }
    return faixas;
}

QByteArray ZeroUm(const QStringList& linhas) {
    return "<bmp>" + linhas.join(u'\n').toLatin1() + "</bmp>";
}

TEST_F(Independente, ColumnImagesBandForBand) {
    // Without NV graphics (KeyCode2 0) images print in 24-dot bands of ESC * 33. On purpose
    // the line spacing around them differs (ours 16, the encoder's 24), so the bands are
    // compared: the column count in their header (the width in whole bytes) and every column.
    impressora.ConfigLogo.KeyCode2 = 0;
    const QStringList moldura = {"1000000000001", "0100000000010", "0011111111100", "0100000000010",
                                 "1111111111111"};
    QStringList diagonais;
    for (int y = 0; y < 30; ++y) {
        QString linha;
        for (int x = 0; x < 20; ++x)
            linha += ((x + y) % 7 == 0 || x == y) ? u'1' : u'0';
        diagonais << linha;
    }
    QFile bmp(kFixtures + QStringLiteral("mono_13x5.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const struct {
        const char* shows;
        const char* caso;
        QByteArray texto;
        int faixas;
    } cases[] = {
        {"13 x 5 from 0/1 text", "imagem_moldura", ZeroUm(moldura), 1},
        {"13 x 5 from a Base64 BMP", "imagem_moldura",
         "<bmp>" + bmp.readAll().toBase64() + "</bmp>", 1},
        {"20 x 30 in two bands", "imagem_diagonais", ZeroUm(diagonais), 2},
    };
    for (const auto& k : cases) {
        const QList<QByteArray> nossas = Faixas(impressora.Decodificar(k.texto));
        EXPECT_EQ(nossas.size(), k.faixas) << k.shows;
        EXPECT_EQ(nossas, Faixas(Encoder(k.caso))) << k.shows;
    }
}

// The whole component, text to port, in each code page: every character the page holds reaches
// the printer as that page's byte, as the encoder encodes it (the page selected in front: ours
// in the initialisation, after the line spacing).
TEST_F(Independente, CodePagesCarryEveryCharacterOfThePage) {
    const struct {
        const char* caso;
        TKvPosPaginaCodigo pagina;
        const char* texto; // UTF-8
    } cases[] = {
        {"letras_cp852", pc852, "Łódź Ą"},
        {"caixa_cp437", pc437, "┌─┐│"},
        {"caixa_cp850", pc850, "╔═╗░"},
        {"letras_cp860", pc860, "Ação ÕÂ"},
        {"letras_windows1252", pc1252, "Ação € œ"},
    };
    for (const auto& k : cases) {
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        const QString arquivo = pasta.filePath(QStringLiteral("saida.prn"));
        TKvPosPrinter componente;
        componente.SetModelo(ppEscPosEpson);
        componente.SetPorta(arquivo);
        componente.PaginaDeCodigo = k.pagina;
        componente.Ativar();
        componente.Imprimir(QString::fromUtf8(k.texto));
        componente.Desativar();
        QByteArray nosso = device_teste::LerArquivo(arquivo);
        ASSERT_TRUE(nosso.startsWith(Hex("1B 32"))) << k.caso; // the default line spacing
        nosso.remove(0, 2);
        EXPECT_EQ(nosso, BytesDoCaso(k.caso, true)) << k.caso;
    }
}

} // namespace
