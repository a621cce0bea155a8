#pragma once
// The login dialog: a user name and a password looked up in the user table. The row found
// stays open in the data module's qryLogin as the logged-in user. Created once, owned by the
// main window, shown modally at start-up and by "Trocar Usuario". Four failures within one
// showing, or closing it while nobody is logged in, end the program.
#include "ui_frmLogin.h"

#include <QDialog>

class HeaderPanel;
class QToolButton;

class TfrmLogin : public QDialog, public Ui::TfrmLogin {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* owner = nullptr);
    ~TfrmLogin() override;

    // The header: the title "Login", the gear (connection settings) and the close image.
    HeaderPanel* panelBarra;
    QToolButton* butSeting;
    QToolButton* butSair() const;

    // Failed attempts within the current showing.
    int tentativas = 0;

    // Lays the hidden dialog out, its fonts loaded, so that its first showing is quick.
    void Prepara();
    // Shows the dialog modally; when it closes, a user is logged in or the program has ended.
    void Executa();

    // One login attempt with the two edits' texts as typed.
    void butLoginClick();
    // The connection settings, applied at once, so a wrong host can be corrected here.
    void butSetingClick();
    void butSairClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Decora();
    void FormShow();
    // Enter moves to the next control in tab order; true when the key was taken.
    bool FormKeyDown(const QKeyEvent& tecla);
    void edtSenhaExit(const QFocusEvent& saida);
    // After the dialog has closed, whatever closed it: ends the program unless a user is
    // logged in.
    void FormClose();
    void Falhou();

    bool mostrando_ = false;
    bool tentando_ = false;
};

extern TfrmLogin* frmLogin;
