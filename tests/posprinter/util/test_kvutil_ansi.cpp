// The whole-text ANSI conversions take long runs of plain characters many at a time: they
// must give, at every length and at every place of a character that breaks the run, what
// converting one character at a time gives.
#include "posprinter/util/kvutil_ansi.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// One character at a time, by the page's table.
int ByteDoCaractere(char32_t c) {
    for (int b = 0; b < 256; ++b)
        if (AnsiParaCaractere(static_cast<unsigned char>(b)).unicode() == c)
            return b;
    return -1;
}

QByteArray UmAUmParaAnsi(const QString& texto) {
    QByteArray out;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t c = texto[i].unicode();
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(texto[i], texto[i + 1]);
            ++i;
        }
        int b = ByteDoCaractere(c);
        for (char32_t fit = c; b < 0 && (fit = CaractereAproximado(fit)) != 0;)
            b = ByteDoCaractere(fit);
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

bool UmAUmCabe(const QString& texto) {
    for (const QChar c : texto)
        if (ByteDoCaractere(c.unicode()) < 0)
            return false;
    return true;
}

QString UmAUmParaTexto(const QByteArray& bytes) {
    QString out;
    for (const char b : bytes)
        out.append(AnsiParaCaractere(static_cast<unsigned char>(b)));
    return out;
}

// Characters that break a run of plain ones: on the page at another byte, off the page
// with and without a best fit, the five undefined bytes' controls, a C1 control the page
// lacks, a pair of surrogates, and a lone one.
const QList<QString> kQuebras = {
    QStringLiteral("€"),
    QStringLiteral("“"),
    QStringLiteral("ő"),
    QStringLiteral("Ł"),
    QString(QChar(0x81)),
    QString(QChar(0x80)),
    QString(QChar(0x9A)),
    QStringLiteral("😀"),
    QString(QChar(0xDC00)),
    QString(QChar(0xD800)),
    QStringLiteral("\u00FF\u0100"),
};

} // namespace

TEST(AnsiEmBlocos, EveryLengthAndEveryPlaceOfABreakAgreesWithOneCharacterAtATime) {
    // Plain runs of ASCII and of Latin-1 letters, 0 to 40 long, with a break at every place.
    for (const QString& base : {QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789<>/= "),
                                QStringLiteral("ação éíóú ÇÃÕ çãõ âêô ÁÉÍÓÚ ÿ ©°ª ação ")}) {
        for (int n = 0; n <= 40; ++n) {
            const QString plano = base.left(n);
            EXPECT_EQ(TextoParaAnsi(plano), UmAUmParaAnsi(plano)) << n;
            EXPECT_TRUE(CabeEmAnsi(plano)) << n;
            const QByteArray bytes = TextoParaAnsi(plano);
            EXPECT_EQ(AnsiParaTexto(bytes), plano) << n;
            for (const QString& quebra : kQuebras) {
                for (int p = 0; p <= n; ++p) {
                    const QString texto = plano.left(p) + quebra + plano.mid(p);
                    SCOPED_TRACE(testing::Message() << "length " << n << " break at " << p << " U+"
                                                    << std::hex << int(quebra[0].unicode()));
                    EXPECT_EQ(TextoParaAnsi(texto), UmAUmParaAnsi(texto));
                    EXPECT_EQ(CabeEmAnsi(texto), UmAUmCabe(texto));
                }
            }
        }
    }
}

TEST(AnsiEmBlocos, BytesOfTheWindowsRangeReadBackAtEveryPlace) {
    const QByteArray plano = "0123456789abcdefghijklmnopqrstuvwxyz \xE7\xE3\xF5\xC9\xFF";
    for (int n = 0; n <= plano.size(); ++n)
        for (int p = 0; p <= n; ++p)
            for (const int b : {0x80, 0x81, 0x96, 0x9F, 0xA0}) {
                const QByteArray bytes = plano.left(p) + char(b) + plano.mid(p, n - p);
                EXPECT_EQ(AnsiParaTexto(bytes), UmAUmParaTexto(bytes)) << n << ' ' << p << ' ' << b;
            }
    // Every byte in every place of a block.
    QByteArray todos;
    for (int i = 0; i < 256 * 3; ++i)
        todos.append(static_cast<char>(i * 7 % 256));
    EXPECT_EQ(AnsiParaTexto(todos), UmAUmParaTexto(todos));
    EXPECT_EQ(TextoParaAnsi(AnsiParaTexto(todos)), todos);
}

// A long document converts whole, its one off-page character in the middle included.
TEST(AnsiEmBlocos, LongTextsConvertWhole) {
    const QString longo = QStringLiteral("<det nItem=\"1\"><prod>ação</prod></det>").repeated(5000);
    const QString texto = longo + QStringLiteral("ő€") + longo;
    const QByteArray bytes = TextoParaAnsi(texto);
    ASSERT_EQ(bytes.size(), texto.size());
    EXPECT_EQ(bytes.mid(longo.size(), 2), QByteArray("o\x80"));
    EXPECT_FALSE(CabeEmAnsi(texto));
    EXPECT_TRUE(CabeEmAnsi(longo + QStringLiteral("€") + longo));
    EXPECT_EQ(AnsiParaTexto(bytes), longo + QStringLiteral("o€") + longo);
}
