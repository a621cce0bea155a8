#include "app/screens/u_TeclaEsc.h"

#include "app/library/u_Guarda.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace {

// A drop-down counts as inside the screen it opened from, so the screen's Esc shortcut would
// take the key away from it. While one of the screen's drop-downs is open its Esc is claimed
// for the drop-down, which then closes itself as it does on its own.
class EscDoAberto : public QObject {
public:
    explicit EscDoAberto(QWidget& tela) : QObject(&tela), tela_(tela) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape && AbertoNaTela())
            evento->accept();
        return QObject::eventFilter(objeto, evento);
    }

private:
    bool AbertoNaTela() const {
        for (QWidget* w = QApplication::activePopupWidget(); w; w = w->parentWidget())
            if (w == &tela_)
                return true;
        return false;
    }

    QWidget& tela_;
};

} // namespace

void LigaEsc(QWidget& tela, std::function<void()> sair) {
    new EscDoAberto(tela);
    auto* atalho = new QShortcut(QKeySequence(Qt::Key_Escape), &tela);
    atalho->setContext(Qt::WidgetWithChildrenShortcut);
    LigaGuardado(atalho, &QShortcut::activated, &tela, std::move(sair));
}
