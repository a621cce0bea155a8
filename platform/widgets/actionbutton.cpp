/*
 * A push button painted by hand: a rounded rectangle with a vertical blue gradient that lightens
 * under the mouse and turns solid dark while pressed. Focus gives a thicker gold border, and the
 * label is bold, white, or grey when disabled.
 */
#include "platform/widgets/actionbutton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QRgb kTopo = 0x2f6fd6;
constexpr QRgb kBase = 0x0e3a8c;
constexpr QRgb kTopoSobMouse = 0x4f8ef0;
constexpr QRgb kBaseSobMouse = 0x1a4fb0;
constexpr QRgb kPressionado = 0x0a2a66;
constexpr QRgb kBorda = 0x0a1f4a;
constexpr QRgb kBordaFoco = 0xf0c040;
constexpr qreal kRaio = 4;

} // namespace

ActionButton::ActionButton(QWidget* parent) : QPushButton(parent) {
    // Without WA_Hover, entering or leaving the button would not repaint it, and the hover
    // gradient would lag.
    setAttribute(Qt::WA_Hover);
    QFont negrito = font();
    negrito.setBold(true);
    setFont(negrito);
}

void ActionButton::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const bool foco = hasFocus();
    const qreal borda = foco ? 2 : 1;
    // The rect is inset by half the pen width because the stroke is centred on the path: a 2 px
    // focus border insets by 1 px so it stays inside the widget.
    const QRectF area = QRectF(rect()).adjusted(borda / 2, borda / 2, -borda / 2, -borda / 2);
    QBrush fundo;
    if (isDown()) {
        fundo = QColor(kPressionado);
    } else {
        const bool sobMouse = underMouse();
        QLinearGradient gradiente(area.topLeft(), area.bottomLeft());
        gradiente.setColorAt(0, QColor(sobMouse ? kTopoSobMouse : kTopo));
        gradiente.setColorAt(1, QColor(sobMouse ? kBaseSobMouse : kBase));
        fundo = gradiente;
    }
    pintor.setPen(QPen(QColor(foco ? kBordaFoco : kBorda), borda));
    pintor.setBrush(fundo);
    pintor.drawRoundedRect(area, kRaio, kRaio);
    pintor.setPen(isEnabled() ? QColor(Qt::white) : QColor(0xc0c0c0));
    // TextShowMnemonic underlines the character after "&" instead of drawing the ampersand.
    pintor.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
