#pragma once
// The picture behind the main window's screens. Decoding the JPEG and stretching it to the
// area take longer than the rest of the start-up's drawing, so both run on a thread of their
// own: the picture is decoded once, then stretched to each new size the area takes (sizes
// asked for while a stretch runs collapse into the last one); the area keeps its plain colour
// until the picture for its size arrives.
#include <QImage>
#include <QObject>
#include <QSize>

#include <future>

class TFundoPrincipal : public QObject {
    Q_OBJECT
public:
    // `recurso`: the picture's file or resource path.
    TFundoPrincipal(const QString& recurso, QObject* parent);
    // Waits for a stretch still running: its thread hands its result to this object.
    ~TFundoPrincipal() override;

    // Asks for the picture stretched to `tamanho`; Pronto hands it over.
    void Ajusta(const QSize& tamanho);
    // Whether a decode or a stretch is running or waiting.
    bool Ocupado() const { return ocupado_; }

signals:
    void Pronto(const QImage& imagem);

private:
    void Inicia();
    void Termina(const QImage& original, const QImage& esticada, const QSize& tamanho);

    QString recurso_;
    QImage original_; // decoded by the first stretch
    QSize pedido_;
    bool ocupado_ = false;
    std::future<void> tarefa_;
};
