#include "app/screens/u_frmLogin.h"

#include "app/data/u_DM.h"
#include "app/data/u_frmConfigConexao.h"
#include "app/library/u_BibliotecaImagem.h"
#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_Guarda.h"
#include "platform/widgets/borderless.h"
#include "platform/widgets/interaction.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>

TfrmLogin* frmLogin = nullptr;

namespace {

constexpr int kLimiteTentativas = 3;
constexpr int kLadoEngrenagem = 16;

// The connection button's gear, drawn: typed as "⚙" it would need a font of its own on the
// way to the login, and a search through the machine's fonts where the interface font lacks
// the sign.
QIcon IconeEngrenagem() {
    QPixmap figura(kLadoEngrenagem, kLadoEngrenagem);
    figura.fill(Qt::transparent);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.translate(kLadoEngrenagem / 2.0, kLadoEngrenagem / 2.0);
    // A toothed ring round a dot, as the sign is drawn.
    pintor.setPen(QPen(Qt::white, 1.4));
    pintor.setBrush(Qt::NoBrush);
    pintor.drawEllipse(QPointF(0, 0), 3.9, 3.9);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::white);
    pintor.drawEllipse(QPointF(0, 0), 1.2, 1.2);
    for (int dente = 0; dente < 8; ++dente) {
        pintor.drawRect(QRectF(-1.0, -6.6, 2.0, 2.3));
        pintor.rotate(45);
    }
    return QIcon(figura);
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), panelBarra(new HeaderPanel(this)),
      butSeting(new QToolButton(panelBarra)) {
    setWindowTitle(QStringLiteral("Tolbrin Vaduvuzu - Módulo Zarazorede Win"));
    setFixedSize(388, 222);
    auto* corpo = new QWidget(this);
    setupUi(corpo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panelBarra);
    layout->addWidget(corpo, 1);

    panelBarra->setTitle(QStringLiteral("Login"));
    butSair()->setIcon(IconeRecurso(QStringLiteral(":/pictures/fechar.png")));
    butSeting->setObjectName(QStringLiteral("butSeting"));
    butSeting->setIcon(IconeEngrenagem());
    butSeting->setIconSize(QSize(kLadoEngrenagem, kLadoEngrenagem));
    butSeting->setToolTip(QStringLiteral("Conexão"));
    butSeting->setAutoRaise(true);
    butSeting->setFocusPolicy(Qt::NoFocus);
    Decora();
    // The gear sits just before the close image.
    auto* cabecalho = static_cast<QBoxLayout*>(panelBarra->layout());
    cabecalho->insertWidget(cabecalho->indexOf(butSair()), butSeting);

    LigaGuardado(butLogin, &QPushButton::clicked, this, [this] { butLoginClick(); });
    LigaGuardado(butSeting, &QToolButton::clicked, this, [this] { butSetingClick(); });
    LigaGuardado(panelBarra, &HeaderPanel::closeClicked, this, [this] { butSairClick(); });
    // The form sees the keys before its controls; the password edit reports leaving it.
    for (QWidget* controle : {static_cast<QWidget*>(edtUsuario), static_cast<QWidget*>(edtSenha),
                              static_cast<QWidget*>(butLogin)})
        controle->installEventFilter(this);
}

// Colours and fonts are set directly where a style sheet would cost the dialog a style engine
// of its own on the way to the first login.
void TfrmLogin::Decora() {
    imgLogo->setPixmap(PixmapRecurso(QStringLiteral(":/pictures/logo.png")));
    QFont produto(QStringLiteral("Tahoma"));
    produto.setPixelSize(22);
    produto.setBold(true);
    lblProduto->setFont(produto);
    QPalette cinza = lblProduto->palette();
    cinza.setColor(QPalette::WindowText, QColor(0x69, 0x69, 0x69));
    lblProduto->setPalette(cinza);
}

TfrmLogin::~TfrmLogin() {
    if (frmLogin == this)
        frmLogin = nullptr;
}

QToolButton* TfrmLogin::butSair() const {
    return panelBarra->closeButton();
}

void TfrmLogin::Prepara() {
    ensurePolished();
    layout()->activate();
}

void TfrmLogin::Executa() {
    interaction().execDialog(*this);
    FormClose();
}

void TfrmLogin::FormClose() {
    // The dialog is hidden and kept for the next change of user.
    if (!DM || !DM->UsuarioLogado())
        TerminaPrograma();
}

void TfrmLogin::showEvent(QShowEvent* event) {
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    FormShow();
}

void TfrmLogin::FormShow() {
    // Moving the focus here is no attempt, whichever edit had it.
    mostrando_ = true;
    tentativas = 0;
    edtUsuario->setFocus();
    mostrando_ = false;
}

void TfrmLogin::butLoginClick() {
    // One attempt at a time: focus moves inside an attempt start none of their own.
    if (tentando_)
        return;
    tentando_ = true;
    const auto fim = qScopeGuard([this] { tentando_ = false; });

    RemoteDataSet& login = DM->qryLogin;
    Param& nome = login.paramByName(QStringLiteral("NOME"));
    Param& senha = login.paramByName(QStringLiteral("SENHA"));
    const QVariant nomeAnterior = nome.value();
    const QVariant senhaAnterior = senha.value();
    nome.setAsString(edtUsuario->text());
    senha.setAsString(edtSenha->text());
    // The current user is released only once the server has answered: an attempt the user
    // gives up keeps them (the batched open fetches before it closes). From an answered
    // attempt on, until one succeeds, nobody is logged in.
    BatchOpenResult resposta;
    try {
        resposta = DM->DwConexao.openDataSets({&login});
    } catch (const EAbort&) {
        nome.setValue(nomeAnterior);
        senha.setValue(senhaAnterior);
        throw;
    }
    if (resposta.error) {
        // Not counted: the user may retry or correct the connection through the gear.
        DM->ExibeErroConexao(QStringLiteral("Aguarde alguns instantes : "), resposta.message);
        return;
    }
    if (login.isEmpty()) {
        Falhou();
        return;
    }
    accept();
}

void TfrmLogin::Falhou() {
    edtUsuario->setFocus();
    ++tentativas;
    DM->qryLogin.close();
    if (tentativas > kLimiteTentativas) {
        DM->ExibeMsgErro(QStringLiteral("Erro Login"), QStringLiteral("Tentativas esgotadas!"));
        // Closed with nobody logged in: FormClose ends the program.
        reject();
        return;
    }
    DM->ExibeMsgErro(QStringLiteral("Erro Login"),
                     QStringLiteral("Usuario ou senha inválidos (%1)").arg(tentativas));
}

void TfrmLogin::butSetingClick() {
    TfrmConfigConexao configuracao;
    interaction().execDialog(configuracao);
}

void TfrmLogin::butSairClick() {
    close();
}

void TfrmLogin::keyPressEvent(QKeyEvent* event) {
    // There is no Cancel here: Esc does not close the dialog (and so end the program).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmLogin::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && FormKeyDown(*static_cast<QKeyEvent*>(evento)))
        return true;
    if (objeto == edtSenha && evento->type() == QEvent::FocusOut)
        edtSenhaExit(*static_cast<QFocusEvent*>(evento));
    return QDialog::eventFilter(objeto, evento);
}

bool TfrmLogin::FormKeyDown(const QKeyEvent& tecla) {
    if (tecla.key() != Qt::Key_Return && tecla.key() != Qt::Key_Enter)
        return false;
    focusNextChild();
    return true;
}

void TfrmLogin::edtSenhaExit(const QFocusEvent& saida) {
    // Only a move to another control of this dialog leaves the edit: another window coming
    // up in front does not.
    QWidget* destino = QApplication::focusWidget();
    if (mostrando_ || !destino || destino == edtSenha || !isAncestorOf(destino))
        return;
    // Pressing "Entrar" with the mouse moves the focus to it first; the click that follows
    // makes the one attempt of that action.
    if (destino == butLogin && saida.reason() == Qt::MouseFocusReason)
        return;
    ExecutaGuardado([this] { butLoginClick(); });
}
