#include "app/main/u_frmPrincipal.h"

#include "app/data/u_DM.h"
#include "app/library/u_BibliotecaImagem.h"
#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_Guarda.h"
#include "app/main/u_Programa.h"
#include "app/main/u_frmPrincipalFundo.h"
#include "app/main/u_frmSplash.h"
#include "app/screens/u_FrmCarteira.h"
#include "app/screens/u_frmCRM.h"
#include "app/screens/u_frmLogin.h"
#include "app/screens/u_frmORC.h"
#include "app/screens/u_frmUsuarios.h"
#include "platform/widgets/borderless.h"
#include "platform/widgets/interaction.h"
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_pasta.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTimer>

TfrmPrincipal* frmPrincipal = nullptr;

namespace {

constexpr int kCorFundo = 5526617;
constexpr int kLocalePortugues = 1046;
const int kLarguraPainel[TfrmPrincipal::pnQuantidade] = {150, 250, 250, 200, 200};
const char* const kTextoPainel[TfrmPrincipal::pnQuantidade] = {
    "Operador :", "Servidor :", "últ. alteração :", "Versao", "Registro :"};
// The ribbon's look. Style sheets cost Qt a style engine and a pass over every widget they
// reach, so the ribbon gets its sheet, and its pictures, only when the window is first shown,
// after the login.
const char kEstiloRibbon[] =
    "#dxRibbon1::pane { background: white; border: none; border-bottom: 1px solid #d4d4d4; }\n"
    "#dxRibbon1 > QTabBar::tab { background: white; color: #444444; padding: 5px 16px; border: "
    "none; }\n"
    "#dxRibbon1 > QTabBar::tab:selected { color: #2b579a; border-bottom: 2px solid #2b579a; }\n"
    "#dxRibbon1 QToolButton { color: #262626; border: 1px solid transparent; padding: 2px; }\n"
    "#dxRibbon1 QToolButton:hover { background: #cde6f7; border: 1px solid #92c0e0; }\n"
    "#dxRibbon1 QToolButton:pressed { background: #92c0e0; }";

} // namespace

TfrmPrincipal::TfrmPrincipal(QWidget* parent)
    : QMainWindow(parent),
      fundo_(new TFundoPrincipal(QStringLiteral(":/pictures/fundo.jpg"), this)) {
    // Set before the creation handler runs: the data module writes the status bar through it.
    frmPrincipal = this;
    DefineJanelaPrincipal(this);
    try {
        setupUi(this);
        CriaPaineis();
        LigaRibbon();
        Image3->setBackground(delphiColor(kCorFundo));
        connect(fundo_, &TFundoPrincipal::Pronto, this, [this](const QImage& imagem) {
            if (imagem.size() == Image3->viewport()->size())
                Image3->setBackground(QPixmap::fromImage(imagem));
        });
        Image3->viewport()->installEventFilter(this);
        FormCreate();
    } catch (...) {
        frmPrincipal = nullptr;
        DefineJanelaPrincipal(nullptr);
        throw;
    }
}

TfrmPrincipal::~TfrmPrincipal() {
    // The screens go first, while the data module they use is still there; the program is
    // ending, so nothing is asked.
    qDeleteAll(Image3->subWindowList());
    delete DM;
    if (frmPrincipal == this)
        frmPrincipal = nullptr;
    if (JanelaPrincipal() == this)
        DefineJanelaPrincipal(nullptr);
}

void TfrmPrincipal::FormCreate() {
    CarregaTraducao();
    AvisaSplash(QStringLiteral("Criando modulo de dados"));
    new TDM(this);
    AvisaSplash(QStringLiteral("Criando modulo de Nota Fiscal Eletronica"));
    AvisaSplash(QStringLiteral("Buscando atualizações"));
    // The login comes next: its window is made while the server answers the check.
    QTimer::singleShot(0, this, [this] { PreparaLogin(); });
    // A failed check (the server cannot be reached) is shown and the start goes on.
    ExecutaGuardado([] { DM->AtualizaSistema(); });
}

void TfrmPrincipal::CarregaTraducao() {
    cxLocalizer1.SetFileName(ArquivoTraducao());
    cxLocalizer1.SetActive(true);
    cxLocalizer1.SetLocale(kLocalePortugues);
}

QString TfrmPrincipal::ArquivoTraducao() {
    const QString arquivo = PastaDoPrograma() + QStringLiteral("TradDev.ini");
    // A folder the program cannot write does not stop it: the texts are compiled in.
    if (QFileInfo(arquivo).isFile() || GravaRecurso(RecursoTraducao(), arquivo))
        return arquivo;
    return RecursoTraducao();
}

void TfrmPrincipal::CriaPaineis() {
    for (int i = 0; i < pnQuantidade; ++i) {
        auto* painel = new QLabel(QString::fromUtf8(kTextoPainel[i]), StatusBar1);
        painel->setObjectName(QStringLiteral("Painel%1").arg(i));
        // At least the design width, wider when the text needs it (a long company name).
        painel->setMinimumWidth(kLarguraPainel[i]);
        painel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        painel->setContentsMargins(4, 0, 4, 0);
        StatusBar1->addWidget(painel);
        paineis_.append(painel);
    }
}

void TfrmPrincipal::LigaRibbon() {
    // "Pedido Venda" is shown: hidden, the orders screen could not be reached at all.
    dxBarLargeButton11->setVisible(true);
    LigaGuardado(dxBarLargeButton11, &QToolButton::clicked, this,
                 [this] { dxBarLargeButton11Click(); });
    LigaGuardado(dxBarLargeButton48, &QToolButton::clicked, this,
                 [this] { dxBarLargeButton48Click(); });
    LigaGuardado(dxBarLargeButton49, &QToolButton::clicked, this,
                 [this] { dxBarLargeButton49Click(); });
    LigaGuardado(dxBarLargeButton36, &QToolButton::clicked, this,
                 [this] { dxBarLargeButton36Click(); });
    LigaGuardado(dxBarLargeButton37, &QToolButton::clicked, this,
                 [this] { dxBarLargeButton37Click(); });
}

void TfrmPrincipal::EscrevePainel(int painel, const QString& texto) {
    paineis_.at(painel)->setText(texto);
}

QString TfrmPrincipal::TextoPainel(int painel) const {
    return paineis_.at(painel)->text();
}

bool TfrmPrincipal::VerificaDireito(const QString& direito) {
    if (DM && DM->DireitoConcedido(direito))
        return true;
    if (DM)
        DM->Alerta(QStringLiteral("Atenção!"), QStringLiteral("Acesso negado!"));
    return false;
}

// The screens behind the entries come with their own units; until a screen exists its entry
// checks the right and opens nothing.
void TfrmPrincipal::dxBarLargeButton11Click() {
    if (VerificaDireito(QStringLiteral("PEDIDOS")))
        AbreTela(frmORC);
}

// The CRM and wallet screens fill the MDI area.
static void MaximizaTela(QWidget* tela) {
    if (auto* janela = qobject_cast<QMdiSubWindow*>(tela->parentWidget()))
        janela->showMaximized();
}

void TfrmPrincipal::dxBarLargeButton48Click() {
    if (VerificaDireito(QStringLiteral("CRM")))
        MaximizaTela(AbreTela(frmCRM));
}

void TfrmPrincipal::dxBarLargeButton49Click() {
    if (VerificaDireito(QStringLiteral("CRM")))
        MaximizaTela(AbreTela(FrmCarteira));
}

void TfrmPrincipal::dxBarLargeButton36Click() {
    if (VerificaDireito(QStringLiteral("USUARIOS")))
        AbreTela(frmUsuarios);
}

void TfrmPrincipal::dxBarLargeButton37Click() {
    // A screen was opened under the rights of the user who opened it: none outlives that user.
    if (FechaTelas())
        MostraLogin(true);
}

bool TfrmPrincipal::FechaTelas() {
    for (QMdiSubWindow* tela : Image3->subWindowList()) {
        // Each screen closes as its own close does, asking about an unsaved change; one the
        // user keeps open keeps the user too.
        if (!tela->close())
            return false;
        // Gone now, not later: its entry creates a new one for the next user.
        delete tela;
    }
    return true;
}

void TfrmPrincipal::PreparaLogin() {
    if (!frmLogin)
        frmLogin = new TfrmLogin(this);
    if (!frmLogin->isVisible())
        frmLogin->Prepara();
}

void TfrmPrincipal::MostraLogin(bool limpa) {
    PreparaLogin();
    if (limpa) {
        frmLogin->edtUsuario->clear();
        frmLogin->edtSenha->clear();
    }
    frmLogin->Executa();
    if (DM && DM->UsuarioLogado()) {
        EscrevePainel(pnOperador, QStringLiteral("Usuario : ") +
                                      DM->qryLogin.fieldByName(QStringLiteral("NOME")).asString());
    }
}

void TfrmPrincipal::FechaTelaAtiva() {
    if (QMdiSubWindow* tela = Image3->currentSubWindow()) {
        tela->close();
        return;
    }
    QWidget* ativa = QApplication::activeWindow();
    if (ativa && ativa != this)
        ativa->close();
}

void TfrmPrincipal::RegistraTela(QWidget* tela, std::function<void()> aoFechar) {
    auto* janela = Image3->addSubWindow(tela);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    connect(tela, &QObject::destroyed, this, [aoFechar = std::move(aoFechar)] { aoFechar(); });
}

void TfrmPrincipal::MostraTela(QWidget* tela) {
    auto* janela = qobject_cast<QMdiSubWindow*>(tela->parentWidget());
    if (!janela)
        return;
    janela->show();
    tela->show();
    Image3->setActiveSubWindow(janela);
    janela->raise();
}

bool TfrmPrincipal::FormCloseQuery() {
    return Questionar(QStringLiteral("Sair?"), QStringLiteral("Deseja realmente SAIR do sistema?"));
}

void TfrmPrincipal::FormClose() {
    TerminaPrograma();
}

void TfrmPrincipal::closeEvent(QCloseEvent* event) {
    event->ignore();
    ExecutaGuardado([this] {
        if (FormCloseQuery())
            FormClose();
    });
}

void TfrmPrincipal::FormShow() {
    if (mostrado_)
        return;
    mostrado_ = true;
    MostraLogin(false);
}

bool TfrmPrincipal::event(QEvent* evento) {
    if (evento->type() == QEvent::Show && dxRibbon1->styleSheet().isEmpty())
        DecoraRibbon();
    return QMainWindow::event(evento);
}

void TfrmPrincipal::DecoraRibbon() {
    const std::pair<QToolButton*, const char*> icones[] = {{dxBarLargeButton11, "pedido"},
                                                           {dxBarLargeButton48, "crm"},
                                                           {dxBarLargeButton49, "carteira"},
                                                           {dxBarLargeButton37, "trocarusuario"},
                                                           {dxBarLargeButton36, "usuarios"}};
    for (const auto& [botao, nome] : icones)
        botao->setIcon(IconeRecurso(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(nome))));
    dxRibbon1->setStyleSheet(QString::fromLatin1(kEstiloRibbon));
}

bool TfrmPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Image3->viewport() && evento->type() == QEvent::Resize)
        AjustaFundo();
    return QMainWindow::eventFilter(objeto, evento);
}

void TfrmPrincipal::AjustaFundo() {
    // The picture is stretched over the whole area below the ribbon.
    fundo_->Ajusta(Image3->viewport()->size());
}
