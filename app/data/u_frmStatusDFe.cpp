/*
 * A fixed-size, frameless, always-on-top tool window whose status label has a hard black drop
 * shadow. A left click on Image1 hides the window instead of closing it, so the same instance can
 * be shown again.
 */
#include "app/data/u_frmStatusDFe.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>

TfrmStatusDFe* frmStatusDFe = nullptr;

TfrmStatusDFe::TfrmStatusDFe(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setupUi(this);
    setFixedSize(461, 87);
    auto* sombra = new QGraphicsDropShadowEffect(lblStatus);
    sombra->setOffset(2, 2);
    sombra->setBlurRadius(0);
    sombra->setColor(Qt::black);
    lblStatus->setGraphicsEffect(sombra);
    // Image1 has no click signal here; the filter turns its left-button release into Image1Click.
    Image1->installEventFilter(this);
}

void TfrmStatusDFe::Image1Click() {
    hide();
}

bool TfrmStatusDFe::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Image1 && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        Image1Click();
        // Returning true consumes the release, so Image1 never sees it.
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}
