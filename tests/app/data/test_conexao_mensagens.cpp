// The messages the user sees, shown by the real message service: the connection dialog's
// refusals, the error window and the question each open over the window that raised them,
// not wherever the window system puts a window without a place. Run offscreen, on a bare X
// display and, as a user's desktop has one, under a window manager
// (xvfb_wm_app_test_conexao_mensagens), where a window the program does not place is placed
// by the window manager.
#include "tests/app/apptest.h"
#include "tests/common/waituntil.h"

#include "app/data/u_frmConfigConexao.h"
#include "app/data/u_frmErro.h"
#include "app/library/u_frmQuestionar.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

namespace {

class ConexaoMensagens : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setInteraction(nullptr); // the boxes the user sees
    }
    void TearDown() override {
        setInteraction(&script);
        AppTest::TearDown();
    }
};

// Where a box stood once the window system showed it, over what, and what it said.
struct CaixaVista {
    QWidget* pai = nullptr;
    QRect lugar;
    QString texto;
};

// Waits for the window system to show the box in front (its window exposed), notes it and
// closes it.
CaixaVista VeCaixa() {
    CaixaVista vista;
    QMessageBox* box = nullptr;
    const bool exposta = waitUntil([&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() && box->windowHandle() && box->windowHandle()->isExposed();
    });
    EXPECT_TRUE(exposta) << "no box was shown";
    if (!exposta)
        return vista;
    vista.pai = box->parentWidget();
    vista.lugar = box->frameGeometry();
    vista.texto = box->text();
    box->accept();
    return vista;
}

TEST_F(ConexaoMensagens, EachRefusalOpensOverTheDialog) {
    struct Caso {
        const char* base;
        const char* ip;
        const char* texto;
    };
    const Caso casos[] = {
        {"", "", "Informe o campo \"Base de Dados\"."},
        {"localhost|/dados/zarazorede.fdb", "", "Informe o campo \"Ip ou Dominio do Servidor\"."},
    };
    TfrmConfigConexao dialogo;
    QList<CaixaVista> vistas;
    // With the dialog running and shown by the window system, as a user finds it, OK on each
    // case's values; the click returns once the box is closed.
    QTimer::singleShot(0, &dialogo, [&] {
        EXPECT_TRUE(waitUntil(
            [&] { return dialogo.windowHandle() && dialogo.windowHandle()->isExposed(); }));
        for (const Caso& caso : casos) {
            dialogo.edtWelcomeMessage->setText(QString::fromUtf8(caso.base));
            dialogo.edtIP->setText(QString::fromUtf8(caso.ip));
            QTimer::singleShot(0, [&] { vistas.append(VeCaixa()); });
            dialogo.btnAceitar()->click();
        }
        dialogo.reject();
    });
    dialogo.exec();
    ASSERT_EQ(vistas.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(casos[i].texto);
        EXPECT_EQ(vistas[i].texto, QString::fromUtf8(casos[i].texto));
        EXPECT_EQ(vistas[i].pai, &dialogo);
        const QRect caixa = vistas[i].lugar;
        // The dialog's client area: it has no frame of its own.
        EXPECT_TRUE(dialogo.geometry().contains(caixa.center()))
            << caixa.x() << "," << caixa.y() << " " << caixa.width() << "x" << caixa.height()
            << " outside " << dialogo.x() << "," << dialogo.y() << " " << dialogo.width() << "x"
            << dialogo.height();
    }
}

// Waits for the window system to show the modal window in front, of the type, and notes where
// it stands; then closes it.
template <typename Janela> QRect VeJanela() {
    Janela* janela = nullptr;
    const bool exposta = waitUntil([&] {
        janela = qobject_cast<Janela*>(QApplication::activeModalWidget());
        return janela && janela->isVisible() && janela->windowHandle() &&
               janela->windowHandle()->isExposed();
    });
    EXPECT_TRUE(exposta) << "not shown: " << Janela::staticMetaObject.className();
    if (!exposta)
        return {};
    const QRect lugar = janela->frameGeometry();
    janela->reject();
    return lugar;
}

// A screen's window away from the screen's centre and its top-left corner, where a window the
// program leaves unplaced would go.
class JanelaDaTela : public ConexaoMensagens {
protected:
    void SetUp() override {
        ConexaoMensagens::SetUp();
        tela.setWindowTitle(QStringLiteral("Tela"));
        // In the bottom-right quarter of the screen, whatever its size.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        tela.setGeometry(area.x() + area.width() * 11 / 20, area.y() + area.height() / 2,
                         area.width() * 2 / 5, area.height() * 9 / 20);
        tela.show();
        QApplication::setActiveWindow(&tela);
        ASSERT_TRUE(waitUntil([&] {
            return tela.windowHandle() && tela.windowHandle()->isExposed() &&
                   QApplication::activeWindow() == &tela;
        }));
    }

    void confereSobreATela(const QRect& lugar) const {
        EXPECT_TRUE(tela.geometry().contains(lugar.center()))
            << lugar.x() << "," << lugar.y() << " " << lugar.width() << "x" << lugar.height()
            << " outside " << tela.x() << "," << tela.y() << " " << tela.width() << "x"
            << tela.height();
    }

    QWidget tela;
};

TEST_F(JanelaDaTela, TheErrorWindowOpensOverTheWindowThatRaisedIt) {
    QRect lugar;
    QTimer::singleShot(0, [&] { lugar = VeJanela<TfrmErro>(); });
    // As ExibeMsgErro shows it: no owner, run modally.
    TfrmErro erro(nullptr, QStringLiteral("Falha de teste"));
    interaction().execDialog(erro);
    confereSobreATela(lugar);
}

TEST_F(JanelaDaTela, TheQuestionOpensOverTheWindowThatAsks) {
    QRect lugar;
    QTimer::singleShot(0, [&] { lugar = VeJanela<TfrmQuestionar>(); });
    EXPECT_FALSE(Questionar(QStringLiteral("Sair?"), QStringLiteral("Deseja sair?")));
    confereSobreATela(lugar);
}

// A modal window standing in the screen's bottom-right corner, partly past its edges, as a user
// left the movement window: the dialogs it raises cannot stand centred over it.
class JanelaNoCanto : public ConexaoMensagens {
protected:
    void SetUp() override {
        ConexaoMensagens::SetUp();
        tela.setWindowTitle(QStringLiteral("Movimento"));
        tela.setModal(true);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        tela.setGeometry(area.right() - 636, area.bottom() - 371, 639, 412);
        tela.show();
        QApplication::setActiveWindow(&tela);
        ASSERT_TRUE(waitUntil([&] {
            return tela.windowHandle() && tela.windowHandle()->isExposed() &&
                   QApplication::activeWindow() == &tela;
        }));
    }

    QDialog tela;
};

// Where a window stands with the frame the window system gave it.
QRect ComMoldura(const QWidget& janela) {
    const QMargins m = janela.windowHandle()->frameMargins();
    return janela.geometry().marginsAdded(QMargins(std::max(0, m.left()), std::max(0, m.top()),
                                                   std::max(0, m.right()),
                                                   std::max(0, m.bottom())));
}

// Waits for the modal window in front to be shown by the window system, then for it to stand
// whole within the screen with its frame, over the window that raised it; then closes it.
void VeJanelaInteira(const QWidget& sobre) {
    QWidget* janela = nullptr;
    const bool exposta = waitUntil([&] {
        janela = QApplication::activeModalWidget();
        return janela && janela != &sobre && janela->isVisible() && janela->windowHandle() &&
               janela->windowHandle()->isExposed();
    });
    EXPECT_TRUE(exposta) << "no modal window was shown";
    if (!exposta)
        return;
    const QRect tela = janela->screen()->availableGeometry();
    QRect lugar;
    EXPECT_TRUE(waitUntil([&] {
        lugar = ComMoldura(*janela);
        return tela.contains(lugar);
    })) << janela->metaObject()->className()
        << " at " << lugar.x() << "," << lugar.y() << " " << lugar.width() << "x" << lugar.height()
        << " not within " << tela.width() << "x" << tela.height();
    EXPECT_TRUE(lugar.intersects(sobre.geometry())) << "not over the window";
    if (auto* dialogo = qobject_cast<QDialog*>(janela))
        dialogo->reject();
}

TEST_F(JanelaNoCanto, EachDialogStandsWholeOnTheScreen) {
    const struct {
        const char* nome;
        int janelas; // the modal windows it opens, one after the other
        std::function<void()> abre;
    } casos[] = {
        {"the file dialog after the question", 2,
         [] {
             Questionar(QStringLiteral("Confirmação"),
                        QStringLiteral("Deseja carregar a nota fiscal?"));
             interaction().openFileName(
                 {QStringLiteral("Abrir"), QStringLiteral("Arquivo xml|*.xml"), {}, {}});
         }},
        {"a file dialog", 1,
         [] {
             interaction().saveFileName({QStringLiteral("Exportar Dados"),
                                         QStringLiteral("Excel (*.xls) |*.xls"),
                                         "xls",
                                         {}});
         }},
        {"the question", 1,
         [] { Questionar(QStringLiteral("Sair?"), QStringLiteral("Deseja sair?")); }},
        {"the error window", 1,
         [] {
             TfrmErro erro(nullptr, QStringLiteral("Falha de teste"));
             interaction().execDialog(erro);
         }},
        {"a message", 1,
         [] {
             interaction().showMessage(MessageKind::Warning, QStringLiteral("Atenção"),
                                       QStringLiteral("Pedido sem NF-e"));
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        int vistas = 0;
        // Each window the case opens, in turn.
        std::function<void()> ve = [&] {
            VeJanelaInteira(tela);
            if (++vistas < caso.janelas)
                QTimer::singleShot(0, ve);
        };
        QTimer::singleShot(0, ve);
        caso.abre();
        EXPECT_EQ(vistas, caso.janelas);
    }
}

} // namespace
