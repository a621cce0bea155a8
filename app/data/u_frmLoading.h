#pragma once
// The wait window: a small panel centred over the window that waits (its parent's window, else
// the active one, else the screen), with the animated wait picture "ajax-loader.gif" (beside
// the executable; written there from the program's resources when missing); modal, so the
// windows behind it take no input while they stay in sight. Opened and closed around the base
// search form's search, and by TEsperaServidor while a call to the middleware takes long, with
// "Cancelar" (and Esc) to give the call up.
#include "platform/data/kvremotewait.h"
#include "ui_frmLoading.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMovie;
class QPushButton;

class TfrmLoading : public QWidget, public Ui::TfrmLoading {
    Q_OBJECT
public:
    explicit TfrmLoading(QWidget* parent = nullptr);
    ~TfrmLoading() override;

    QMovie* Animacao() const { return animacao_; }
    // Shows "Cancelar", which (like Esc) calls desistir; without it the window only waits.
    void PermiteDesistir(std::function<void()> desistir);
    QPushButton* butCancelar() const { return butCancelar_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void butCancelarClick();
    // Where the panel goes: the middle of this rectangle.
    QRect AreaEsperada() const;

    QMovie* animacao_ = nullptr;
    QPushButton* butCancelar_ = nullptr;
    std::function<void()> desistir_;
};

// The wait window while it is open.
extern TfrmLoading* frmLoading;

// What the user sees while a call to the middleware made on the interface thread waits for
// its answer: no input reaches the program's windows (nothing can be clicked twice), and after
// a moment the wait window with the wait cursor, whose "Cancelar" gives the call up.
class TEsperaServidor : public QObject, public RemoteCallWaiter {
    Q_OBJECT
public:
    TEsperaServidor() = default;
    ~TEsperaServidor() override;

    void callStarted() override;
    void callSlow(std::function<void()> giveUp) override;
    void callEnded() override;

    // The wait window of the call that waits now, once it shows.
    TfrmLoading* Janela() const { return janela_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool DaJanela(QObject* objeto) const;
    void FechaJanela();

    QPointer<TfrmLoading> janela_;
    bool filtrando_ = false;
};
