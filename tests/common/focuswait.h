#pragma once
// The focus as the window system gives it: with its window's activation, which on a real
// display comes some time after the program asked for it, and which a window shown and closed
// meanwhile (the search's wait window, an error window) may take away and give back later. A
// test that checks where the focus is waits for it to get there.
//
//   EXPECT_TRUE(focusReaches(form->DBEdit2));
#include "tests/common/waituntil.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

// Waits until `widget` holds the application's focus; its window is made the active one again
// whenever the window system took that away meanwhile.
inline ::testing::AssertionResult focusReaches(QWidget* widget) {
    const bool reached = waitUntil([widget] {
        QWidget* window = widget->window();
        if (!window->isActiveWindow())
            QApplication::setActiveWindow(window);
        return QApplication::focusWidget() == widget;
    });
    if (reached)
        return ::testing::AssertionSuccess();
    const QWidget* holder = QApplication::focusWidget();
    return ::testing::AssertionFailure()
           << "the focus never reached " << widget->metaObject()->className() << " "
           << widget->objectName().toStdString() << "; it is on "
           << (holder ? holder->metaObject()->className() + std::string(" ") +
                            holder->objectName().toStdString()
                      : std::string("nothing"));
}
