#pragma once
// The wait window: a semi-transparent window over the whole screen with the animated wait
// picture "ajax-loader.gif" (beside the executable; written there from the program's
// resources when missing). Opened and closed around the base search form's search.
#include "ui_frmLoading.h"

#include <QWidget>

class QMovie;

class TfrmLoading : public QWidget, public Ui::TfrmLoading {
    Q_OBJECT
public:
    explicit TfrmLoading(QWidget* parent = nullptr);
    ~TfrmLoading() override;

    QMovie* Animacao() const { return animacao_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();

    QMovie* animacao_ = nullptr;
};

// The wait window while it is open.
extern TfrmLoading* frmLoading;
