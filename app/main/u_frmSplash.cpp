/*
 * Builds the splash as a fixed 625×154 frameless window coloured through palettes. On each show it
 * centres itself and fills the version and build lines from the executable. The global frmSplash
 * lets AvisaSplash reach the window from anywhere. The destructor clears that pointer only while
 * it still names this window, and after that AvisaSplash does nothing.
 */
#include "app/main/u_frmSplash.h"

#include "app/library/u_BibliotecaImagem.h"
#include "app/library/u_BibliotecaSistema.h"

#include <QApplication>
#include <QScreen>

TfrmSplash* frmSplash = nullptr;

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setupUi(this);
    setFixedSize(625, 154);
    Decora();
}

void TfrmSplash::Decora() {
    // A black frame round a white panel. Colours and fonts are set directly: a style sheet
    // would cost the start-up a style engine of its own.
    setAutoFillBackground(true);
    QPalette moldura = palette();
    moldura.setColor(QPalette::Window, Qt::black);
    setPalette(moldura);
    QPalette painel = Panel1->palette();
    painel.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(painel);
    lblProduto->setFont(FonteProduto());
    QPalette produto = lblProduto->palette();
    produto.setColor(QPalette::WindowText, QColor(0x69, 0x69, 0x69));
    lblProduto->setPalette(produto);
    Image1->setPixmap(PixmapRecurso(QStringLiteral(":/pictures/logo.png")));
}

QFont TfrmSplash::FonteProduto() {
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(48);
    return fonte;
}

TfrmSplash::~TfrmSplash() {
    if (frmSplash == this)
        frmSplash = nullptr;
}

void TfrmSplash::DefineStatus(const QString& texto) {
    lblstatus->setText(texto);
    // Runs the pending events so the new text paints while the start-up work holds the thread; any
    // other queued events run here too.
    QApplication::processEvents();
}

void TfrmSplash::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void TfrmSplash::FormShow() {
    // With no screen the window keeps its position; otherwise its centre lands on the centre of
    // the screen's available area.
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    const QString programa = ArquivoDoPrograma();
    lblVersao->setText(QStringLiteral("Versão : ") + VersaoArquivo(programa));
    lblCompilacao->setText(QStringLiteral("Build ") + DataHoraArquivo(programa));
}

void AvisaSplash(const QString& texto) {
    if (frmSplash)
        frmSplash->DefineStatus(texto);
}
