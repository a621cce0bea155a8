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
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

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

} // namespace
