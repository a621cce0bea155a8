/*
 * Decodes the background picture and stretches it to the area's size on a worker thread, then
 * hands the result back on this object's own thread. Ajusta records the latest size and starts a
 * run only when none is busy. The worker posts Termina as a queued call. Termina keeps the decoded
 * original, then either restarts for a size asked for meanwhile or emits Pronto.
 */
#include "app/main/u_frmPrincipalFundo.h"

TFundoPrincipal::TFundoPrincipal(const QString& recurso, QObject* parent)
    : QObject(parent), recurso_(recurso) {}

TFundoPrincipal::~TFundoPrincipal() {
    if (tarefa_.valid())
        tarefa_.wait();
}

void TFundoPrincipal::Ajusta(const QSize& tamanho) {
    if (tamanho.isEmpty())
        return;
    pedido_ = tamanho;
    if (!ocupado_)
        Inicia();
}

void TFundoPrincipal::Inicia() {
    ocupado_ = true;
    const QSize tamanho = pedido_;
    // original_ is copied into the worker, so only the first run decodes recurso_; later runs
    // stretch the kept copy.
    tarefa_ = std::async(std::launch::async, [this, tamanho, original = original_] {
        const QImage imagem = original.isNull() ? QImage(recurso_) : original;
        const QImage esticada = imagem.isNull() ? QImage()
                                                : imagem.scaled(tamanho, Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation);
        QMetaObject::invokeMethod(
            this, [this, imagem, esticada, tamanho] { Termina(imagem, esticada, tamanho); },
            Qt::QueuedConnection);
    });
}

void TFundoPrincipal::Termina(const QImage& original, const QImage& esticada,
                              const QSize& tamanho) {
    ocupado_ = false;
    original_ = original;
    // A size asked for meanwhile wins: the area has it now.
    if (tamanho != pedido_) {
        Inicia();
        return;
    }
    if (!esticada.isNull())
        emit Pronto(esticada);
}
