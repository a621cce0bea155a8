#pragma once
// The confirmation window of Questionar: header "Confirmação", the question in a read-only
// text, OK (also Enter) and "Cancel" (also Esc and the close image).
#include "app/library/u_frmPadraoDialog.h"
#include "ui_frmQuestionar.h"

#include <QPointer>

class TfrmQuestionar : public TfrmPadraoDialog, public Ui::TfrmQuestionar {
    Q_OBJECT
public:
    explicit TfrmQuestionar(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate() override;
    void FormShow();

    QPointer<QWidget> sobre_; // the window in front when the question was asked
};

// The question window while it is open.
extern TfrmQuestionar* frmQuestionar;
