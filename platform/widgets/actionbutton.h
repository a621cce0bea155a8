#pragma once
// The program's blue action button: a rounded bar with a vertical gradient, lighter under the
// mouse and darker while pressed, white bold text, and a gold border while it has the focus.
// It paints itself: a style sheet would bring Qt's style-sheet engine onto the path to the
// first window, which costs that window milliseconds.
#include <QPushButton>

class ActionButton : public QPushButton {
    Q_OBJECT
public:
    explicit ActionButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
