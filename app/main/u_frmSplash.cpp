#include "app/main/u_frmSplash.h"

#include "app/library/u_BibliotecaSistema.h"

#include <QApplication>
#include <QScreen>

TfrmSplash* frmSplash = nullptr;

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setupUi(this);
    setFixedSize(625, 154);
}

TfrmSplash::~TfrmSplash() {
    if (frmSplash == this)
        frmSplash = nullptr;
}

void TfrmSplash::DefineStatus(const QString& texto) {
    lblstatus->setText(texto);
    QApplication::processEvents();
}

void TfrmSplash::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void TfrmSplash::FormShow() {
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
