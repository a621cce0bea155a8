// The quick observation of an order holds no more than its column: the memo refuses an edit
// that would pass it and says how much is left, so what the user sees is what is saved.
#include "orcteste.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class OrcObservacao : public OrcTest {
protected:
    void SetUp() override {
        OrcTest::SetUp();
        entraComo("ADMIN", "admin");
        abreTela();
    }
    QString salvo(const QString& loja, int id) {
        return noServidor(
            QStringLiteral("select kv_obs_rapida from cadorc where loja = '%1' and id = %2")
                .arg(loja)
                .arg(id));
    }
    QLabel* restantes() { return frmORC->findChild<QLabel*>("cxDBMemo1Restantes"); }
};

TEST_F(OrcObservacao, TheMemoTakesNoMoreThanTheColumnAndSaysWhatIsLeft) {
    escolhe(0);
    const auto [loja, id] = pedidoNoStatus(0);
    vaiPara(loja, id);
    frmORC->Observaes1->trigger();
    QPlainTextEdit& memo = *frmORC->cxDBMemo1;
    ASSERT_NE(restantes(), nullptr);
    memo.setPlainText(QStringLiteral("Ligar antes."));
    EXPECT_TRUE(restantes()->isVisible());
    EXPECT_EQ(restantes()->text(), QStringLiteral("Restam 48 de 60 caracteres"));

    // A paste that would not fit is refused whole, with what it would have needed.
    const QString longo = QStringLiteral("Entregar após as 18h, portão azul; se ninguém "
                                         "atender, deixar com a vizinha do 12.");
    ASSERT_EQ(longo.size(), 82);
    memo.setPlainText(longo);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Ligar antes."));
    EXPECT_EQ(DM->qryCADORC.fieldByName("KV_OBS_RAPIDA").asString(),
              QStringLiteral("Ligar antes."));
    EXPECT_EQ(restantes()->text(), QStringLiteral("Não cabe: o texto teria 82 de 60 caracteres"));

    // Typing stops at the column's size: the keys past it are refused one by one.
    const QString digitado = QStringLiteral("Entregar apos as 18h, portao azul; se ninguem "
                                            "atender, deixar com a vizinha do 12.");
    memo.clear();
    memo.setFocus();
    QTest::keyClicks(&memo, digitado);
    EXPECT_EQ(memo.toPlainText(), digitado.left(60));
    EXPECT_EQ(restantes()->text(), QStringLiteral("Não cabe: o texto teria 61 de 60 caracteres"));
    memo.moveCursor(QTextCursor::End);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(restantes()->text(), QStringLiteral("Restam 1 de 60 caracteres"));

    // What is saved is what the memo shows.
    frmORC->butSalvarObs->click();
    EXPECT_EQ(salvo(loja, id), digitado.left(59));
    EXPECT_EQ(memo.toPlainText(), digitado.left(59));
}

} // namespace
