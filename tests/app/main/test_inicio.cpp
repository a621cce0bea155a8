// Start-up: settings present or asked for, TradDev.ini written or kept, the version and
// build texts, the status bar, and the way out.
#include "tests/app/apptest.h"

#include "app/data/u_frmConfigConexao.h"
#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_Localizador.h"
#include "app/library/u_frmQuestionar.h"
#include "app/main/u_Programa.h"
#include "platform/report/rptexts.h"
#include "platform/widgets/gridview.h"
#include "tests/common/discocheio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QToolButton>

namespace {

class Inicio : public AppTest {};

QByteArray conteudo(const QString& arquivo) {
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    return f.readAll();
}

// With a Param.cfg written from the default connection settings, start-up runs to the end and the
// only record is a message; nothing opens a dialog.
TEST_F(Inicio, WithSettingsTheMainWindowComesUpWithItsPanelsAndCaption) {
    escreveParam({});
    TfrmPrincipal* principal = IniciaPrograma();
    // IniciaPrograma returns the window it also stores in the global frmPrincipal, so both names
    // must point at the same object.
    ASSERT_EQ(principal, frmPrincipal);
    ASSERT_NE(DM, nullptr);
    EXPECT_EQ(frmSplash, nullptr); // closed and freed
    EXPECT_TRUE(principal->isVisible());
    EXPECT_TRUE(principal->isMaximized());
    // Nothing asked; the one message is the version check finding no server.
    ASSERT_EQ(script.records().size(), 1);
    EXPECT_EQ(script.records()[0].kind, Kind::Message);
    EXPECT_TRUE(script.records()[0].text.contains("Socket"))
        << script.records()[0].text.toStdString();

    EXPECT_EQ(principal->TextoPainel(TfrmPrincipal::pnOperador), "Operador :");
    EXPECT_EQ(principal->TextoPainel(TfrmPrincipal::pnServidor), "Server : 127.0.0.1");
    EXPECT_EQ(principal->TextoPainel(TfrmPrincipal::pnStatus), "últ. alteração :");
    // The test program carries no version of its own.
    EXPECT_EQ(principal->TextoPainel(TfrmPrincipal::pnVersao), "Versão : 1.0.0");
    EXPECT_EQ(principal->TextoPainel(TfrmPrincipal::pnRegistro), "Registro : Loja Modelo Ltda");
    // The caption is the fixed program name, two spaces, a bar, two spaces, then "Build " and a
    // day/month/year hour:minute:second stamp; the pattern is anchored at both ends, so nothing
    // may follow the stamp.
    const QRegularExpression legenda("^Tolbrin Vaduvuzu - MARVODA Zarazorede Win  \\|  Build "
                                     "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$");
    EXPECT_TRUE(legenda.match(principal->windowTitle()).hasMatch())
        << principal->windowTitle().toStdString();
    // The stamp must equal DataHoraArquivo of the running executable, so it is taken from the file
    // itself and not from a fixed text.
    EXPECT_EQ(principal->windowTitle().section("Build ", 1),
              DataHoraArquivo(QCoreApplication::applicationFilePath()));

    EXPECT_EQ(DM->vEmpresa, "Loja Modelo Ltda");
    EXPECT_EQ(DM->DwConexao.host(), "127.0.0.1");
    EXPECT_EQ(DM->DwConexao.welcomeMessage(), "|/dados/zarazorede.fdb");
    EXPECT_EQ(DM->DwConexao.port(), kPortaSemServidor); // the tests' stand-in for 7002
    // Setting the port to zero makes PortaDoServidor report 7002, so zero selects the default port
    // rather than port zero.
    DefinirPortaDoServidor(0);
    EXPECT_EQ(PortaDoServidor(), 7002);
    EXPECT_EQ(QCoreApplication::applicationName(), "Tolbrin - Zarazorede Win");
}

// Each panel must have its design width and lie to the right of the panel before it.
TEST_F(Inicio, StatusBarPanelsHaveTheirWidthsInOrder) {
    escreveParam({});
    TfrmPrincipal* principal = IniciaPrograma();
    // Only direct children named "Painel" plus one digit are counted, so labels nested deeper or
    // named otherwise do not change the count of five.
    const QList<QLabel*> paineis = principal->StatusBar1->findChildren<QLabel*>(
        QRegularExpression("^Painel\\d$"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(paineis.size(), 5);
    // larguras[i] is the width Painel i must have: Painel0 150 px, Painel1 and Painel2 250 px,
    // Painel3 and Painel4 200 px.
    const int larguras[] = {150, 250, 250, 200, 200};
    for (int i = 0; i < 5; ++i) {
        auto* painel = principal->StatusBar1->findChild<QLabel*>(QStringLiteral("Painel%1").arg(i));
        ASSERT_NE(painel, nullptr);
        EXPECT_EQ(painel->width(), larguras[i]) << i;
    }
    // ordem gives a panel's x position; each x must be greater than the previous one, so Painel0
    // to Painel4 run from left to right.
    const auto ordem = [&](int i) {
        return principal->StatusBar1->findChild<QLabel*>(QStringLiteral("Painel%1").arg(i))->x();
    };
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(ordem(i), ordem(i - 1)) << i;
}

TEST_F(Inicio, ALongCompanyNameWidensItsPanelInsteadOfBeingCut) {
    ConexaoTeste conexao;
    // The name holds accented letters, so its width is measured with those exact glyphs in the
    // panel's font.
    conexao.empresa = QStringLiteral("Confecções Ünica Ltda");
    escreveParam(conexao);
    TfrmPrincipal* principal = IniciaPrograma();
    // Leaving the maximized state and fixing the size at 1400 px makes the layout independent of
    // the screen the test runs on.
    principal->showNormal();
    principal->resize(1400, 700); // room for every panel
    // activate places the status bar's children now, so the widths read below already reflect the
    // new size.
    principal->StatusBar1->layout()->activate();
    auto* painel = principal->StatusBar1->findChild<QLabel*>(QStringLiteral("Painel4"));
    ASSERT_NE(painel, nullptr);
    EXPECT_EQ(painel->text(), "Registro : Confecções Ünica Ltda");
    const int texto = painel->fontMetrics().horizontalAdvance(painel->text());
    ASSERT_GT(texto, 200 - 8) << "the name fits the design width: the case shows nothing";
    // contentsRect excludes the label's frame and margins, so the whole text must fit inside them
    // and not merely inside the outer width.
    EXPECT_GE(painel->contentsRect().width(), texto);
    // The others keep their design widths.
    EXPECT_EQ(principal->StatusBar1->findChild<QLabel*>(QStringLiteral("Painel0"))->width(), 150);
}

// No Param.cfg is written, so start-up opens TfrmConfigConexao; the scripted answer checks that
// its fields are empty, fills in the host and the base, and accepts.
TEST_F(Inicio, FirstRunAsksForTheSettingsAndWritesTheFourKeys) {
    script.answerDialog([](QDialog& dialogo) {
        auto& config = dynamic_cast<TfrmConfigConexao&>(dialogo);
        EXPECT_TRUE(config.flag);
        EXPECT_TRUE(config.edtIP->text().isEmpty());
        EXPECT_TRUE(config.edtWelcomeMessage->text().isEmpty());
        // The middleware login is typed here too, the password masked.
        EXPECT_TRUE(config.edtUsuario->isVisibleTo(&config));
        EXPECT_TRUE(config.edtSenha->isVisibleTo(&config));
        EXPECT_EQ(config.edtSenha->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(config.Label3->isVisibleTo(&config));
        EXPECT_EQ(config.Label3->text(), "Usuario Conexão");
        EXPECT_EQ(config.Label4->text(), "Senha Conexão");
        config.edtIP->setText("servidor.loja.com.br");
        config.edtWelcomeMessage->setText("|/dados/Produção.fdb");
        config.btnAceitar()->click();
    });
    IniciaPrograma();
    // The one dialog is recorded under its class name.
    ASSERT_EQ(script.records(Kind::Dialog).size(), 1);
    EXPECT_EQ(script.records(Kind::Dialog)[0].text, "TfrmConfigConexao");

    const IniFile ini(caminho("Param.cfg"));
    // The keys are compared as a list, so their order is checked too: IP, BASE, USUARIO, SENHA.
    EXPECT_EQ(ini.sectionKeys("CONEXAO"), QStringList({"IP", "BASE", "USUARIO", "SENHA"}));
    // The host is not stored as typed; the stored text is compared with a fixed encoded literal.
    EXPECT_EQ(ini.readString("CONEXAO", "IP", "?"), "c2Vydmlkb3IubG9qYS5jb20uYnI=");
    // "ç" and "ã" as their single Windows-1252 bytes, not as UTF-8.
    EXPECT_EQ(ini.readString("CONEXAO", "BASE", "?"), codifica("|/dados/Produção.fdb"));
    EXPECT_EQ(Base64Decodifica(ini.readString("CONEXAO", "BASE", "?").toLatin1()),
              QByteArray("|/dados/Produ\xE7\xE3o.fdb"));
    // The "?" default would appear if a key were missing, so an empty result shows that each login
    // key exists with an empty value.
    EXPECT_EQ(ini.readString("CONEXAO", "USUARIO", "?"), "");
    EXPECT_EQ(ini.readString("CONEXAO", "SENHA", "?"), "");
    // Readable by its owner only.
    EXPECT_EQ(QFile(caminho("Param.cfg")).permissions() &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Start-up went on with what the file now says.
    EXPECT_EQ(DM->DwConexao.host(), "servidor.loja.com.br");
    EXPECT_EQ(DM->DwConexao.welcomeMessage(), "|/dados/Produção.fdb");
    EXPECT_EQ(DM->DwConexao.login(), "");
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnServidor),
              "Server : servidor.loja.com.br");
    // The dialog supplies no company name, so the panel holds only its label.
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnRegistro), "Registro : ");
}

// Each of the three ways of leaving the first-run dialog must end the process with code zero and
// write nothing.
TEST_F(Inicio, FirstRunCancelCloseImageOrEscEndsTheProgram) {
    const std::function<void(QDialog&)> saidas[] = {
        [](QDialog& d) { dynamic_cast<TfrmConfigConexao&>(d).cancelButton()->click(); },
        [](QDialog& d) { dynamic_cast<TfrmConfigConexao&>(d).header()->closeButton()->click(); },
        [](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_Escape);
        },
    };
    // Records accumulate across rounds, so after round n there must be n dialog records and n
    // EndProcess records.
    int vez = 0;
    for (const auto& saida : saidas) {
        script.answerDialog(saida);
        // Ending the process shows up as an EProcessoEncerrado exception; reaching the next line
        // means start-up went on without settings.
        try {
            IniciaPrograma();
            ADD_FAILURE() << "the program went on without settings";
        } catch (const EProcessoEncerrado& fim) {
            EXPECT_EQ(fim.exitCode(), 0);
        }
        EXPECT_EQ(script.records(Kind::Dialog).size(), ++vez);
        EXPECT_EQ(script.records(Kind::EndProcess).size(), vez);
        // No file is written and every global is back to null, so each round starts from the same
        // empty state.
        EXPECT_FALSE(QFile::exists(caminho("Param.cfg")));
        EXPECT_EQ(frmPrincipal, nullptr);
        EXPECT_EQ(DM, nullptr);
        EXPECT_EQ(frmSplash, nullptr);
    }
}

TEST_F(Inicio, MissingTradDevIsWrittenFromTheProgramAndKeptOnLaterStarts) {
    escreveParam({});
    IniciaPrograma();
    // The program's Qt resource ":/DEV_TRADUCAO" is the source; the written file must equal it
    // byte for byte.
    QFile recurso(":/DEV_TRADUCAO");
    ASSERT_TRUE(recurso.open(QIODevice::ReadOnly));
    const QByteArray original = recurso.readAll();
    EXPECT_EQ(conteudo(caminho("TradDev.ini")), original);
    // 1046 is the number that also names the file's sections, as in "[1046]" and
    // "[1046.QPlatformTheme]" written below.
    EXPECT_EQ(frmPrincipal->cxLocalizer1.Locale(), 1046);
    EXPECT_TRUE(frmPrincipal->cxLocalizer1.Active());
    // translate is asked with Qt's own contexts, so the translators installed at start-up answer
    // for Qt's dialogs as well.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), "&Nome do arquivo:");
    // What the file does not name comes from Qt's own Brazilian Portuguese.
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"),
              "Imprimir para arquivo (PDF)");
    // The report engine's texts are replaced at start-up too.
    EXPECT_EQ(reportTexts().print, "Imprimir");
    // Deleting the main window takes away its translators and gives the report engine its own
    // texts back, so the next start begins untranslated.
    delete frmPrincipal;
    // Gone with the main window: nothing translates any more.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"),
              "Print to File (PDF)");

    // An installation's own texts stay as they are.
    QFile proprio(caminho("TradDev.ini"));
    ASSERT_TRUE(proprio.open(QIODevice::WriteOnly));
    // "[1046]" holds the program's keys (grid texts, with GradeRegistro as a "%1 / %2" pattern,
    // and a report text); "[1046.QPlatformTheme]" holds translations for that Qt context. The CRLF
    // endings match a file written on the system the program targets.
    proprio.write("[1046]\r\nGradeSemDados=Nenhum pedido\r\nGradeRegistro=%1 / %2\r\n"
                  "RelatorioImprimir=Mandar para a impressora\r\n"
                  "[1046.QPlatformTheme]\r\n"
                  "Cancel=Desistir\r\n");
    proprio.close();
    // The bytes are kept so the next start can be shown to leave an existing file untouched.
    const QByteArray antes = conteudo(caminho("TradDev.ini"));
    IniciaPrograma();
    EXPECT_EQ(conteudo(caminho("TradDev.ini")), antes);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Desistir");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "OK"); // not in the file
    // LocalizaGrade applies the file's grid texts; an empty grid fills GradeRegistro's pattern
    // with 0 and 0.
    GridView grade;
    LocalizaGrade(grade);
    EXPECT_EQ(grade.emptyText(), "Nenhum pedido");
    EXPECT_EQ(grade.navigator()->recordText(), "0 / 0");
    // A text the file lacks keeps the program's own.
    EXPECT_EQ(grade.navigator()->button(GridNavigator::Move::First)->toolTip(), "Primeiro");
    EXPECT_EQ(reportTexts().print, "Mandar para a impressora");
    EXPECT_EQ(reportTexts().close, "Fechar");
    // Deleting the window again restores the engine's text.
    delete frmPrincipal;
    EXPECT_EQ(reportTexts().print, "Imprimir"); // the engine's own again
}

TEST_F(Inicio, AFolderThatCannotBeWrittenStillStartsWithTheProgramsOwnTexts) {
    escreveParam({});
    {
        // Nothing can be written beside the executable (nor in the current folder).
        const DiscoCheio disco(0);
        // Start-up runs while the DiscoCheio object exists; it ends at the closing brace, before
        // the checks below read the folder.
        IniciaPrograma();
        // An error window now: its picture cannot be written either, which goes to the log
        // rather than to a window in front of the error.
        anotaErro();
        DM->ExibeMsgErro("Erro", "o erro que importa");
    }
    ASSERT_NE(frmPrincipal, nullptr);
    EXPECT_TRUE(frmPrincipal->isVisible());
    // The localizer reads the resource directly when TradDev.ini could not be written.
    EXPECT_EQ(frmPrincipal->cxLocalizer1.FileName(), ":/DEV_TRADUCAO");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_FALSE(QFile::exists(caminho("TradDev.ini")));
    // The version check's message (no server here) and the error window: nothing else.
    ASSERT_EQ(script.records().size(), 2);
    EXPECT_EQ(script.records()[0].kind, Kind::Message);
    EXPECT_TRUE(script.records()[0].text.contains("Socket"))
        << script.records()[0].text.toStdString();
    EXPECT_EQ(textos, QStringList{"o erro que importa"});
    // Only Param.cfg is in the folder: neither TradDev.ini nor the error window's picture was left
    // behind.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{"Param.cfg"});
}

// CasoVersao pairs a file's content with the text VersaoArquivo must return for it.
struct CasoVersao {
    const char* nome;
    QByteArray conteudo;
    const char* versao;
};

TEST(VersaoArquivo, ReadsTheMarkerTheBuildEmbeds) {
    // Filler bytes around the marker, so it is found away from the file's start.
    const QByteArray lixo(4096, '\x7f');
    const CasoVersao casos[] = {
        {"marker", lixo + MarcaVersao("2.5.0.17") + lixo, "2.5.0.17"},
        {"leading zeros", MarcaVersao("01.002.0.9"), "1.2.0.9"},
        {"no marker", lixo, "1.0.0"},
        {"empty file", QByteArray(), "1.0.0"},
        {"three parts", MarcaVersao("1.2.3"), "1.0.0"},
        {"not a number", MarcaVersao("1.2.x.4"), "1.0.0"},
        {"empty part", MarcaVersao("1..3.4"), "1.0.0"},
        {"unterminated", MarcaVersao("1.2.3.4").chopped(2), "1.0.0"},
    };
    QTemporaryDir pasta;
    for (const CasoVersao& caso : casos) {
        const QString arquivo = pasta.filePath(caso.nome);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(caso.conteudo);
        f.close();
        EXPECT_EQ(VersaoArquivo(arquivo), caso.versao) << caso.nome;
    }
    // A missing file falls back to "1.0.0", as every malformed case does.
    EXPECT_EQ(VersaoArquivo(pasta.filePath("missing")), "1.0.0");
    // The test executable carries no marker, which is why the version panel above shows "Versão :
    // 1.0.0".
    EXPECT_EQ(VersaoArquivo(QCoreApplication::applicationFilePath()), "1.0.0");
    EXPECT_EQ(VersaoArquivo(QStringLiteral(ZZ_PROGRAMA)), "1.0.0.0");
    // The build puts it in the executable's first page: the splash reads no further.
    QFile programa(QStringLiteral(ZZ_PROGRAMA));
    ASSERT_TRUE(programa.open(QIODevice::ReadOnly));
    EXPECT_TRUE(programa.read(4096).contains(MarcaVersao("1.0.0.0")));
}

// A result of 1 means a is greater, -1 means smaller, 0 means equal, and nullopt means either text
// is not a version.
TEST(ComparaVersoes, NumberByNumberWithMissingNumbersAsZero) {
    const struct {
        const char* a;
        const char* b;
        std::optional<int> esperado;
    } casos[] = {
        {"1.0.0.1", "1.0.0.0", 1},     {"1.0.0.0", "1.0.0.1", -1}, {"1.0.0", "1.0.0.0", 0},
        {"1.0.0.10", "1.0.0.9", 1},    {"0.9.0.0", "1.0.0.0", -1}, {"2", "1.9.9.9", 1},
        {" 1.2.3.4 ", "1.2.3.4", 0},   {"01.2", "1.2.0.0", 0},     {"1..2", "1.0.2", std::nullopt},
        {"1.2a", "1.2", std::nullopt}, {"", "1.0", std::nullopt},  {"1.0", "-1", std::nullopt},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ComparaVersoes(caso.a, caso.b), caso.esperado) << caso.a << " " << caso.b;
}

TEST(VersaoWindows, NamesTheSystemItsVersionAndKernel) {
    // The text has three parts joined by " - "; on this platform the third starts with "linux ".
    const QStringList partes = VersaoWindows().split(" - ");
    ASSERT_EQ(partes.size(), 3) << VersaoWindows().toStdString();
    EXPECT_FALSE(partes[0].isEmpty());
    EXPECT_TRUE(partes[2].startsWith("linux ")) << partes[2].toStdString();
}

TEST_F(Inicio, TheBuiltProgramComesUpInItsOwnFolder) {
    escreveParam({});
    const QString programa = caminho("Zarazorede");
    // The program runs from a copy in the test folder, so TradDev.ini must appear beside that copy
    // and not beside the build output.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZZ_PROGRAMA), programa));
    QProcess processo;
    processo.setWorkingDirectory(pasta.path());
    processo.start(programa, {});
    ASSERT_TRUE(processo.waitForStarted(10000));
    // TradDev.ini appears beside it once the main window is being created.
    QElapsedTimer espera;
    espera.start();
    // The file is polled every 50 ms for up to 30 s.
    while (!QFile::exists(caminho("TradDev.ini")) && espera.elapsed() < 30000)
        QThread::msleep(50);
    // The extra 300 ms lets a process that dies just after writing the file be seen as no longer
    // running.
    QThread::msleep(300);
    EXPECT_EQ(processo.state(), QProcess::Running) << processo.readAllStandardError().constData();
    // The program never ends by itself, so the test kills it.
    processo.kill();
    processo.waitForFinished(5000);
    QFile recurso(":/DEV_TRADUCAO");
    ASSERT_TRUE(recurso.open(QIODevice::ReadOnly));
    EXPECT_EQ(conteudo(caminho("TradDev.ini")), recurso.readAll());
}

// Each test starts with the main window already up.
class Saida : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        escreveParam({});
        IniciaPrograma();
    }
};

TEST_F(Saida, CancelKeepsTheProgramRunning) {
    script.answerDialog([](QDialog& d) {
        auto& pergunta = dynamic_cast<TfrmQuestionar&>(d);
        EXPECT_EQ(pergunta.windowTitle(), "Sair?");
        EXPECT_EQ(pergunta.MemoAviso->toPlainText(), "Deseja realmente SAIR do sistema?");
        EXPECT_EQ(frmQuestionar, &pergunta);
        pergunta.BitBtn1()->click();
    });
    // close() asks the question first; answering with BitBtn1 refuses the close, so the window
    // stays visible and no process end is recorded.
    frmPrincipal->close();
    EXPECT_TRUE(frmPrincipal->isVisible());
    EXPECT_EQ(script.records(Kind::Dialog).size(), 1);
    EXPECT_TRUE(script.records(Kind::EndProcess).isEmpty());
    // frmQuestionar points at the dialog while it is up and is null again afterwards.
    EXPECT_EQ(frmQuestionar, nullptr);
}

TEST_F(Saida, OkEndsTheProcessWithCodeZero) {
    script.answerDialog([](QDialog& d) { dynamic_cast<TfrmQuestionar&>(d).btnAceitar()->click(); });
    // With btnAceitar as the answer FormCloseQuery returns true; FormClose then ends the process,
    // which shows up here as an exception.
    ASSERT_TRUE(frmPrincipal->FormCloseQuery());
    try {
        frmPrincipal->FormClose();
        ADD_FAILURE() << "the process did not end";
    } catch (const EProcessoEncerrado& fim) {
        EXPECT_EQ(fim.exitCode(), 0);
    }
}

} // namespace
