#pragma once
// The error window: the error's title and text, "Reportar" and "&Sair". While it is being
// created it photographs the screen (as it was when the error came up), writes the error text
// on the picture and keeps it as "erro_<ddmmyyyy_hhnn><milliseconds>.jpg" in the current
// folder, fitted into 1200 x 1200 at JPEG quality 60; "Reportar" e-mails that picture with a
// short description of the installation to the maintainers.
#include "platform/net/kvsmtp.h"
#include "ui_frmErro.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

// The report's mail settings: section "EMAIL" of "Param.cfg", plain text, never written by
// the program: SERVIDOR, PORTA (587 when absent), USUARIO, SENHA, REMETENTE, NOME_REMETENTE,
// DESTINATARIO, NOME_DESTINATARIO and, for a server whose certificate comes from a private
// authority, CERTIFICADO_CA (a CA bundle file).
struct ConfiguracaoEmail {
    SmtpSettings smtp;
    MailAddress remetente;
    MailAddress destinatario;
    // The server, the sender and the recipient are all given.
    bool Completa() const;
};
ConfiguracaoEmail LeConfiguracaoEmail(const QString& arquivo);

// "erro_" + ddmmyyyy_hhnn + the milliseconds without leading zeros + ".jpg".
QString NomeArquivoErro(const QDateTime& momento);

class TfrmErro : public QDialog, public Ui::TfrmErro {
    Q_OBJECT
public:
    TfrmErro(QWidget* AOwner, const QString& Erro);

    QString msgErro;
    QString ArquivoErro; // the picture's name, in the folder where it was written
    QString PastaArquivoErro() const { return pasta_; }

    void Button2Click(); // "Reportar"
    void Button1Click(); // "&Sair"
    void butSairClick();

    // The report's text lines.
    QString CorpoRelatorio() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FazImagemErro();

    QString pasta_;
    QPointer<QWidget> sobre_; // the window in front when the error was raised
};
