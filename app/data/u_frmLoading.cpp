#include "app/data/u_frmLoading.h"

#include "app/library/u_BibliotecaSistema.h"
#include "posprinter/util/kvutil_pasta.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMovie>
#include <QScreen>

TfrmLoading* frmLoading = nullptr;

namespace {

const QString kRecurso = QStringLiteral(":/GIF_LOADING");

} // namespace

TfrmLoading::TfrmLoading(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowOpacity(99.0 / 255.0);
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
}

void TfrmLoading::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void TfrmLoading::FormShow() {
    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->geometry();
        setGeometry(0, 0, area.width() - 5, area.height() - 5);
    }
    animacao_->start();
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
