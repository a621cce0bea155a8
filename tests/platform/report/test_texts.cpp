// The words of the engine's own windows: Brazilian Portuguese by default, and the program's own
// when it gives them.
#include "platform/report/rpfonts.h"
#include "platform/report/rppreview.h"
#include "platform/report/rpreport.h"
#include "platform/report/rpsystem.h"
#include "platform/report/rptexts.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Collects the buttons' texts in the order given, so a check also covers their order.
QStringList texts(const QList<QAbstractButton*>& buttons) {
    QStringList result;
    for (const QAbstractButton* b : buttons)
        result.append(b->text());
    return result;
}

// Collects the buttons' tool tips in the order given.
QStringList toolTips(const QList<QPushButton*>& buttons) {
    QStringList result;
    for (const QPushButton* b : buttons)
        result.append(b->toolTip());
    return result;
}

// The captions of a dialog's form rows, in order.
QStringList formLabels(const QWidget& dialog) {
    QStringList result;
    const auto* form = dialog.findChild<QFormLayout*>();
    // With no form layout the list stays empty; rows whose label is not a QLabel add nothing.
    for (int row = 0; form && row < form->rowCount(); ++row) {
        if (auto* label =
                qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget()))
            result.append(label->text());
    }
    return result;
}

// Records 1 to 3 each fill a 600-high detail band, so prepare lays out three pages; the preview
// tests use them for texts such as "Página 1 de 3".
QList<PreparedPage> threePages() {
    registerReportFonts();
    Report report;
    report.setRecordEvent([](int recNo, bool& eof) { eof = recNo > 3; });
    report.addBand(BandType::Detail, QStringLiteral("b"), 600);
    report.prepare();
    return report.pages();
}

class ReportTextsTest : public ::testing::Test {
protected:
    // Puts the default words back after each test, so words set by one test do not reach windows
    // made in the next.
    void TearDown() override { setReportTexts(ReportTexts()); }
    // A single PDF renderer, enough for the output dialog to build its format row.
    const QList<ReportRenderer> renderers = {
        {ReportFileFormat::Pdf, QStringLiteral("Adobe Acrobat (PDF)"), QStringLiteral("*.pdf")}};
};

TEST_F(ReportTextsTest, OutputOptionsSpeakPortuguese) {
    ReportOutputDialog dialog(QStringLiteral("Opções de Saida"), renderers, {});
    QList<QAbstractButton*> radios;
    for (QRadioButton* r : dialog.findChildren<QRadioButton*>())
        radios.append(r);
    EXPECT_EQ(texts(radios), QStringList({"Impressora", "Visualizar na tela", "Arquivo"}));
    EXPECT_EQ(formLabels(dialog), QStringList({"Cópias", "Formato", "Nome do arquivo"}));
    // The browse button has no name of its own here, so it is found by its "..." text.
    QPushButton* browse = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "...")
            browse = b;
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->toolTip(), "Escolher o arquivo");
}

TEST_F(ReportTextsTest, PreviewSpeaksPortugueseWithItsPageText) {
    ReportPreview preview(threePages(), QStringLiteral("Pedido"));
    const QList<QPushButton*> buttons = preview.findChildren<QPushButton*>();
    // The QPushButton pointers are copied into a QAbstractButton list to fit texts().
    QList<QAbstractButton*> all(buttons.begin(), buttons.end());
    EXPECT_EQ(texts(all), QStringList({"|<", "<", ">", ">|", "Imprimir", "Salvar PDF", "Fechar"}));
    // Only the first four buttons, the page navigation ones, carry tool tips to check.
    EXPECT_EQ(toolTips(buttons).mid(0, 4), QStringList({"Primeira página", "Página anterior",
                                                        "Próxima página", "Última página"}));
    EXPECT_EQ(preview.pageText(), "Página 1 de 3");
    // Pages are numbered from 1: going to page 3 of three gives "Página 3 de 3", and the page
    // label shows the same text.
    preview.goToPage(3);
    EXPECT_EQ(preview.pageText(), "Página 3 de 3");
    QStringList labels;
    for (const QLabel* l : preview.findChildren<QLabel*>())
        labels.append(l->text());
    EXPECT_TRUE(labels.contains("Página 3 de 3"));
    EXPECT_TRUE(labels.contains("Ampliação"));
    // A preview with no pages still formats its page text, as "Página 0 de 0".
    EXPECT_EQ(ReportPreview({}, QString()).pageText(), "Página 0 de 0");
}

// Only the fields set in own change: printer, print and pageOf. The page text becomes "1/3", and
// close keeps its default "Fechar".
TEST_F(ReportTextsTest, TheProgramsOwnWordsReplaceTheEnginesInWindowsMadeAfterwards) {
    ReportTexts own;
    own.printer = QStringLiteral("Na impressora");
    own.print = QStringLiteral("Mandar imprimir");
    own.pageOf = QStringLiteral("%1/%2");
    setReportTexts(own);
    ReportOutputDialog dialog(QStringLiteral("Opções"), renderers, {});
    EXPECT_EQ(dialog.findChildren<QRadioButton*>().first()->text(), "Na impressora");
    ReportPreview preview(threePages(), QString());
    EXPECT_EQ(preview.pageText(), "1/3");
    // Index 4 is the print button and index 6 the close button, following the button order checked
    // in the test above.
    EXPECT_EQ(preview.findChildren<QPushButton*>()[4]->text(), "Mandar imprimir");
    EXPECT_EQ(preview.findChildren<QPushButton*>()[6]->text(), "Fechar"); // not replaced
}

} // namespace
