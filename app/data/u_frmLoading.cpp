#include "app/data/u_frmLoading.h"

#include "app/library/u_BibliotecaSistema.h"
#include "posprinter/util/kvutil_pasta.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

TfrmLoading* frmLoading = nullptr;

namespace {

const QString kRecurso = QStringLiteral(":/GIF_LOADING");
const QSize kTamanhoMinimo(220, 120);
const QColor kFundo(0xD5, 0xE0, 0xF2); // 15917525
const QColor kBorda(0x6A, 0x86, 0xB8);

} // namespace

TfrmLoading::TfrmLoading(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // A small opaque panel: a see-through window over the whole screen is opaque where no
    // compositing manager runs, and would hide what the user waits on. Input to the windows
    // behind it is blocked all the same.
    setWindowModality(Qt::ApplicationModal);
    FormCreate();
}

TfrmLoading::~TfrmLoading() {
    if (frmLoading == this)
        frmLoading = nullptr;
}

void TfrmLoading::FormCreate() {
    const QString arquivo = PastaDoPrograma() + QStringLiteral("ajax-loader.gif");
    QString origem = arquivo;
    if (!QFile::exists(arquivo)) {
        // Written out for the next run; this one plays the program's own copy.
        GravaRecurso(kRecurso, arquivo);
        origem = kRecurso;
    }
    animacao_ = new QMovie(origem, QByteArray(), this);
    GIFPlayer->setMovie(animacao_);
    butCancelar_ = new QPushButton(QStringLiteral("Cancelar"), this);
    butCancelar_->setObjectName(QStringLiteral("butCancelar"));
    butCancelar_->setCursor(Qt::ArrowCursor);
    butCancelar_->hide();
    // The picture and the button together in the middle of the screen.
    layoutCentro->insertStretch(0);
    layoutCentro->addWidget(butCancelar_, 0, Qt::AlignHCenter);
    layoutCentro->addStretch();
    connect(butCancelar_, &QPushButton::clicked, this, [this] { butCancelarClick(); });
}

void TfrmLoading::PermiteDesistir(std::function<void()> desistir) {
    desistir_ = std::move(desistir);
    butCancelar_->setVisible(bool(desistir_));
}

void TfrmLoading::butCancelarClick() {
    if (!desistir_)
        return;
    butCancelar_->setEnabled(false);
    desistir_();
}

void TfrmLoading::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && desistir_) {
        butCancelarClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmLoading::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void TfrmLoading::FormShow() {
    resize(sizeHint().expandedTo(kTamanhoMinimo));
    move(AreaEsperada().center() - rect().center());
    animacao_->start();
}

QRect TfrmLoading::AreaEsperada() const {
    const QWidget* janela =
        parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (janela && janela != this && janela->isVisible())
        return janela->frameGeometry();
    const QScreen* tela = QGuiApplication::primaryScreen();
    return tela ? tela->geometry() : QRect(QPoint(0, 0), size());
}

void TfrmLoading::paintEvent(QPaintEvent* event) {
    QPainter pintor(this);
    pintor.fillRect(rect(), kFundo);
    pintor.setPen(kBorda);
    pintor.drawRect(rect().adjusted(0, 0, -1, -1));
    QWidget::paintEvent(event);
}

void TfrmLoading::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmLoading::FormClose() {
    animacao_->stop();
    if (frmLoading == this)
        frmLoading = nullptr;
}

// ---- the wait of a call to the middleware ----

namespace {

// What the user does with mouse and keyboard; the window system's own events (painting,
// resizing, activation) go on.
bool EntradaDoUsuario(const QEvent& evento) {
    switch (evento.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The window's close box; the program's own closes go on.
        return evento.spontaneous();
    default:
        return false;
    }
}

} // namespace

TEsperaServidor::~TEsperaServidor() {
    if (remoteCallWaiter() == this)
        SetRemoteCallWaiter(nullptr);
    if (filtrando_)
        qApp->removeEventFilter(this);
    FechaJanela();
}

void TEsperaServidor::callStarted() {
    qApp->installEventFilter(this);
    filtrando_ = true;
}

void TEsperaServidor::callSlow(std::function<void()> giveUp) {
    auto* janela = new TfrmLoading;
    // Modal of its own: above a modal dialog that waits (the login) it still takes the clicks.
    janela->setWindowModality(Qt::ApplicationModal);
    janela->setCursor(Qt::WaitCursor);
    janela->PermiteDesistir(std::move(giveUp));
    janela_ = janela;
    if (!frmLoading)
        frmLoading = janela;
    janela->show();
    janela->raise();
    janela->activateWindow();
    // Esc reaches the window even where the window system gives it no focus.
    janela->setFocus();
}

void TEsperaServidor::callEnded() {
    qApp->removeEventFilter(this);
    filtrando_ = false;
    FechaJanela();
}

void TEsperaServidor::FechaJanela() {
    if (janela_)
        janela_->close(); // frees itself
    janela_.clear();
}

bool TEsperaServidor::DaJanela(QObject* objeto) const {
    if (!janela_)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(objeto))
        return widget->window() == janela_;
    if (auto* janela = qobject_cast<QWindow*>(objeto))
        return janela == janela_->windowHandle();
    return false;
}

bool TEsperaServidor::eventFilter(QObject* objeto, QEvent* evento) {
    // Input meant for the waiting screens is dropped, not kept for later: the click that
    // started the call must not start it again when the answer is in.
    if (filtrando_ && EntradaDoUsuario(*evento) && !DaJanela(objeto))
        return true;
    return QObject::eventFilter(objeto, evento);
}
