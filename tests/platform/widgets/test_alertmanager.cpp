/*
 * Drives AlertManager on a fake clock: the fixture's lambda returns its own now field, and at()
 * sets that field and calls poll(). Each slide, stand and fade step is therefore reached at an
 * exact millisecond without real waiting. The tests check the timeline: slide in for kShowMs,
 * stand for kDisplayMs, then slide out and fade for kHideMs before removal. They also check
 * stacking from the bottom-right corner of the area, queueing when there is no room, sizing to the
 * text, and that an alert never takes the focus from another window.
 */
#include "platform/widgets/alertmanager.h"
#include "qtprint.h"
#include "tests/common/focuswait.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The manager reads time only through the clock set in the constructor. now is declared before
// alerts, so it is destroyed after it and outlives every read.
struct AlertFixture {
    // Base time. at() adds its offset to this, so at(0) is the moment of a show() in a fresh
    // fixture.
    qint64 now = 1000;
    AlertManager alerts;
    // The region the alerts are placed in. A test that changes it must call setArea again, as the
    // room test does.
    QRect area{0, 0, 1000, 700};

    AlertFixture() {
        // The lambda captures this, so each later change to now is seen on the next read without
        // setting the clock again.
        alerts.setClock([this] { return now; });
        alerts.setArea(area);
    }
    // Offsets count from the fixed base, not from the last call. Nothing moves between calls,
    // because poll() is what advances the animations.
    void at(qint64 ms) {
        now = 1000 + ms;
        alerts.poll();
    }
};

TEST(AlertManager, AlertSlidesInStandsTenSecondsAndSlidesOut) {
    AlertFixture f;
    f.alerts.show(AlertKind::Warning, "Atenção!", "Acesso negado!");
    ASSERT_EQ(f.alerts.windows().size(), 1);
    AlertWindow* window = f.alerts.windows()[0];
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->caption(), "Atenção!");
    EXPECT_EQ(window->text(), "Acesso negado!");
    EXPECT_EQ(window->kind(), AlertKind::Warning);
    EXPECT_GE(window->x(), f.area.right()); // starts beyond the right edge

    // Halfway through the slide-in the left edge is already inside the area's right edge, so the
    // window is moving in.
    f.at(AlertManager::kShowMs / 2);
    const int halfway = window->x();
    EXPECT_LT(halfway, f.area.right());
    f.at(AlertManager::kShowMs);
    const QPoint standing = window->pos();
    EXPECT_LT(standing.x(), halfway);
    // Once standing, the window keeps an 8-pixel margin from the area's right and bottom edges.
    EXPECT_EQ(window->geometry().right(), f.area.right() - 8);
    EXPECT_EQ(window->geometry().bottom(), f.area.bottom() - 8);

    // One millisecond before the stand ends, position and full opacity are unchanged, which pins
    // the stand to exactly kDisplayMs.
    f.at(AlertManager::kShowMs + AlertManager::kDisplayMs - 1);
    EXPECT_EQ(window->pos(), standing);
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
    // Midway through the hide, the window is still listed, has moved right and is partly
    // transparent.
    f.at(AlertManager::kShowMs + AlertManager::kDisplayMs + AlertManager::kHideMs / 2);
    ASSERT_EQ(f.alerts.windows().size(), 1);
    EXPECT_GT(window->x(), standing.x()); // to the right
    EXPECT_LT(window->windowOpacity(), 1.0);
    f.at(AlertManager::kShowMs + AlertManager::kDisplayMs + AlertManager::kHideMs);
    EXPECT_TRUE(f.alerts.windows().isEmpty());
}

TEST(AlertManager, AlertsStackUpwardsAndALatePollEndsThemAll) {
    AlertFixture f;
    f.alerts.show(AlertKind::Warning, "Erro", "Pedido sem NF-e");
    // The second alert arrives 50 ms later, so its timeline ends 50 ms after the first one's.
    f.at(50);
    f.alerts.show(AlertKind::Success, "Zarazorede Win", "Registro salvo com Sucesso!");
    f.at(1000);
    const QList<AlertWindow*> windows = f.alerts.windows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[1]->kind(), AlertKind::Success);
    // The later alert sits wholly above the earlier one, with the same right edge.
    EXPECT_LT(windows[1]->geometry().bottom(), windows[0]->geometry().top());
    EXPECT_EQ(windows[1]->geometry().right(), windows[0]->geometry().right());

    // The first leaves at its own time; the second stays until ten seconds after its arrival.
    f.at(AlertManager::kShowMs + AlertManager::kDisplayMs + AlertManager::kHideMs);
    ASSERT_EQ(f.alerts.windows().size(), 1);
    EXPECT_EQ(f.alerts.windows()[0]->caption(), "Zarazorede Win");
    // A new alert takes the free place at the bottom.
    f.alerts.show(AlertKind::Warning, "Atenção!", "Acesso negado!");
    ASSERT_EQ(f.alerts.windows().size(), 2);
    // The new alert is last in the list but takes the bottom place, 8 pixels above the area's
    // bottom, which the first alert left free.
    EXPECT_EQ(f.alerts.windows()[1]->geometry().bottom(), f.area.bottom() - 8);

    // Sixty seconds is past every alert's end, and a single poll() removes them all at once.
    f.at(60000);
    EXPECT_TRUE(f.alerts.windows().isEmpty());
}

TEST(AlertManager, AlertWithoutRoomWaitsForOneToLeave) {
    AlertFixture f;
    // With an area this low, the test expects only one alert to fit, so the second show() is
    // queued instead of placed.
    f.area = QRect(0, 0, 600, 120);
    f.alerts.setArea(f.area);
    f.alerts.show(AlertKind::Warning, "Um", "primeiro");
    f.alerts.show(AlertKind::Warning, "Dois", "segundo");
    EXPECT_EQ(f.alerts.windows().size(), 1);
    EXPECT_EQ(f.alerts.waiting(), 1);
    const qint64 firstGone =
        AlertManager::kShowMs + AlertManager::kDisplayMs + AlertManager::kHideMs;
    // When the first alert leaves, the queued one is shown at that same poll and the queue
    // empties.
    f.at(firstGone);
    ASSERT_EQ(f.alerts.windows().size(), 1);
    EXPECT_EQ(f.alerts.windows()[0]->caption(), "Dois");
    EXPECT_EQ(f.alerts.waiting(), 0);
    f.at(firstGone + AlertManager::kShowMs + AlertManager::kDisplayMs - 1);
    EXPECT_EQ(f.alerts.windows().size(), 1); // its ten seconds count from its arrival
}

// Height grows with wrapped text while width does not shrink, and a long caption widens the
// window. size() equals sizeHint(), so each window takes its hinted size when built, without a
// manager.
TEST(AlertManager, WindowsSizeThemselvesToTheirText) {
    AlertWindow shortOne(AlertKind::Warning, "Erro", "Não há dados!", {});
    AlertWindow longOne(AlertKind::Warning, "Erro",
                        QString("Aguarde alguns instantes e tente novamente. ").repeated(8), {});
    EXPECT_GT(longOne.height(), shortOne.height());
    EXPECT_GE(longOne.width(), shortOne.width());
    EXPECT_EQ(longOne.size(), longOne.sizeHint());
    AlertWindow wideCaption(AlertKind::Warning, QString("Caption ").repeated(6), "x", {});
    EXPECT_GT(wideCaption.width(), shortOne.width());
}

TEST(AlertManager, AlertsNeverTakeTheFocus) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    layout->addWidget(edit);
    form.show();
    form.activateWindow();
    edit->setFocus();
    // The window system activates the form in its own time.
    ASSERT_TRUE(focusReaches(edit));

    AlertFixture f;
    f.alerts.show(AlertKind::Success, "Zarazorede Win", "Registro salvo com Sucesso!");
    AlertWindow* window = f.alerts.windows()[0];
    // Three settings are checked, one for each way focus could move: activation on show, focus
    // from the window system, and focus from clicks or tab.
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(window->focusPolicy(), Qt::NoFocus);
    // Once the alert is on screen, the form still holds the focus.
    ASSERT_TRUE(
        waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(QApplication::activeWindow(), &form);
}

} // namespace
