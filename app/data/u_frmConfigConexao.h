#pragma once
// The connection settings dialog: the database ("BASE") and the server's address ("IP"),
// with the middleware login and password kept in hidden edits. OK writes the four values to
// "Param.cfg"; opened from the login dialog (live mode) it also applies them at once.
#include "platform/widgets/borderless.h"
#include "ui_frmConfigConexao.h"

class TfrmConfigConexao : public BorderlessDialog, public Ui::TfrmConfigConexao {
    Q_OBJECT
public:
    explicit TfrmConfigConexao(QWidget* parent = nullptr);

    // True when the dialog was opened because the settings file is missing.
    bool flag = false;

    QPushButton* btnAceitar() const { return okButton(); }
    void btnAceitarClick();
    void butSairClick();

private:
    void FormCreate();
};
