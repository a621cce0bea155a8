#pragma once
// Esc on a screen: it closes what is open on top of the screen (a drop-down list, a calendar,
// a menu) and only when nothing is runs the screen's own Esc, which leaves it.
#include <functional>

class QWidget;

// Binds Esc wherever the focus is inside `tela`, its drop-downs included.
void LigaEsc(QWidget& tela, std::function<void()> sair);
