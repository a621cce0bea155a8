// The modal preview runs through the program's dialog runner when one is set: a runner drives
// it (pages, caption, saving the job) in place of a user, and without one the preview is the
// dialog's own exec.
#include "reporttestutil.h"

#include "platform/report/rpfonts.h"
#include "platform/report/rppdf.h"
#include "platform/report/rppreview.h"
#include "posprinter/util/kvexception.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace {

// Uses the same two-page report as the interaction tests, but the preview goes through the dialog
// runner set with setReportDialogRunner.
class PreviewRunner : public ::testing::Test {
protected:
    void SetUp() override {
        registerReportFonts();
        ASSERT_TRUE(dir.isValid());
        r.title = QStringLiteral("Pedido 7");
        r.previewCaption = QStringLiteral("DANFe");
        r.setRecordEvent([](int recNo, bool& eof) { eof = recNo > 2; });
        auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 600);
        auto* l = band->add<ReportSystemInfo>(QStringLiteral("p"), QRectF(0, 0, 300, 16));
        l->info = ReportSystemInfo::Info::PageOfLast;
        l->text = QStringLiteral("Folha ");
    }
    // Clears the runner after each test, so a runner that captured a test's locals cannot be
    // called once they are gone.
    void TearDown() override { setReportDialogRunner({}); }
    QTemporaryDir dir;
    Report r; // two pages
};

} // namespace

TEST_F(PreviewRunner, RunnerDrivesThePreview) {
    const QString saved = dir.filePath(QStringLiteral("previa.pdf"));
    ReportPdfFilter filter;
    setDefaultReportFilter(&filter);
    QStringList seen;
    // The runner is called in place of the dialog's exec, and its int is the dialog's result;
    // returning Rejected closes the preview as the user's Close would.
    setReportDialogRunner([&](QDialog& d) {
        auto& preview = dynamic_cast<ReportPreview&>(d);
        // Joins caption, page count and maximized flag, e.g. "DANFe 2 1": the window title comes
        // from previewCaption, and previewMaximized gives the 1.
        seen << QStringLiteral("%1 %2 %3")
                    .arg(preview.windowTitle())
                    .arg(preview.pageCount())
                    .arg(bool(preview.windowState() & Qt::WindowMaximized));
        EXPECT_FALSE(preview.isVisible()); // the runner decides how it is shown
        preview.saveJobTo(saved);
        return int(QDialog::Rejected);
    });
    r.previewMaximized = true;
    r.previewModal();
    // The filter is a local of this test, so it is unset before the test ends.
    setDefaultReportFilter(nullptr);
    EXPECT_EQ(seen, QStringList{QStringLiteral("DANFe 2 1")});
    EXPECT_EQ(pageText(pdfWords(saved), 2), QStringLiteral("Folha 2/2"));
}

TEST_F(PreviewRunner, RunnerFailureReachesTheCaller) {
    // An exception thrown by the runner passes out of previewModal to its caller.
    setReportDialogRunner([](QDialog&) -> int { throw Exception(QStringLiteral("sem resposta")); });
    EXPECT_THROW(r.previewModal(), Exception);
}

// Setting a runner and then clearing it with an empty function shows that clearing brings back the
// dialog's own exec.
TEST_F(PreviewRunner, WithoutRunnerThePreviewRunsItself) {
    setReportDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    setReportDialogRunner({});
    bool modal = false;
    // A zero-delay timer fires inside the modal loop started by previewModal; it checks that the
    // active modal widget is the preview and closes it, which lets previewModal return.
    QTimer::singleShot(0, [&modal] {
        QWidget* janela = QApplication::activeModalWidget();
        modal = qobject_cast<ReportPreview*>(janela) != nullptr;
        if (janela)
            janela->close();
    });
    r.previewModal();
    EXPECT_TRUE(modal);
}
