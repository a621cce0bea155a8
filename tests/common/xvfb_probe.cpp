// A widget program for the tests of run_on_xvfb.sh itself: what a widget test meets on its
// virtual display, and how a test that hangs there ends.
#include <QDBusConnection>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

namespace {

// Every fork of this process, counted from before main: under the sanitizers a child forked
// while another thread holds the allocator's lock hangs before it can run anything.
std::atomic<int> forks{0};
const bool forksCounted = [] {
    return pthread_atfork(
               nullptr, [] { forks.fetch_add(1); }, nullptr) == 0;
}();

TEST(XvfbRunner, NothingIsForkedForTheSessionBus) {
    ASSERT_TRUE(forksCounted);
    // Qt's xcb platform asks for the session bus as the application starts; asked again here,
    // whatever it found then is known.
    QDBusConnection::sessionBus();
    EXPECT_EQ(forks.load(), 0) << "a process was forked (libdbus starts a session bus)";
}

// Stands for a test caught in a lock: it ignores TERM and leaves a child that ignores it too
// and keeps the test's output open. Runs only when asked (ZZ_XVFB_PROBE_HANG).
TEST(XvfbRunner, HangsUntilKilled) {
    if (qEnvironmentVariableIsEmpty("ZZ_XVFB_PROBE_HANG"))
        GTEST_SKIP() << "hangs only when ZZ_XVFB_PROBE_HANG is set";
    std::signal(SIGTERM, SIG_IGN);
    const pid_t child = ::fork();
    if (child == 0) {
        for (;;)
            ::pause();
    }
    // What the runner's test looks for: the hang began with its child before the time ran out.
    std::printf("hanging with child %d\n", int(child));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace
