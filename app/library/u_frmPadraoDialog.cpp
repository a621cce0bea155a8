/*
 * Gives the header's close button its image from a resource and makes its handler reject the
 * dialog, so the close image ends the dialog with Cancel.
 */
#include "app/library/u_frmPadraoDialog.h"
#include "app/library/u_BibliotecaImagem.h"

#include <QToolButton>

TfrmPadraoDialog::TfrmPadraoDialog(QWidget* parent, const QSize& size)
    : BorderlessDialog(parent, size) {
    butSair()->setIcon(IconeRecurso(QStringLiteral(":/pictures/fechar.png")));
}

QToolButton* TfrmPadraoDialog::butSair() const {
    return header()->closeButton();
}

void TfrmPadraoDialog::butSairClick() {
    reject();
}
