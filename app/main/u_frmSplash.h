#pragma once
// The start-up splash: product name, logo, the executable's version and build date, and the
// status line of the start-up steps. Lives until the main window is ready.
#include "ui_frmSplash.h"

#include <QFont>
#include <QWidget>

class TfrmSplash : public QWidget, public Ui::TfrmSplash {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    // Shows a start-up step and lets the window paint it.
    void DefineStatus(const QString& texto);
    // The product name's font.
    static QFont FonteProduto();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Decora();
    void FormShow();
};

extern TfrmSplash* frmSplash;

// The splash's status line when the splash is up; nothing otherwise.
void AvisaSplash(const QString& texto);
