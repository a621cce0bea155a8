#pragma once
// The status window: a dark blue band centred on the main window with one line of text while
// a long operation runs on the user-interface thread. Created on first use and then only
// shown and hidden; its small close image hides it.
#include "ui_frmStatusDFe.h"

#include <QWidget>

class TfrmStatusDFe : public QWidget, public Ui::TfrmStatusDFe {
    Q_OBJECT
public:
    explicit TfrmStatusDFe(QWidget* parent = nullptr);

    void Image1Click();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};

extern TfrmStatusDFe* frmStatusDFe;
