// The connection dialog's refusals, shown by the real message service: each box opens over
// the dialog it refuses, not wherever the window system puts a window without a parent.
#include "tests/app/apptest.h"

#include "app/data/u_frmConfigConexao.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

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

TEST_F(ConexaoMensagens, ARefusalOpensOverTheDialog) {
    TfrmConfigConexao dialogo;
    dialogo.move(300, 200);
    QWidget* pai = nullptr;
    QRect caixa;
    QString texto;
    // When the box shows, where it stands and over what; then it is closed.
    QTimer vigia;
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        pai = box->parentWidget();
        caixa = box->frameGeometry();
        texto = box->text();
        box->accept();
    });
    vigia.start();
    // With the dialog running, OK on empty values; the click returns once the box is closed.
    QTimer::singleShot(0, &dialogo, [&] {
        dialogo.btnAceitar()->click();
        dialogo.reject();
    });
    dialogo.exec();
    EXPECT_EQ(texto, QStringLiteral("Informe o campo \"Base de Dados\"."));
    EXPECT_EQ(pai, &dialogo);
    EXPECT_TRUE(dialogo.frameGeometry().contains(caixa.center()))
        << caixa.x() << "," << caixa.y() << " outside " << dialogo.x() << "," << dialogo.y();
}

} // namespace
