// Code 128C: the symbols against the standard's rules and a hand-worked check value, and the
// drawn bars read back from a rendered picture by an independent decoder (zbar) and by
// measuring the bar widths.
#include "reporttestutil.h"

#include "platform/report/rpcode128.h"
#include "platform/report/rpfonts.h"
#include "posprinter/util/kvexception.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

// Runs of equal colour along the middle row of a picture, from the first dark pixel to the
// last: dark, light, dark, ...
QList<int> runsAcross(const QImage& image, int row) {
    QList<int> runs;
    bool dark = false;
    int length = 0;
    bool started = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool d = qGray(image.pixel(x, row)) < 128;
        if (!started) {
            if (!d)
                continue;
            started = true;
            dark = true;
            length = 0;
        }
        if (d == dark) {
            ++length;
        } else {
            runs << length;
            dark = d;
            length = 1;
        }
    }
    if (started && dark)
        runs << length;
    return runs;
}

QString zbar(const QString& png) {
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(Code128, SymbolsFollowTheStandardsRules) {
    // Every symbol: three bars and three spaces of 1 to 4 modules, 11 modules, the bars an even
    // number of modules; the stop symbol 13 modules with four bars.
    for (int value = 0; value <= 105; ++value) {
        const QList<int> w = Code128::moduleWidths({value});
        ASSERT_EQ(w.size(), 6) << value;
        EXPECT_EQ(Code128::totalModules(w), 11) << value;
        EXPECT_EQ((w[0] + w[2] + w[4]) % 2, 0) << value;
        for (int m : w)
            EXPECT_TRUE(m >= 1 && m <= 4) << value;
    }
    const QList<int> stop = Code128::moduleWidths({106});
    EXPECT_EQ(stop, (QList<int>{2, 3, 3, 1, 1, 1, 2}));
    // All 107 patterns differ.
    QSet<QString> patterns;
    for (int value = 0; value <= 106; ++value) {
        QString p;
        for (int m : Code128::moduleWidths({value}))
            p += QString::number(m);
        patterns.insert(p);
    }
    EXPECT_EQ(patterns.size(), 107);
}

TEST(Code128, EncodesDigitPairsWithTheCheckValue) {
    // Start C 105; pairs 12 34 56 78; check (105 + 1x12 + 2x34 + 3x56 + 4x78) mod 103 = 47.
    EXPECT_EQ(Code128::encodeC(QStringLiteral("12345678")),
              (QList<int>{105, 12, 34, 56, 78, 47, 106}));
    // An odd count of digits gets a leading zero: 01 23.
    EXPECT_EQ(Code128::encodeC(QStringLiteral("123")),
              (QList<int>{105, 1, 23, (105 + 1 + 46) % 103, 106}));
    EXPECT_THROW(Code128::encodeC(QString()), Exception);
    EXPECT_THROW(Code128::encodeC(QStringLiteral("12a4")), Exception);
}

TEST(Code128, TextWithLettersMixesSubsetsBAndC) {
    // Start B 104, "A" 33, Code C 99, pairs 12 34; check (104 + 33 + 2x99 + 3x12 + 4x34) mod 103.
    EXPECT_EQ(Code128::encode(QStringLiteral("A1234")), (QList<int>{104, 33, 99, 12, 34, 95, 106}));
    // Start C for a leading run of digits, Code B 100 before the letters.
    EXPECT_EQ(Code128::encode(QStringLiteral("1234AB")),
              (QList<int>{105, 12, 34, 100, 33, 34, (105 + 12 + 68 + 300 + 132 + 170) % 103, 106}));
    // An odd run leaves its first digit in subset B; a short run stays in B.
    EXPECT_EQ(Code128::encode(QStringLiteral("X12345")).mid(0, 6),
              (QList<int>{104, 56, 17, 99, 23, 45}));
    EXPECT_EQ(Code128::encode(QStringLiteral("A12B")).mid(0, 5), (QList<int>{104, 33, 17, 18, 34}));
    // Digits alone keep subset C whole; an odd count no longer gains a leading zero.
    EXPECT_EQ(Code128::encode(QStringLiteral("12345678")),
              Code128::encodeC(QStringLiteral("12345678")));
    EXPECT_EQ(Code128::encode(QStringLiteral("123")).mid(0, 4), (QList<int>{104, 17, 18, 19}));
    EXPECT_THROW(Code128::encode(QString()), Exception);
    EXPECT_THROW(Code128::encode(QStringLiteral("a\tb")), Exception);
}

TEST(Code128, DrawnBarsDecodeBackToTheDigits) {
    registerReportFonts();
    QTemporaryDir dir;
    const QStringList cases{
        QStringLiteral("35191112345678000190550010000012341000012345"), // a 44-digit access key
        QStringLiteral("0123456789"), QStringLiteral("99000"),
        QStringLiteral("312607XT9CDVWJ00017255001000001234100001234 8"), // letters and a blank
    };
    // One picture per barcode, so the decoder sees one symbol at a time.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        Report single;
        single.margins = {5, 5, 5, 5};
        single.pageSize = QSizeF(360, 80);
        auto* band = single.addBand(BandType::Detail, QStringLiteral("b"), 60);
        auto* bc = band->add<ReportBarcode>(QStringLiteral("bc"), QRectF(20, 5, 298, 40));
        bc->text = cases[i];
        const QString pdf = writeReportPdf(single, dir, QStringLiteral("bc%1").arg(i));
        const QImage picture = pdfPageImage(pdf, 1, 600);
        const QString png = dir.filePath(QStringLiteral("bc%1.png").arg(i));
        ASSERT_TRUE(picture.save(png));
        EXPECT_EQ(zbar(png), cases[i]);

        // The measured bars and spaces are the symbols' module widths times one module.
        const QList<int> modules = Code128::moduleWidths(Code128::encode(cases[i]));
        const QList<int> runs = runsAcross(picture, picture.height() / 2);
        ASSERT_EQ(runs.size(), modules.size());
        const double module = (298 - 2 * mmToPx(1)) / Code128::totalModules(modules) * 600 / 96;
        for (qsizetype k = 0; k < runs.size(); ++k)
            EXPECT_NEAR(runs[k] / module, modules[k], 0.35) << "element " << k;
    }
}
