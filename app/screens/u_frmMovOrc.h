#pragma once
// The movement window ("Movimentação"): one step of the orders screen's current order. It
// opens that step's movement row (KV_MOVORC), or appends it with the logged-in user and the
// local time when it does not exist yet, lets the user write its note and, from the shipping
// step on, the order's tracking code; OK saves the row, which asks the database to advance
// the order, saves the order row and refreshes both lists. Cancel, Esc and the close image
// leave without saving and undo what was typed here. Created by the orders screen for each
// movement, shown modally, freed when it closes.
#include "app/library/u_frmPadraoDialog.h"
#include "ui_frmMovOrc.h"

#include <QVariant>

#include <array>

class QAbstractButton;

class TfrmMovOrc : public TfrmPadraoDialog, public Ui::TfrmMovOrc {
    Q_OBJECT
public:
    // Shows step `status` of qryCADORC's current order.
    TfrmMovOrc(QWidget* AOwner, int status);
    ~TfrmMovOrc() override; // clears frmMovOrc

    // Shows a step and opens or appends its movement row.
    void CarregaMov(int AStatus);
    // The step shown.
    int Passo() const { return passo_; }

    // Choosing a step by its picture: only a user whose flag for it is exactly "S".
    void imgPagoClick();
    void imgSeparadoClick();
    void imgFaturadoClick();
    void imgEnviadoClick();
    void imgFinalizadoClick();
    void btnAceitarClick();
    // The tracking web page of the typed code.
    void butRastreioClick();
    // The hidden tracking button: the latest event in an alert.
    void AdvGlowButton1Click();

    // Cancel, Esc and the close image: undoes this window's edits, then closes.
    void reject() override;

private:
    void EscolhePasso(int passo);
    void DesfazEdicoes();

    int passo_ = 0;
    std::array<QWidget*, 6> coloridas_{};
    std::array<QWidget*, 6> cinzas_{};
    // The order row as this window found it, to undo the tracking code typed here.
    bool pedidoEmEdicao_ = false;
    int pendentesPedido_ = 0;
    QVariant rastreioOriginal_;
};

// The movement window while it is open.
extern TfrmMovOrc* frmMovOrc;
