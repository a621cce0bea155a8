#pragma once
// The base OK/Cancel dialog: a borderless window with the draggable header (placeholder
// caption "Caption") and its close image, a white client panel for the derived dialog's
// controls, and the bottom bar with OK (default button, result OK) and "Cancel" (cancel
// button, result Cancel). The movement and update windows derive from it.
#include "platform/widgets/borderless.h"

class QPushButton;
class QToolButton;

class TfrmPadraoDialog : public BorderlessDialog {
    Q_OBJECT
public:
    explicit TfrmPadraoDialog(QWidget* parent = nullptr, const QSize& size = QSize(519, 336));

    HeaderPanel* panelBarra() const { return header(); }
    QWidget* panelCliente() const { return clientPanel(); }
    QPushButton* btnAceitar() const { return okButton(); }
    QPushButton* BitBtn1() const { return cancelButton(); }
    QToolButton* butSair() const;

    // Closes with the result Cancel (the close image).
    void butSairClick();

protected:
    // Derived dialogs set themselves up here; the base has nothing to do.
    virtual void FormCreate() {}
};
