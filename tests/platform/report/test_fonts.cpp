// The program's fonts: the Windows names resolve to the compiled-in stand-ins, whose advance
// widths are those of the fonts they replace, and PDFs embed them.
#include "reporttestutil.h"

#include "platform/report/rpfonts.h"
#include "platform/report/rpmetrics.h"

#include <gtest/gtest.h>

#include <QFontInfo>

TEST(Fonts, WindowsNamesResolveToTheCompiledInFonts) {
    registerReportFonts();
    registerReportFonts(); // a second call does nothing
    const struct {
        const char* requested;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"arial narrow", "Liberation Sans Narrow"},
                 {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"},
                 {"Tahoma", "Tahoma"}};
    for (const auto& c : cases) {
        EXPECT_EQ(reportFontFamily(QString::fromLatin1(c.requested)),
                  QString::fromLatin1(c.family));
        ReportFont font;
        font.name = QString::fromLatin1(c.requested);
        for (bool bold : {false, true}) {
            font.bold = bold;
            const QFontInfo info(ReportMetrics::toQFont(font));
            EXPECT_EQ(info.family(), QString::fromLatin1(c.family)) << c.requested;
            EXPECT_EQ(info.bold(), bold) << c.requested;
        }
        // Plain Qt code asking for the Windows name gets the stand-in too.
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.requested))).family(),
                  QString::fromLatin1(c.family));
    }
    EXPECT_EQ(reportFontFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

TEST(Fonts, AdvanceWidthsAreThoseOfTheReplacedFonts) {
    registerReportFonts();
    // 72 points is a 96-pixel em; advances in font units of a 2048-unit em, as published for
    // the Windows fonts.
    const struct {
        const char* family;
        bool bold;
        QChar ch;
        int units;
    } cases[] = {
        {"Arial", false, QLatin1Char('a'), 1139},
        {"Arial", false, QLatin1Char(' '), 569},
        {"Arial", false, QLatin1Char('W'), 1933},
        {"Arial", false, QLatin1Char('i'), 455},
        {"Arial", true, QLatin1Char('a'), 1139},
        {"Arial", true, QLatin1Char('W'), 1933},
        {"Times New Roman", false, QLatin1Char('a'), 909},
        {"Times New Roman", false, QLatin1Char(' '), 512},
        {"Courier New", false, QLatin1Char('i'), 1229},
        {"Courier New", true, QLatin1Char('W'), 1229},
    };
    for (const auto& c : cases) {
        ReportFont font;
        font.name = QString::fromLatin1(c.family);
        font.size = 72;
        font.bold = c.bold;
        const double width = ReportMetrics::textWidth(font, QString(100, c.ch));
        EXPECT_NEAR(width, 100.0 * c.units / 2048 * 96, 0.5) << c.family << ' ' << c.ch.toLatin1();
    }
    // Arial Narrow is Arial at 82 % of its width.
    ReportFont arial, narrow;
    narrow.name = QStringLiteral("Arial Narrow");
    const QString text = QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO 0123456789");
    EXPECT_NEAR(ReportMetrics::textWidth(narrow, text) / ReportMetrics::textWidth(arial, text),
                0.82, 0.01);
}

TEST(Fonts, PdfEmbedsTheStandInFonts) {
    registerReportFonts();
    QTemporaryDir dir;
    Report r;
    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 100);
    const QStringList names{"Arial", "Arial Narrow", "Times New Roman", "Courier New", "Tahoma"};
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* l = band->add<ReportLabel>(names[i], QRectF(0, i * 18, 300, 16));
        l->text = QStringLiteral("Ação ") + names[i];
        l->font.name = names[i];
    }
    const QString pdf = writeReportPdf(r, dir, QStringLiteral("fonts"));
    const QString fonts = QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {pdf}));
    for (const char* embedded :
         {"LiberationSans ", "LiberationSansNarrow", "LiberationSerif", "LiberationMono", "Tahoma"})
        EXPECT_TRUE(fonts.contains(QString::fromLatin1(embedded))) << embedded;
    EXPECT_TRUE(
        pageText(pdfWords(pdf), 1).startsWith(QStringLiteral("Ação Arial Ação Arial Narrow")));
}

TEST(Fonts, WidthsKeptOncePerFont) {
    // Widths are kept once measured, per font: a font that differs in one property only
    // measures with its own metrics, whichever was measured first.
    registerReportFonts();
    const QString text = QStringLiteral("DANFE Nº 000.001.234 SÉRIE 1");
    ReportFont base;
    const double largura = ReportMetrics::textWidth(base, text);
    ReportFont dobro = base, negrito = base, times = base, estreita = base;
    dobro.size = base.size * 2;
    negrito.bold = true;
    times.name = QStringLiteral("Times New Roman");
    estreita.name = QStringLiteral("Arial Narrow");
    EXPECT_NEAR(ReportMetrics::textWidth(dobro, text), 2 * largura, largura * 0.01);
    for (const ReportFont& outra : {negrito, times, estreita}) {
        EXPECT_NE(ReportMetrics::textWidth(outra, text), largura) << outra.name.toStdString();
        EXPECT_EQ(ReportMetrics::textWidth(base, text), largura);
    }
    EXPECT_LT(ReportMetrics::textWidth(base, text.left(5)), largura);
}
