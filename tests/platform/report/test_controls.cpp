// Controls on real output: memo wrapping and font shrinking, growing bands, images, label
// alignment, data fields through the formatter.
#include "reporttestutil.h"

#include "platform/report/rpdatasource.h"
#include "platform/report/rpfonts.h"
#include "platform/report/rpmetrics.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// Each test gets fonts registered, a fresh temporary directory and a Report with 10 mm margins;
// left() and top() give where band coordinate 0 lands on the page, in report pixels.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerReportFonts();
        // An ASSERT inside SetUp ends the test before its body runs when no temporary directory
        // could be made.
        ASSERT_TRUE(dir.isValid());
        r.margins = {10, 10, 10, 10};
    }
    double left() const { return mmToPx(10); }
    double top() const { return mmToPx(10); }
    QTemporaryDir dir;
    Report r;
};

// Words grouped into lines (same top within 2 px), in order.
QList<QList<PdfWord>> linesOf(const QList<PdfWord>& words) {
    // Relies on pdftotext listing words line by line: a word starts a new line when its top is
    // more than 2 px from the current line's first word, so tops 100, 101 and 115 give two lines.
    QList<QList<PdfWord>> lines;
    for (const PdfWord& w : words) {
        if (lines.isEmpty() || std::abs(lines.last().first().top - w.top) > 2)
            lines.append(QList<PdfWord>());
        lines.last() << w;
    }
    return lines;
}

QRect boundsOf(const QImage& image, QRgb colour) {
    // A default QRect is empty, and uniting it with each matching pixel grows the box, so no match
    // returns an empty rect. A pixel matches when every channel is within 39 of the colour.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - qRed(colour)) < 40 &&
                std::abs(c.green() - qGreen(colour)) < 40 &&
                std::abs(c.blue() - qBlue(colour)) < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

TEST_F(ControlsTest, MemoWrapsAtBlanksAndFillsEachLine) {
    const QString text = QStringLiteral(
        "Recebemos as mercadorias constantes neste pedido e declaramos que conferimos "
        "quantidades e valores; Supercalifragilisticexpialidocious termina aqui.\nNova linha.");
    // A 120 px memo at 9 points forces many lines, a word longer than the whole width, and a
    // forced break at the newline.
    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 300);
    auto* memo = band->add<ReportMemo>(QStringLiteral("m"), QRectF(0, 0, 120, 300));
    memo->font.size = 9;
    memo->text = text;
    const QList<PdfWord> words = pdfWords(writeReportPdf(r, dir, QStringLiteral("memo")));
    const QList<QList<PdfWord>> lines = linesOf(words);
    ASSERT_GT(lines.size(), 5);
    // The blank's width in the memo's font is what the wrapper would put between a line's last
    // word and the next one.
    const double space = ReportMetrics::textWidth(memo->font, QStringLiteral(" "));
    QStringList all;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PdfWord& last = lines[i].last();
        EXPECT_LE(last.left + last.width, left() + 120 + 0.5) << i;
        EXPECT_GE(lines[i].first().left, left() - 0.5);
        for (const PdfWord& w : lines[i])
            all << w.text;
        // Greedy: the next line's first word would not have fitted on this one (the long word
        // cut in pieces and the forced line break aside).
        if (i + 1 < lines.size() && !last.text.endsWith(QLatin1Char('.')) &&
            lines[i + 1].first().width < 120) {
            // Example: a last word ending at left() + 92, a 2.5 px blank and a 30 px next word
            // give left() + 124.5, past the right edge, so breaking before that word was right.
            const double wouldEnd = last.left + last.width + space + lines[i + 1].first().width;
            EXPECT_GT(wouldEnd, left() + 120 - 0.5) << i;
        }
        if (i > 0) {
            // Line tops step by exactly one line height of the memo font, within half a pixel.
            EXPECT_NEAR(lines[i].first().top - lines[i - 1].first().top,
                        ReportMetrics::lineHeight(memo->font), 0.5);
        }
    }
    // Nothing lost: the words come back in order (the long word in pieces).
    QString joined = all.join(QLatin1Char(' '));
    EXPECT_TRUE(joined.startsWith(QStringLiteral("Recebemos as mercadorias")));
    EXPECT_TRUE(joined.endsWith(QStringLiteral("termina aqui. Nova linha.")));
    // The pieces of the cut word come back as separate words joined by blanks; removing every
    // blank rejoins them.
    EXPECT_TRUE(QString(joined)
                    .remove(QLatin1Char(' '))
                    .contains(QStringLiteral("Supercalifragilisticexpialidocious")));
}

TEST_F(ControlsTest, FixedMemoPrintsWholeLinesOnlyAndAutoSizeGrowsTheBand) {
    // The first band stays 40 px high, and its 35 px memo prints whole 15 px lines only: two take
    // 30 px, so L3 and L4 are dropped rather than cut.
    auto* fixed = r.addBand(BandType::Detail, QStringLiteral("fixo"), 40);
    auto* small = fixed->add<ReportMemo>(QStringLiteral("m"), QRectF(0, 0, 400, 35));
    small->font.size = 10;
    small->text = QStringLiteral("L1\nL2\nL3\nL4");
    auto* growing = r.addBand(BandType::Detail, QStringLiteral("cresce"), 12);
    auto* memo = growing->add<ReportMemo>(QStringLiteral("g"), QRectF(100, 0, 300, 12));
    // autoSize lets the 12 px memo grow to hold its five lines, and the band grows with it.
    memo->autoSize = true;
    memo->font.size = 8;
    memo->text = QStringLiteral("a\nb\nc\nd\ne");
    auto* rule = growing->add<ReportDraw>(QStringLiteral("v"), QRectF(50, 0, 1, 12));
    rule->shape = ReportDraw::Shape::VerticalLine;
    // Stretch makes the vertical rule follow the band's new height; Bottom keeps the closing line
    // at its distance from the band's bottom.
    rule->anchor = ReportAnchor::Stretch;
    auto* closing = growing->add<ReportDraw>(QStringLiteral("h"), QRectF(0, 11, 400, 1));
    closing->shape = ReportDraw::Shape::HorizontalLine;
    closing->anchor = ReportAnchor::Bottom;
    auto* next = r.addBand(BandType::Detail, QStringLiteral("seguinte"), 20);
    next->add<ReportLabel>(QStringLiteral("n"), QRectF(0, 0, 100, 16))->text =
        QStringLiteral("Depois");
    const QString pdf = writeReportPdf(r, dir, QStringLiteral("grow"));
    const QList<PdfWord> words = pdfWords(pdf);
    // 10-point lines are 15 px high (Liberation Sans): two whole lines fit in 35.
    EXPECT_EQ(pageText(words, 1).left(8), QStringLiteral("L1 L2 a "));
    EXPECT_EQ(findWord(words, QStringLiteral("L3")), nullptr);
    const double grown = 5 * ReportMetrics::lineHeight(memo->font);
    // Depois starts below the 40 px fixed band and the grown band, whose height is that of the
    // five memo lines.
    EXPECT_NEAR(findWord(words, QStringLiteral("Depois"))->top - top(), 40 + grown, 1.5);
    // The rule stretched to the grown band, the closing line moved to its bottom.
    const PreparedPage& page = r.pages().first();
    // These checks read the prepared page items rather than the PDF, so they see the exact
    // rectangles.
    const auto line = [&](int index) { return page.items[index].rect; };
    int vertical = -1, horizontal = -1;
    for (int i = 0; i < page.items.size(); ++i)
        if (page.items[i].kind == PageItem::Kind::Line)
            (page.items[i].rect.left() == page.items[i].rect.right() ? vertical : horizontal) = i;
    ASSERT_GE(vertical, 0);
    ASSERT_GE(horizontal, 0);
    EXPECT_NEAR(line(vertical).bottom() - line(vertical).top(), grown, 0.01);
    // The closing line's box, top 11 and 1 px high, has its middle at 12 - 0.5; after growing,
    // that middle sits 0.5 px above the new bottom at top() + 40 + grown.
    EXPECT_NEAR(line(horizontal).top(), top() + 40 + grown - 0.5, 0.01);
}

TEST_F(ControlsTest, ShrinkFontToFitStopsAtTheFirstSizeThatFitsOrAtTheMinimum) {
    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 60);
    auto* memo = band->add<ReportMemo>(QStringLiteral("m"), QRectF(0, 0, 200, 30));
    memo->font.size = 14;
    memo->text = QStringLiteral("CONSULTA DE AUTENTICIDADE NO PORTAL");
    // shrinkFontToFit sets font.size at once, before the report is prepared, so the chosen size
    // can be read on the next line.
    memo->shrinkFontToFit(5);
    const double size = memo->font.size;
    EXPECT_LT(size, 14);
    auto* stuck = band->add<ReportMemo>(QStringLiteral("n"), QRectF(0, 30, 60, 30));
    stuck->font.size = 9;
    stuck->text = QStringLiteral("UM TEXTO LONGO DEMAIS PARA SESSENTA");
    // This text can't fit 60 px even at 7 points, so the size stops at the given minimum.
    stuck->shrinkFontToFit(7);
    EXPECT_EQ(stuck->font.size, 7);

    const QList<PdfWord> words = pdfWords(writeReportPdf(r, dir, QStringLiteral("shrink")));
    const QList<QList<PdfWord>> lines = linesOf(words);
    ASSERT_GE(lines.size(), 1);
    const double width = lines[0].last().left + lines[0].last().width - lines[0].first().left;
    EXPECT_LE(width, 200.5);                         // fits at this size
    // Width is taken as proportional to size: at 11 points and 190 px, one point more gives about
    // 207 px, over the 200 px box.
    EXPECT_GT(width * (size + 1) / size, 200 - 0.5); // one point more would not
    // The memo's text is five words, and all of them must be on the first line.
    EXPECT_EQ(lines[0].size(), 5);                   // on one line
}

TEST_F(ControlsTest, ImagesScaleKeepingProportionsStretchOrShowTheirOwnPart) {
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QImage blue(300, 300, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    QImage green(40, 20, QImage::Format_RGB32);
    green.fill(QColor(0, 160, 0));
    // With no margins and a picture rendered at 96 dpi, band coordinates equal picture pixels.
    r.margins = {0, 0, 0, 0};
    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 400);
    auto* scaled = band->add<ReportImage>(QStringLiteral("s"), QRectF(100, 100, 100, 100));
    scaled->picture = red;
    // The 200 by 100 picture scaled into 100 by 100 keeps its 2:1 ratio at 100 by 50, and centring
    // puts its top at 100 + (100 - 50) / 2 = 125.
    scaled->scaled = true;
    scaled->center = true;
    auto* clipped = band->add<ReportImage>(QStringLiteral("c"), QRectF(300, 100, 50, 60));
    clipped->picture = blue; // own size, only the box's part shows
    auto* stretched = band->add<ReportImage>(QStringLiteral("t"), QRectF(100, 250, 120, 90));
    stretched->picture = green;
    // stretch ignores the ratio: 40 by 20 becomes 120 by 90, three times as wide and 4.5 times as
    // tall.
    stretched->stretch = true;

    const QImage page = pdfPageImage(writeReportPdf(r, dir, QStringLiteral("img")), 1, 96);
    const QRect redBox = boundsOf(page, qRgb(255, 0, 0));
    EXPECT_NEAR(redBox.left(), 100, 1);
    EXPECT_NEAR(redBox.top(), 125, 1); // 100 x 50, centred vertically
    EXPECT_NEAR(redBox.width(), 100, 1);
    EXPECT_NEAR(redBox.height(), 50, 1);
    const QRect blueBox = boundsOf(page, qRgb(0, 0, 255));
    EXPECT_NEAR(blueBox.width(), 50, 1);
    EXPECT_NEAR(blueBox.height(), 60, 1);
    const QRect greenBox = boundsOf(page, qRgb(0, 160, 0));
    EXPECT_NEAR(greenBox.left(), 100, 1);
    EXPECT_NEAR(greenBox.width(), 120, 1);
    EXPECT_NEAR(greenBox.height(), 90, 1);
}

TEST_F(ControlsTest, LabelsAlignInTheirBoxAndAutoSizeKeepsTheirAnchorEdge) {
    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 60);
    auto* right = band->add<ReportLabel>(QStringLiteral("r"), QRectF(100, 0, 200, 16));
    right->text = QStringLiteral("Direita");
    right->alignment = Qt::AlignRight | Qt::AlignTop;
    auto* centre = band->add<ReportLabel>(QStringLiteral("c"), QRectF(100, 20, 200, 16));
    centre->text = QStringLiteral("Centro");
    centre->alignment = Qt::AlignHCenter | Qt::AlignTop;
    auto* grown = band->add<ReportLabel>(QStringLiteral("a"), QRectF(100, 40, 10, 16));
    grown->text = QStringLiteral("Autoajuste");
    grown->autoSize = true;
    // With autoSize and right alignment, the 10 px box is expected to widen to the left, keeping
    // its right edge at 100 + 10 = 110.
    grown->alignment = Qt::AlignRight | Qt::AlignTop;
    const QList<PdfWord> words = pdfWords(writeReportPdf(r, dir, QStringLiteral("align")));
    const PdfWord* d = findWord(words, QStringLiteral("Direita"));
    // The text's right edge is expected at 100 + 200 = 300 past the left margin, and Centro's
    // middle at 100 + 100 = 200.
    EXPECT_NEAR(d->left + d->width, left() + 300, 0.6);
    const PdfWord* c = findWord(words, QStringLiteral("Centro"));
    EXPECT_NEAR(c->left + c->width / 2, left() + 200, 0.6);
    const PdfWord* a = findWord(words, QStringLiteral("Autoajuste"));
    EXPECT_NEAR(a->left + a->width, left() + 110, 0.6); // right edge kept
    // autoSize writes the new width back into the control's own rect, which after preparing
    // matches the printed word.
    EXPECT_NEAR(grown->rect.width(), a->width, 0.6);
}

TEST_F(ControlsTest, DataFieldsGoThroughTheFormatterHook) {
    // One row with two fields; the label below names VALOR in lower case, and the test expects the
    // field to be found anyway.
    MemoryDataSource source({QStringLiteral("VALOR"), QStringLiteral("DATA")});
    source.append({1234567.891, QDate(2024, 3, 5)});
    ReportSection* body = r.addSubDetail(QStringLiteral("s"));
    body->setDataSource(&source);
    auto* band = body->addBand(BandType::Detail, QStringLiteral("b"), 20);
    auto* value = band->add<ReportLabel>(QStringLiteral("v"), QRectF(0, 0, 150, 16));
    value->dataSource = &source;
    value->dataField = QStringLiteral("valor");
    value->displayFormat = QStringLiteral("##,##0.00");
    // The date label has no displayFormat, so its value is formatted by type alone.
    auto* date = band->add<ReportLabel>(QStringLiteral("d"), QRectF(200, 0, 150, 16));
    date->dataSource = &source;
    date->dataField = QStringLiteral("DATA");
    // The default format groups thousands with dots and uses a decimal comma, so 1234567.891
    // becomes 1.234.567,89, and dates print as day/month/year.
    EXPECT_EQ(pageText(pdfWords(writeReportPdf(r, dir, QStringLiteral("fmt1"))), 1),
              QStringLiteral("1.234.567,89 05/03/2024"));

    // The hook gets the raw value and the label's displayFormat, empty for the date, and prints
    // its result as is; the same report is prepared and written a second time.
    setReportFormatter([](const QVariant& v, const QString& f) {
        return QStringLiteral("<%1|%2>").arg(v.toString(), f);
    });
    const QString text = pageText(pdfWords(writeReportPdf(r, dir, QStringLiteral("fmt2"))), 1);
    // The hook is global, so it is cleared before the check and can't affect later tests.
    setReportFormatter(nullptr);
    EXPECT_EQ(text, QStringLiteral("<1234567.891|##,##0.00> <2024-03-05|>"));
}

TEST(DefaultFormat, NumbersDatesAndTexts) {
    struct Case {
        const char* name;
        QVariant value;
        QString format;
        QString expected;
    };
    // 1.005 and 2.675 are held as doubles slightly below those decimals, so the expected 1,01 and
    // 2,68 need rounding of the decimal value; -0.004 rounds to zero and loses its sign, and a
    // null value prints empty whatever the format.
    const Case cases[] = {
        {"grouped two decimals", 1234.5, "##,##0.00", "1.234,50"},
        {"zero with three decimals", 0.0, "##,##0.000", "0,000"},
        {"rounds the decimal value half up", 1.005, "0.00", "1,01"},
        {"rounds 2.675 up", 2.675, "0.00", "2,68"},
        {"negative rounding to zero has no sign", -0.004, "0.00", "0,00"},
        {"negative grouped", -9876543.21, "##,##0.00", "-9.876.543,21"},
        {"integer count", qlonglong(1234567), "##,##0", "1.234.567"},
        {"no grouping without comma", 1234.5, "0.0", "1234,5"},
        {"leading comma groups", 1234.5, ",0.00", "1.234,50"},
        {"plain double", 1.5, "", "1,5"},
        {"plain integer", 42, "", "42"},
        {"date", QDate(2024, 3, 5), "", "05/03/2024"},
        {"date-time", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "", "05/03/2024 14:07:09"},
        {"midnight prints as a date", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "", "05/03/2024"},
        {"text", QStringLiteral("Loja"), "", "Loja"},
        {"null", QVariant(), "##,##0.00", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultReportFormat(c.value, c.format), c.expected) << c.name;
}

TEST_F(ControlsTest, ScaleByRescalesBandsControlsAndFonts) {
    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 40);
    auto* l = band->add<ReportLabel>(QStringLiteral("l"), QRectF(80, 16, 200, 16));
    l->text = QStringLiteral("Escala");
    auto* next = r.addBand(BandType::Detail, QStringLiteral("n"), 20);
    next->add<ReportLabel>(QStringLiteral("m"), QRectF(0, 0, 100, 16))->text =
        QStringLiteral("Abaixo");
    const double width = ReportMetrics::textWidth(l->font, l->text);
    // The factor 1.25 moves the label's left from 80 to 100 and its top from 16 to 20, grows the
    // first band from 40 to 50, and scales the text width, measured beforehand, by the same
    // amount.
    r.scaleBy(120.0 / 96.0);
    EXPECT_EQ(l->font.size, 12.5);
    const QList<PdfWord> words = pdfWords(writeReportPdf(r, dir, QStringLiteral("scale")));
    const PdfWord* w = findWord(words, QStringLiteral("Escala"));
    EXPECT_NEAR(w->left, left() + 100, 0.6);
    EXPECT_NEAR(w->width, width * 1.25, 0.6);
    // Abaixo starts at the first band's new bottom, 50, and Escala starts 20 below that band's
    // top, so they are 30 apart.
    EXPECT_NEAR(findWord(words, QStringLiteral("Abaixo"))->top -
                    findWord(words, QStringLiteral("Escala"))->top,
                50 - 20, 1.5);
}

// A label that fits its text into its box prints nothing outside it: the same text at its own
// size when it fits, smaller, wrapped where the box is tall enough, and at last cut after a
// whole word with an ellipsis. Read back from the PDF.
TEST_F(ControlsTest, FittedLabelsKeepTheirTextInsideTheBox) {
    const QString longo =
        QStringLiteral("RODOVIA GOVERNADOR MARIO COVAS KM 282 POSTO DE COMBUSTIVEIS");
    const struct {
        const char* nome;
        QString texto;
        QRectF caixa;
        int linhas;
        bool menor;
        bool reticencias;
    } casos[] = {
        {"fits as it is", QStringLiteral("RUA DAS FLORES"), QRectF(0, 0, 200, 14), 1, false, false},
        {"smaller on one line", longo, QRectF(0, 0, 300, 14), 1, true, false},
        {"wrapped in a tall box", longo, QRectF(0, 0, 200, 30), 2, true, false},
        {"cut after a word", longo, QRectF(0, 0, 150, 10), 1, true, true},
    };
    // normal comes from the first case, printed at its own size, so that case must stay first; a
    // later word more than 0.5 px shorter counts as a smaller font.
    double normal = 0; // a word's height at the label's own size (the first case)
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Report report;
        report.margins = {10, 10, 10, 10};
        auto* band = report.addBand(BandType::Detail, QStringLiteral("b"), 60);
        auto* label = band->add<ReportLabel>(QStringLiteral("l"), c.caixa);
        label->font.size = 10;
        label->fitText = true;
        label->minimumFontSize = 5;
        label->text = c.texto;
        const QList<PdfWord> words =
            pdfWords(writeReportPdf(report, dir, QString::fromLatin1(c.nome).replace(u' ', u'_')));
        const QList<QList<PdfWord>> lines = linesOf(words);
        EXPECT_EQ(lines.size(), c.linhas);
        QStringList textos;
        for (const PdfWord& w : words) {
            textos << w.text;
            EXPECT_GE(w.left, left() + c.caixa.left() - 0.5) << w.text.toStdString();
            EXPECT_LE(w.left + w.width, left() + c.caixa.right() + 0.5) << w.text.toStdString();
            if (normal == 0)
                normal = w.height;
            EXPECT_EQ(w.height < normal - 0.5, c.menor) << w.text.toStdString();
        }
        const QString impresso = textos.join(u' ');
        // The ellipsis must end the last printed word, and what was printed before it, followed by
        // a blank, must begin the original text, so the cut falls after a whole word, as with
        // RODOVIA GOVERNADOR and then a blank.
        if (c.reticencias) {
            ASSERT_TRUE(impresso.endsWith(QChar(0x2026))) << impresso.toStdString();
            EXPECT_TRUE(c.texto.startsWith(impresso.chopped(1) + u' ')) << impresso.toStdString();
        } else {
            EXPECT_EQ(impresso, c.texto);
        }
    }
}
