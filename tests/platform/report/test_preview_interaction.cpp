// The modal preview waits for the user through the interaction service: a scripted service
// drives it (pages, caption, saving the job) and an unanswered preview is an error, never a
// window left waiting.
#include "reporttestutil.h"

#include "platform/report/rpfonts.h"
#include "platform/report/rppdf.h"
#include "platform/report/rppreview.h"
#include "platform/widgets/scriptedinteraction.h"

#include <gtest/gtest.h>

namespace {

// Builds a report that prints a "Folha n/m" page number on each page and holds a
// ScriptedInteraction, which answers the preview dialog in place of a user and keeps a record of
// what it was asked.
class PreviewInteraction : public ::testing::Test {
protected:
    void SetUp() override {
        registerReportFonts();
        ASSERT_TRUE(dir.isValid());
        r.title = QStringLiteral("Pedido 7");
        r.previewCaption = QStringLiteral("DANFe");
        // Records 1 and 2 print and record 3 ends the data; each 600-high detail band ends up on
        // its own page, which gives the two pages the saved PDF is checked for.
        r.setRecordEvent([](int recNo, bool& eof) { eof = recNo > 2; });
        auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 600);
        auto* l = band->add<ReportSystemInfo>(QStringLiteral("p"), QRectF(0, 0, 300, 16));
        // PageOfLast writes the page number and the page count after the text, so page 2 reads
        // "Folha 2/2" as checked at the end of the first test.
        l->info = ReportSystemInfo::Info::PageOfLast;
        l->text = QStringLiteral("Folha ");
    }
    QTemporaryDir dir;
    Report r; // two pages
    ScriptedInteraction script;
};

} // namespace

TEST_F(PreviewInteraction, ScriptedServiceDrivesThePreview) {
    const QString saved = dir.filePath(QStringLiteral("previa.pdf"));
    ReportPdfFilter filter;
    setDefaultReportFilter(&filter);
    int pages = 0;
    bool maximized = false;
    // Runs while the preview is open: it reads the page count and the maximized state, saves the
    // job through the filter set as default above, and rejects so that previewModal returns.
    script.answerDialog([&](QDialog& d) {
        auto& preview = dynamic_cast<ReportPreview&>(d);
        pages = preview.pageCount();
        maximized = preview.windowState() & Qt::WindowMaximized;
        preview.saveJobTo(saved);
        preview.reject();
    });
    r.previewMaximized = true;
    r.previewModal();
    // The filter is a local of this test, so it is unset before it goes out of scope.
    setDefaultReportFilter(nullptr);
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(maximized);
    ASSERT_EQ(script.records().size(), 1);
    EXPECT_EQ(script.records()[0].kind, InteractionRecord::Kind::Dialog);
    // The record's title is the preview caption, not the report title "Pedido 7", and its text is
    // the dialog's class name.
    EXPECT_EQ(script.records()[0].title, QStringLiteral("DANFe"));
    EXPECT_EQ(script.records()[0].text, QStringLiteral("ReportPreview"));
    EXPECT_EQ(pageText(pdfWords(saved), 2), QStringLiteral("Folha 2/2"));
}

// No answer is scripted here: previewModal throws instead of waiting, and the failed request
// leaves no record.
TEST_F(PreviewInteraction, UnansweredPreviewIsAnError) {
    EXPECT_THROW(r.previewModal(), Exception);
    EXPECT_TRUE(script.records().isEmpty());
}
