/*
 * Builds the error window and the e-mail report behind it. While the window is being built,
 * FormCreate fills in the text and names the picture after the current time. FazImagemErro then
 * captures the screen, writes the error on it as one red line, saves it, and shrinks it into a
 * 1200-pixel square. "Reportar" reads the EMAIL section with LeConfiguracaoEmail, then sends
 * CorpoRelatorio with the picture attached when it still exists. When the window is shown, it
 * places itself over the window that raised the error.
 */
#include "app/data/u_frmErro.h"

#include "platform/widgets/interaction.h"

#include "app/data/u_DM.h"
#include "app/library/u_Biblioteca.h"
#include "app/library/u_BibliotecaImagem.h"
#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_Cursor.h"
#include "app/library/u_Guarda.h"
#include "posprinter/util/kvinifile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

namespace {

const QString kSecaoEmail = QStringLiteral("EMAIL");
constexpr int kLadoImagem = 1200;

QString leEmail(const IniFile& ini, const char* chave) {
    return ini.readString(kSecaoEmail, QString::fromLatin1(chave), QString()).trimmed();
}

} // namespace

bool ConfiguracaoEmail::Completa() const {
    return !smtp.host.isEmpty() && !remetente.address.isEmpty() && !destinatario.address.isEmpty();
}

ConfiguracaoEmail LeConfiguracaoEmail(const QString& arquivo) {
    const IniFile ini(arquivo);
    ConfiguracaoEmail email;
    email.smtp.host = leEmail(ini, "SERVIDOR");
    // A missing PORTA gives 587; the SMTP attempt count is fixed at 3 and cannot be set from the
    // file.
    email.smtp.port = ini.readInteger(kSecaoEmail, QStringLiteral("PORTA"), 587);
    email.smtp.userName = leEmail(ini, "USUARIO");
    // Unlike the other keys, the password is not trimmed, so leading or trailing spaces in it are
    // kept.
    email.smtp.password = ini.readString(kSecaoEmail, QStringLiteral("SENHA"), QString());
    email.smtp.caFile = leEmail(ini, "CERTIFICADO_CA");
    email.smtp.attempts = 3;
    email.remetente = {leEmail(ini, "REMETENTE"), leEmail(ini, "NOME_REMETENTE")};
    email.destinatario = {leEmail(ini, "DESTINATARIO"), leEmail(ini, "NOME_DESTINATARIO")};
    return email;
}

QString NomeArquivoErro(const QDateTime& momento) {
    const QDate d = momento.date();
    const QTime t = momento.time();
    const QLatin1Char zero('0');
    // The seconds are left out and the milliseconds are unpadded: at 14:07 with 45 ms the time
    // part is "140745", and with 450 ms it is "1407450".
    return QStringLiteral("erro_%1%2%3_%4%5%6.jpg")
        .arg(d.day(), 2, 10, zero)
        .arg(d.month(), 2, 10, zero)
        .arg(d.year(), 4, 10, zero)
        .arg(t.hour(), 2, 10, zero)
        .arg(t.minute(), 2, 10, zero)
        .arg(t.msec());
}

TfrmErro::TfrmErro(QWidget* AOwner, const QString& Erro)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint), msgErro(Erro),
      sobre_(raisingWindow()) {
    setupUi(this);
    panelBarra->setTitle(QStringLiteral("Erro"));
    panelBarra->closeButton()->setIcon(IconeRecurso(QStringLiteral(":/pictures/fechar.png")));
    LigaGuardado(panelBarra, &HeaderPanel::closeClicked, this, [this] { butSairClick(); });
    LigaGuardado(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    LigaGuardado(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Button1->installEventFilter(this);
    FormCreate();
}

void TfrmErro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Over the window that raised the error: without a place of its own, a window manager
    // would put the window where it likes.
    placeOver(*this, sobre_);
}

void TfrmErro::FormCreate() {
    memError->setPlainText(msgErro);
    // A relative name, so the picture lands in the current folder; pasta_ records that folder so
    // the report can still find the file if the current folder changes later.
    ArquivoErro = NomeArquivoErro(QDateTime::currentDateTime());
    pasta_ = QDir::currentPath();
    // A picture that cannot be made (a folder the program cannot write, a full disk) goes to
    // the log: no second window in front of the error the user must read.
    try {
        FazImagemErro();
    } catch (const std::exception& erro) {
        qWarning("%s", qUtf8Printable(MensagemDe(erro)));
    }
}

void TfrmErro::FazImagemErro() {
    // Clears any earlier picture with the same name before the new one is written.
    QFile::remove(ArquivoErro);
    QImage tela = CapturaTela();
    {
        // The painter lives in its own block, so painting ends before the image is encoded.
        QPainter pintor(&tela);
        QFont fonte(QStringLiteral("Tahoma"));
        fonte.setPixelSize(13);
        pintor.setFont(fonte);
        pintor.setPen(Qt::red);
        QString linha = memError->toPlainText();
        // Line breaks become spaces so the whole message is drawn as one line from the top-left
        // corner; text wider than the screen is cut off at the right edge.
        linha.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        pintor.drawText(QRect(5, 5, tela.width(), tela.height()), Qt::AlignLeft | Qt::AlignTop,
                        linha);
    }
    // Whole or not at all: a full disk leaves no cut picture behind.
    SaveFileWhole(ArquivoErro, BitmapParaJPEG(tela, 100));
    MiniaturaJPEG(ArquivoErro, kLadoImagem, kLadoImagem);
    QFile::remove(ArquivoErro);
    // The resized file TEMP_REDIM.JPG takes the full-size picture's name.
    QFile::rename(QStringLiteral("TEMP_REDIM.JPG"), ArquivoErro);
}

QString TfrmErro::CorpoRelatorio() const {
    const QString programa = ArquivoDoPrograma();
    // Without the data module the company line is left empty; the blank entry separates the
    // installation details from the error itself.
    const QStringList linhas{
        QStringLiteral("Empresa : ") + (DM ? DM->vEmpresa : QString()),
        QStringLiteral("OS : ") + VersaoWindows(),
        QStringLiteral("Aplicativo : ") + QDir::toNativeSeparators(programa),
        QStringLiteral("Versão : ") + DataHoraArquivo(programa),
        QString(),
        QStringLiteral("Tipo Erro : ") + lblErro->text(),
        memError->toPlainText(),
    };
    return linhas.join(QLatin1Char('\n'));
}

void TfrmErro::Button2Click() {
    const ConfiguracaoEmail email = LeConfiguracaoEmail(ArquivoParametros());
    if (!email.Completa()) {
        if (DM)
            DM->Alerta(QStringLiteral("Reportar"),
                       QStringLiteral("O envio de erros por e-mail não está configurado."));
        return;
    }
    // The wait cursor stays only while espera is in scope, which covers the send.
    const TCursor espera(Qt::WaitCursor);
    MailMessage mensagem;
    mensagem.from = email.remetente;
    mensagem.to = {email.destinatario};
    mensagem.subject = QStringLiteral("Erro Tolbrin Zarazorede");
    mensagem.body = CorpoRelatorio();
    const QString imagem = QDir(pasta_).absoluteFilePath(ArquivoErro);
    // The picture may be missing if FazImagemErro failed, and then the report goes out without an
    // attachment.
    if (QFile::exists(imagem))
        mensagem.attachments = {imagem};
    // If sending throws, the success alert below is not shown.
    SmtpSend(email.smtp, mensagem);
    if (DM)
        DM->AlertaSucess(QStringLiteral("Sucesso"), QStringLiteral("Erro reportado com sucesso!"));
}

void TfrmErro::Button1Click() {
    close();
}

void TfrmErro::butSairClick() {
    close();
}

bool TfrmErro::eventFilter(QObject* objeto, QEvent* evento) {
    // Any key pressed on "&Sair" closes, as its click does.
    if (objeto == Button1 && evento->type() == QEvent::KeyPress) {
        const QString texto = static_cast<QKeyEvent*>(evento)->text();
        // Keys that carry no text, such as Shift or the arrows, pass through unchanged.
        if (!texto.isEmpty()) {
            ExecutaGuardado([this] { Button1Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
