// What the start-up leaves for later or for another thread: the reports' fonts wait for the
// first report, and the main window's picture is decoded and stretched off the start's path,
// then follows the size of the area it fills.
#include "tests/app/apptest.h"
#include "tests/common/waituntil.h"

#include "app/data/u_DM.h"
#include "app/main/u_Programa.h"
#include "app/main/u_frmPrincipal.h"

#include <QFontInfo>
#include <QMdiArea>

namespace {

class Adiado : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        escreveParam({});
        IniciaPrograma();
    }

    static QString familia(const char* pedida) {
        return QFontInfo(QFont(QString::fromLatin1(pedida))).family();
    }

    // The picture the area below the ribbon shows; empty while it shows its plain colour.
    static QImage fundo() { return frmPrincipal->Image3->background().texture().toImage(); }
    static QSize area() { return frmPrincipal->Image3->viewport()->size(); }
};

TEST_F(Adiado, TheScreensFontComesAtStartTheReportsFontsWithTheFirstReport) {
    EXPECT_EQ(familia("Tahoma"), "Tahoma");
    EXPECT_NE(familia("Arial"), "Liberation Sans");
    DM->RvProject();
    EXPECT_EQ(familia("Arial"), "Liberation Sans");
    EXPECT_EQ(familia("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(familia("Tahoma"), "Tahoma");
}

TEST_F(Adiado, ThePictureArrivesFromItsThreadStretchedToTheAreaAndFollowsIt) {
    ASSERT_TRUE(waitUntil([] { return fundo().size() == area(); }))
        << "picture " << fundo().width() << "x" << fundo().height() << ", area " << area().width()
        << "x" << area().height();
    // The picture, not the plain colour.
    const QImage imagem = fundo();
    EXPECT_NE(imagem.pixel(imagem.width() / 4, imagem.height() / 4),
              imagem.pixel(imagem.width() * 3 / 4, imagem.height() * 3 / 4));
    frmPrincipal->showNormal();
    frmPrincipal->resize(900, 650);
    const QSize nova = area();
    ASSERT_NE(nova, imagem.size());
    EXPECT_TRUE(waitUntil([&] { return fundo().size() == nova; }))
        << "picture " << fundo().width() << "x" << fundo().height() << ", area " << nova.width()
        << "x" << nova.height();
}

} // namespace
