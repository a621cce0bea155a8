#pragma once
// The connection settings dialog: the database ("BASE"), the server's address ("IP") and the
// middleware login and password. OK writes the four values to "Param.cfg"; opened from the
// login dialog (live mode) it also applies them at once. A value the file cannot hold (an
// empty base or address, a letter outside the ANSI page the file is written in) is refused
// with a message and the dialog stays open.
#include "platform/widgets/borderless.h"
#include "ui_frmConfigConexao.h"

struct ConnectionSettings;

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
    // True when every edit holds a value the file can store; otherwise the user is told what
    // is wrong and the edit takes the focus.
    bool ValoresValidos();
    ConnectionSettings Valores() const;
};
