#include "app/library/u_frmQuestionar.h"

#include <QPushButton>

TfrmQuestionar* frmQuestionar = nullptr;

TfrmQuestionar::TfrmQuestionar(QWidget* parent) : TfrmPadraoDialog(parent, QSize(464, 238)) {
    setupUi(panelCliente());
    panelBarra()->setTitle(QStringLiteral("Confirmação"));
    FormCreate();
}

void TfrmQuestionar::FormCreate() {
    MemoAviso->clear();
}

void TfrmQuestionar::showEvent(QShowEvent* event) {
    TfrmPadraoDialog::showEvent(event);
    FormShow();
}

void TfrmQuestionar::FormShow() {
    btnAceitar()->setFocus();
}
