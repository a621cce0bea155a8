/*
 * Checks BorderlessDialog, a frameless dialog with a header, a client area and a button bar,
 * together with the delphiColor conversion. Mouse input is built by hand and delivered with
 * sendEvent, so the dialog's position can be read right after each call. Every way of closing the
 * dialog is tried on a fresh instance, and its result is checked.
 */
#include "platform/widgets/borderless.h"
#include "qtprint.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// local is in the widget's coordinates, and the global point is derived from it so that handlers
// reading either one agree. Moves name no button and report only the held ones, as real moves do.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& local, Qt::MouseButtons held) {
    const QPointF global = widget->mapToGlobal(QPointF(local));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(Borderless, ColoursAreReadTheWayTheFormsStoreThem) {
    // The stored integer holds red in its low byte and blue in its high byte: 255 gives pure red
    // and 0xFF0000 gives pure blue.
    EXPECT_EQ(delphiColor(15917525), QColor(0xD5, 0xE1, 0xF2));
    EXPECT_EQ(delphiColor(255), QColor(255, 0, 0));
    EXPECT_EQ(delphiColor(0xFF0000), QColor(0, 0, 255));
}

TEST(Borderless, DialogHasHeaderClientAndButtonBarInTheScreenCentre) {
    BorderlessDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(519, 336));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.header()->height(), 32);
    EXPECT_EQ(dialog.header()->titleLabel()->text(), "Caption");
    EXPECT_EQ(dialog.buttonBar()->height(), 41);
    EXPECT_EQ(dialog.okButton()->objectName(), "btnAceitar");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
    const QRect screen = dialog.screen()->availableGeometry();
    // Allows two pixels for rounding when the leftover space is split between the sides.
    EXPECT_LE((dialog.geometry().center() - screen.center()).manhattanLength(), 2);
    // Both buttons sit at the right end of the bar.
    EXPECT_GT(dialog.okButton()->x(), dialog.buttonBar()->width() / 2);
    EXPECT_GT(dialog.cancelButton()->x(), dialog.okButton()->x());
}

TEST(Borderless, EveryWayOutGivesItsResult) {
    struct Case {
        const char* name;
        std::function<void(BorderlessDialog&)> act;
        int result;
    };
    const Case cases[] = {
        {"OK", [](BorderlessDialog& d) { QTest::mouseClick(d.okButton(), Qt::LeftButton); },
         QDialog::Accepted},
        {"Enter", [](BorderlessDialog& d) { QTest::keyClick(&d, Qt::Key_Return); },
         QDialog::Accepted},
        {"Cancel", [](BorderlessDialog& d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); },
         QDialog::Rejected},
        {"Esc", [](BorderlessDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
         QDialog::Rejected},
        {"close image",
         [](BorderlessDialog& d) { QTest::mouseClick(d.header()->closeButton(), Qt::LeftButton); },
         QDialog::Rejected},
    };
    // Each case gets a fresh dialog with its result preset to -1, which matches neither Accepted
    // nor Rejected. A case that hides the dialog without setting a result therefore fails.
    for (const Case& c : cases) {
        BorderlessDialog dialog;
        dialog.setResult(-1);
        dialog.show();
        // Lets the show finish before keys and clicks are sent.
        QApplication::processEvents();
        c.act(dialog);
        EXPECT_EQ(dialog.result(), c.result) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;
    }
}

TEST(Borderless, DraggingTheHeaderMovesTheWindow) {
    BorderlessDialog dialog;
    dialog.show();
    dialog.move(100, 80);
    QApplication::processEvents();
    HeaderPanel* header = dialog.header();
    // Press at (50,10), then move to (90,35): the offset of (40,25) moves the dialog from (100,80)
    // to (140,105).
    sendMouse(header, QEvent::MouseButtonPress, QPoint(50, 10), Qt::LeftButton);
    sendMouse(header, QEvent::MouseMove, QPoint(90, 35), Qt::LeftButton);
    sendMouse(header, QEvent::MouseButtonRelease, QPoint(90, 35), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), QPoint(140, 105));
    // A move without the button held does nothing.
    sendMouse(header, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), QPoint(140, 105));
}

} // namespace
