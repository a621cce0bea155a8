/*
 * Builds the confirmation form in the base dialog's client panel and clears the question text. It
 * remembers the window raised at construction, and each time it is shown it places itself over
 * that window and focuses OK.
 */
#include "app/library/u_frmQuestionar.h"

#include "platform/widgets/interaction.h"

#include <QPushButton>

TfrmQuestionar* frmQuestionar = nullptr;

TfrmQuestionar::TfrmQuestionar(QWidget* parent)
    : TfrmPadraoDialog(parent, QSize(464, 238)), sobre_(raisingWindow()) {
    setupUi(panelCliente());
    panelBarra()->setTitle(QStringLiteral("Confirmação"));
    FormCreate();
}

void TfrmQuestionar::FormCreate() {
    MemoAviso->clear();
}

void TfrmQuestionar::showEvent(QShowEvent* event) {
    TfrmPadraoDialog::showEvent(event);
    // Over the window that asks, rather than the screen's centre.
    placeOver(*this, sobre_);
    FormShow();
}

void TfrmQuestionar::FormShow() {
    btnAceitar()->setFocus();
}
