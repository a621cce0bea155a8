// The data module's dialogs and windows: the classification of error texts, the question,
// the alerts, the status and wait windows and the base dialog.
#include "tests/app/apptest.h"

#include "app/data/u_frmErro.h"
#include "app/data/u_frmLoading.h"
#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_Guarda.h"
#include "app/library/u_frmPadraoDialog.h"
#include "app/library/u_frmQuestionar.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Writes an empty parameter file and constructs TDM without a server, as the dialogs need only the
// data module.
class Dialogos : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        escreveParam({});
        new TDM(nullptr);
    }
};

struct CasoErro {
    const char* nome;
    QString texto;
    const char* titulo;
    bool prefixo; // the message starts with the "wait and retry" lines
};

TEST_F(Dialogos, TrataErroTitlesByTheFirstMarkFoundCaseSensitive) {
    // The marks are checked case-sensitively, in the order socket, database, permission, and the
    // first found decides the title. Only the socket case gets the "wait and retry" lines; a
    // refused login gets the text alone.
    const CasoErro casos[] = {
        {"socket", "Socket Error # 10061 Connection refused.", "Erro ao conectar na NUVEM", true},
        {"database", "[FireDAC][Phys][FB]violation of PRIMARY or UNIQUE KEY",
         "Erro de BANCO DE DADOS", false},
        {"permission", "[PERMISSÃO NEGADA] tabela CADPRO", "Acesso Negado", false},
        {"other", "Access violation at address 0040", "Erro na aplicação", false},
        {"socket wins over database", "[FireDAC][Phys][FB] lost Socket",
         "Erro ao conectar na NUVEM", true},
        {"database wins over permission", "[PERMISSÃO NEGADA][FireDAC][Phys][FB]",
         "Erro de BANCO DE DADOS", false},
        {"lower-case socket", "socket closed", "Erro na aplicação", false},
        {"lower-case database", "[firedac][phys][fb] x", "Erro na aplicação", false},
        {"empty", "", "Erro na aplicação", false},
        // Waiting does not mend a login the server refuses: the text alone.
        {"server login refused", RemoteLoginRefusedText(), "Erro ao conectar na NUVEM", false},
    };
    for (const CasoErro& caso : casos) {
        const TituloErro erro = ClassificaErro(caso.texto);
        EXPECT_EQ(erro.titulo, caso.titulo) << caso.nome;
        // The prefix uses CRLF between its two lines, then "ERRO : " and the original text.
        const QString esperado =
            caso.prefixo ? "Aguarde alguns instantes e tente novamente.\r\nERRO : " + caso.texto
                         : caso.texto;
        EXPECT_EQ(erro.mensagem, esperado) << caso.nome;
    }
    // Through the error window: one window per call, title and text as classified.
    anotaErro();
    // TrataErro shows one error window, with the title and text that ClassificaErro gives.
    DM->TrataErro("Socket Error # 10054");
    ASSERT_EQ(titulos, QStringList{"Erro ao conectar na NUVEM"});
    EXPECT_TRUE(textos[0].startsWith("Aguarde alguns instantes e tente novamente."));
    EXPECT_TRUE(textos[0].endsWith("ERRO : Socket Error # 10054"));
    EXPECT_EQ(script.records(Kind::Dialog)[0].title, "Erro ao conectar na NUVEM");
}

TEST_F(Dialogos, QuestionarIsTrueOnlyForOk) {
    struct Caso {
        const char* nome;
        std::function<void(TfrmQuestionar&)> resposta;
        bool esperado;
    };
    // Only OK and Enter make Questionar return true; Cancel, Esc and the close image all return
    // false.
    const Caso casos[] = {
        {"OK", [](TfrmQuestionar& q) { q.btnAceitar()->click(); }, true},
        {"Enter",
         [](TfrmQuestionar& q) {
             // Shown first, so that the key press goes to a visible dialog and reaches its
             // buttons.
             q.show();
             QTest::keyClick(&q, Qt::Key_Return);
         },
         true},
        {"Cancel", [](TfrmQuestionar& q) { q.BitBtn1()->click(); }, false},
        {"Esc",
         [](TfrmQuestionar& q) {
             q.show();
             QTest::keyClick(&q, Qt::Key_Escape);
         },
         false},
        {"close image", [](TfrmQuestionar& q) { q.butSair()->click(); }, false},
    };
    for (const Caso& caso : casos) {
        script.answerDialog([&caso](QDialog& d) {
            auto& pergunta = dynamic_cast<TfrmQuestionar&>(d);
            EXPECT_EQ(pergunta.panelBarra()->titleLabel()->text(), "Confirmação");
            EXPECT_EQ(pergunta.windowTitle(), "Apagar?");
            EXPECT_EQ(pergunta.MemoAviso->toPlainText(), "Apagar o registro?\nSem volta.");
            EXPECT_TRUE(pergunta.MemoAviso->isReadOnly());
            EXPECT_EQ(pergunta.size(), QSize(464, 238));
            caso.resposta(pergunta);
        });
        EXPECT_EQ(Questionar("Apagar?", "Apagar o registro?\nSem volta."), caso.esperado)
            << caso.nome;
        // Each call frees the question window and resets the global, so no window carries over to
        // the next case.
        EXPECT_EQ(frmQuestionar, nullptr) << caso.nome;
    }
}

TEST_F(Dialogos, QuestionarPutsTheFocusOnOk) {
    script.answerDialog([](QDialog& d) {
        auto& pergunta = dynamic_cast<TfrmQuestionar&>(d);
        pergunta.show();
        // The window must be active before focus is granted; focusWidget also covers a platform
        // that has not yet given it focus.
        QApplication::setActiveWindow(&pergunta);
        EXPECT_TRUE(pergunta.btnAceitar()->hasFocus() ||
                    pergunta.focusWidget() == pergunta.btnAceitar());
        pergunta.reject();
    });
    EXPECT_FALSE(Questionar("T", "M"));
}

TEST_F(Dialogos, AlertsShowTheirCaptionTextAndKindWithoutBlocking) {
    DM->Alerta("Atenção!", "Acesso negado!");
    DM->AlertaSucess("Zarazorede Win", "Registro salvo com Sucesso!");
    const QList<AlertWindow*> janelas = DM->Alerts.windows();
    // The warning shows at once. The success alert may wait in the queue, so windows plus waiting
    // must add up to two, and neither blocks or records an interaction.
    ASSERT_EQ(janelas.size() + DM->Alerts.waiting(), 2);
    ASSERT_GE(janelas.size(), 1);
    EXPECT_EQ(janelas[0]->kind(), AlertKind::Warning);
    EXPECT_EQ(janelas[0]->caption(), "Atenção!");
    EXPECT_EQ(janelas[0]->text(), "Acesso negado!");
    EXPECT_TRUE(script.records().isEmpty());
}

TEST_F(Dialogos, StatusWindowIsCreatedOnceShownAndHidden) {
    // Hiding before anything was shown does not create the status window.
    DM->EscondeStatus(); // nothing to hide yet
    EXPECT_EQ(frmStatusDFe, nullptr);
    DM->ExibeStatus("Salvando dados...");
    ASSERT_NE(frmStatusDFe, nullptr);
    TfrmStatusDFe* janela = frmStatusDFe;
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->lblStatus->text(), "Salvando dados...");
    EXPECT_EQ(janela->size(), QSize(461, 87));
    DM->EscondeStatus();
    EXPECT_FALSE(janela->isVisible());
    DM->ExibeStatus("Buscando dados...");
    // The second ExibeStatus reuses the same window and only changes its text.
    EXPECT_EQ(frmStatusDFe, janela);
    EXPECT_EQ(janela->lblStatus->text(), "Buscando dados...");
    // A click on Image1 hides the window as well.
    QTest::mouseClick(janela->Image1, Qt::LeftButton);
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(Dialogos, LoadingWindowWritesItsAnimationWhenMissingAndFreesItself) {
    // The animation file beside the executable must not exist yet. The first TfrmLoading writes
    // the resource's bytes there but plays the resource itself.
    const QString gif = caminho("ajax-loader.gif");
    ASSERT_FALSE(QFile::exists(gif));
    frmLoading = new TfrmLoading;
    EXPECT_TRUE(QFile::exists(gif));
    QFile recurso(":/GIF_LOADING");
    ASSERT_TRUE(recurso.open(QIODevice::ReadOnly));
    QFile escrito(gif);
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
    EXPECT_EQ(escrito.readAll(), recurso.readAll());
    EXPECT_EQ(frmLoading->Animacao()->fileName(), ":/GIF_LOADING");

    frmLoading->show();
    // A small opaque panel, modal, in the middle of the screen when no window waits behind it.
    const QRect tela = frmLoading->screen()->geometry();
    EXPECT_LT(frmLoading->width(), tela.width() / 2);
    EXPECT_LT(frmLoading->height(), tela.height() / 2);
    EXPECT_EQ(frmLoading->geometry().center(), tela.center());
    EXPECT_EQ(frmLoading->windowOpacity(), 1.0);
    EXPECT_TRUE(frmLoading->isModal());
    EXPECT_EQ(frmLoading->Animacao()->state(), QMovie::Running);
    EXPECT_GT(frmLoading->Animacao()->frameCount(), 1);
    QPointer<TfrmLoading> janela = frmLoading;
    // Closing clears the frmLoading global and schedules deletion. Sending the deferred-delete
    // events runs it, after which the QPointer is null.
    frmLoading->close();
    EXPECT_EQ(frmLoading, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());

    // The next one plays the file beside the executable.
    TfrmLoading segunda;
    // Once the file exists, a second window plays it instead of the resource.
    EXPECT_EQ(segunda.Animacao()->fileName(), gif);
}

TEST_F(Dialogos, BaseDialogAnswersOkAndCancel) {
    struct Caso {
        const char* nome;
        std::function<void(TfrmPadraoDialog&)> acao;
        int resultado;
    };
    const Caso casos[] = {
        {"OK", [](TfrmPadraoDialog& d) { d.btnAceitar()->click(); }, QDialog::Accepted},
        {"Cancel", [](TfrmPadraoDialog& d) { d.BitBtn1()->click(); }, QDialog::Rejected},
        {"close image", [](TfrmPadraoDialog& d) { d.butSair()->click(); }, QDialog::Rejected},
    };
    for (const Caso& caso : casos) {
        // A new dialog for each case; its default size, title and OK as default button are checked
        // before execDialog returns the result the answer produced.
        TfrmPadraoDialog dialogo;
        EXPECT_EQ(dialogo.size(), QSize(519, 336));
        EXPECT_EQ(dialogo.panelBarra()->titleLabel()->text(), "Caption");
        EXPECT_TRUE(dialogo.btnAceitar()->isDefault());
        EXPECT_EQ(dialogo.BitBtn1()->text(), "Cancel");
        script.answerDialog([&caso](QDialog& d) { caso.acao(dynamic_cast<TfrmPadraoDialog&>(d)); });
        EXPECT_EQ(interaction().execDialog(dialogo), caso.resultado) << caso.nome;
    }
}

TEST_F(Dialogos, GuardSwallowsTheSilentAbortAndShowsAnythingElse) {
    // EAbort is swallowed with nothing recorded.
    ExecutaGuardado([] { throw EAbort(); });
    EXPECT_TRUE(script.records().isEmpty());
    ExecutaGuardado([] { throw Exception("Falha ao ler o arquivo"); });
    ExecutaGuardado([] { throw std::runtime_error("bad_alloc"); });
    // Both the Exception and the std::runtime_error become one message each under the
    // application's title. EncerraProcesso's EProcessoEncerrado passes through the guard.
    const auto mensagens = script.records(Kind::Message);
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[0].title, "Tolbrin - Zarazorede Win");
    EXPECT_EQ(mensagens[0].text, "Falha ao ler o arquivo");
    EXPECT_EQ(mensagens[1].text, "bad_alloc");
    EXPECT_THROW(ExecutaGuardado([] { EncerraProcesso(3); }), EProcessoEncerrado);
}

} // namespace
