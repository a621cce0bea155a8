/*
 * Tests the interaction() service. While a ScriptedInteraction lives, interaction() returns it: it
 * answers questions, file prompts and dialogs from queued answers in order, records every call as
 * an InteractionRecord, and throws Exception when no answer is queued. Once it is gone,
 * interaction() is a DesktopInteraction again. The file also covers how the process is ended under
 * both services, the conversion of "|"-separated filters to Qt's form, and the real save dialog,
 * driven by a timer while it is modal.
 */
#include "platform/widgets/borderless.h"
#include "platform/widgets/scriptedinteraction.h"
#include "qtprint.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Kind = InteractionRecord::Kind;

TEST(Interaction, ScriptedServiceAnswersInOrderAndRecordsEverything) {
    ScriptedInteraction script;
    // Constructing the scripted service is enough to make it the service interaction() returns.
    EXPECT_EQ(&interaction(), &script);
    script.answerYesNo(true);
    script.answerYesNo(false);
    script.answerFileName("/tmp/nota.xml");
    interaction().showMessage(MessageKind::Error, "Erro", "Falhou");
    EXPECT_TRUE(interaction().askYesNo("Aviso", "Deseja abandonar o lançamento?"));
    EXPECT_FALSE(interaction().askYesNo("Aviso", "De novo?"));
    EXPECT_EQ(interaction().openFileName({"Abrir", "Arquivo xml|*.xml", {}, {}}), "/tmp/nota.xml");
    // Opening with the desktop succeeds until setDesktopResult(false) is called.
    EXPECT_TRUE(interaction().openWithDesktop(QUrl("https://example.com/consulta/AB1")));
    script.setDesktopResult(false);
    EXPECT_FALSE(interaction().openWithDesktop(QUrl::fromLocalFile("/tmp/a.xls")));
    // Zero pending answers: every queued answer was consumed, in order.
    EXPECT_EQ(script.pendingAnswers(), 0);

    const QList<InteractionRecord>& all = script.records();
    // The records are: a message, two yes/no questions, the open-file prompt, two desktop openings
    // and the warning about the refused file. Yes and no are recorded as "Sim" and "Não", and the
    // open-file record's text is its filter.
    ASSERT_EQ(all.size(), 7); // the refused file is followed by its message
    EXPECT_EQ(all[0].kind, Kind::Message);
    EXPECT_EQ(all[0].messageKind, MessageKind::Error);
    EXPECT_EQ(all[0].text, "Falhou");
    EXPECT_EQ(all[1].text, "Deseja abandonar o lançamento?");
    EXPECT_EQ(all[1].answer, "Sim");
    EXPECT_EQ(all[2].answer, "Não");
    EXPECT_EQ(all[3].kind, Kind::OpenFile);
    EXPECT_EQ(all[3].text, "Arquivo xml|*.xml");
    EXPECT_EQ(script.records(Kind::Desktop)[0].text, "https://example.com/consulta/AB1");
}

// Each refused opening adds a Warning message. Its title and text depend on whether the URL is a
// local file, shown by its path, or an address.
TEST(Interaction, WhenNoProgramOpensAFileOrAnAddressTheUserIsToldWhich) {
    ScriptedInteraction script;
    script.setDesktopResult(false);
    EXPECT_FALSE(interaction().openWithDesktop(QUrl::fromLocalFile("/tmp/exportados/pedidos.xls")));
    EXPECT_FALSE(interaction().openWithDesktop(QUrl("https://rastreio.example/consulta/AB1")));
    script.setDesktopResult(true);
    EXPECT_TRUE(interaction().openWithDesktop(QUrl::fromLocalFile("/tmp/exportados/outro.xls")));

    ASSERT_EQ(script.records(Kind::Desktop).size(), 3);
    const QList<InteractionRecord> messages = script.records(Kind::Message);
    ASSERT_EQ(messages.size(), 2); // none for the file that opened
    EXPECT_EQ(messages[0].messageKind, MessageKind::Warning);
    EXPECT_EQ(messages[0].title, "Abrir arquivo");
    EXPECT_EQ(messages[0].text, "Nenhum programa deste computador abriu o arquivo:\n"
                                "/tmp/exportados/pedidos.xls\n\n"
                                "O arquivo está gravado; abra-o com o programa que preferir.");
    EXPECT_EQ(messages[1].title, "Abrir endereço");
    EXPECT_EQ(messages[1].text, "Nenhum navegador deste computador abriu o endereço:\n"
                                "https://rastreio.example/consulta/AB1");
}

// With nothing queued, questions, save prompts and dialogs throw Exception instead of waiting for
// a user.
TEST(Interaction, UnscriptedQuestionsFailInsteadOfWaiting) {
    ScriptedInteraction script;
    EXPECT_THROW(interaction().askYesNo("Sair?", "Deseja realmente SAIR do sistema?"), Exception);
    EXPECT_THROW(interaction().saveFileName({"Exportar Dados", {}, {}, {}}), Exception);
    BorderlessDialog dialog;
    EXPECT_THROW(interaction().execDialog(dialog), Exception);
}

TEST(Interaction, DialogsAreClosedWithTheirResultOrDrivenByTheTest) {
    ScriptedInteraction script;
    // A queued result closes the dialog with that result, emitting accepted for Accepted. A queued
    // function is run on the dialog instead: here it clicks Cancel, so the result is Rejected.
    script.answerDialog(QDialog::Accepted);
    script.answerDialog([](QDialog& dialog) {
        auto& borderless = static_cast<BorderlessDialog&>(dialog);
        dialog.show();
        QTest::mouseClick(borderless.cancelButton(), Qt::LeftButton);
    });
    BorderlessDialog first;
    first.setWindowTitle("Nota Fiscal");
    QSignalSpy accepted(&first, &QDialog::accepted);
    EXPECT_EQ(interaction().execDialog(first), QDialog::Accepted);
    EXPECT_EQ(accepted.count(), 1); // as if its OK button had been pressed
    BorderlessDialog second;
    EXPECT_EQ(interaction().execDialog(second), QDialog::Rejected);
    // A dialog record holds the window title, the class name and the result as a number.
    const auto dialogs = script.records(Kind::Dialog);
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_EQ(dialogs[0].title, "Nota Fiscal");
    EXPECT_EQ(dialogs[0].text, "BorderlessDialog");
    EXPECT_EQ(dialogs[1].answer, QString::number(QDialog::Rejected));
}

TEST(Interaction, EndingTheProcessIsInterceptedByTheScriptedService) {
    {
        ScriptedInteraction script;
        try {
            // Under the scripted service the call throws EProcessoEncerrado with the code and
            // records EndProcess; FAIL marks a return.
            EncerraProcesso(0);
            FAIL() << "returned";
        } catch (const EProcessoEncerrado& ended) {
            EXPECT_EQ(ended.exitCode(), 0);
        }
        ASSERT_EQ(script.records(Kind::EndProcess).size(), 1);
    }
    // The script was destroyed at the end of the block, so the desktop service is back.
    EXPECT_NE(dynamic_cast<DesktopInteraction*>(&interaction()), nullptr);
}

TEST(InteractionDeathTest, RealServiceEndsTheProcessAtOnceWithTheCode) {
    // The threadsafe style re-executes the test binary for the child; EXPECT_EXIT checks exit code
    // 3 and that the text written to stderr beforehand is present.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::fputs("written before the end", stderr);
            EncerraProcesso(3);
        },
        ::testing::ExitedWithCode(3), "written before the end");
}

TEST(Interaction, FiltersAreConvertedForQt) {
    // Pairs of description and pattern are joined with ";;", with the space before "|" trimmed. A
    // description lacking its pattern gets " (pattern)", a ";" between patterns becomes a space,
    // and "" stays "".
    EXPECT_EQ(qtFileFilter("Excel (*.xls) |*.xls|XML (*.xml) |*.xml|Arquivo Texto (*.txt) "
                           "|*.txt|Página Web (*.html)|*.html"),
              "Excel (*.xls);;XML (*.xml);;Arquivo Texto (*.txt);;Página Web (*.html)");
    EXPECT_EQ(qtFileFilter("Arquivo xml|*.xml"), "Arquivo xml (*.xml)");
    EXPECT_EQ(qtFileFilter("Imagens|*.png;*.jpg"), "Imagens (*.png *.jpg)");
    EXPECT_EQ(qtFileFilter(""), "");
}

TEST(Interaction, RealSaveDialogAddsTheChosenTypesExtension) {
    QTemporaryDir dir;
    struct Case {
        // Each case: the filter chosen in the dialog, the name typed, and the expected file under
        // dir.
        QString filter; // chosen in the dialog; empty keeps the first
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        {{}, "dados", "dados.xls"},
        {"XML (*.xml)", "dados", "dados.xml"},
        {"XML (*.xml)", "dados.txt", "dados.txt"},
    };
    for (const Case& c : cases) {
        // A zero-millisecond timer fires inside saveFileName's modal loop, where the dialog is the
        // active modal widget. A failing ASSERT here returns only from the lambda.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (!c.filter.isEmpty())
                dialog->selectNameFilter(c.filter);
            dialog->selectFile(c.typed);
            static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept runs
        });
        FileDialogOptions options;
        options.title = "Exportar Dados";
        options.filter = "Excel (*.xls) |*.xls|XML (*.xml) |*.xml";
        // The first filter's extension is used when none is chosen; a chosen filter gives its own,
        // and a typed extension is kept.
        options.defaultSuffix = "xls";
        options.directory = dir.path();
        DesktopInteraction desktop;
        EXPECT_EQ(desktop.saveFileName(options), dir.filePath(c.expected)) << c.typed.toStdString();
    }
}

} // namespace
