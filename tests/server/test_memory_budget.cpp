// The server's memory budget: what shares hold beyond their allowance is taken from it, what
// they give back goes first to the oldest share that waits, and shares that hold some and wait
// for more never wait for each other.
#include "server/memory_budget.h"

#include "tests/common/waituntil.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace std::chrono_literals;

constexpr auto kLong = std::chrono::milliseconds(kWaitBound);

template <typename T> bool ready(const std::future<T>& f) {
    return f.wait_for(0s) == std::future_status::ready;
}

TEST(MemoryBudget, WhatSharesHoldPastTheirAllowanceIsTakenAndGivenBack) {
    MemoryBudget budget(1000, 100);
    {
        MemoryShare a(&budget);
        EXPECT_TRUE(a.grow(100));
        EXPECT_EQ(budget.used(), 0u); // within its allowance
        EXPECT_TRUE(a.grow(900));
        EXPECT_EQ(budget.used(), 900u);
        MemoryShare b(&budget);
        EXPECT_TRUE(b.grow(150));
        EXPECT_EQ(budget.used(), 950u);
        // Refused: nothing taken.
        EXPECT_FALSE(b.grow(100));
        EXPECT_EQ(b.held(), 150u);
        a.shrink(500);
        EXPECT_EQ(budget.used(), 450u);
        EXPECT_TRUE(b.grow(100));
    }
    EXPECT_EQ(budget.used(), 0u); // each share gives back what it held as it goes
}

// A buffer already made (a request's answer) is counted whatever the budget has left, and
// holds the others back until it goes.
TEST(MemoryBudget, WhatIsAlreadyAllocatedIsCountedEvenPastTheBudget) {
    MemoryBudget budget(1000, 100);
    MemoryShare a(&budget);
    MemoryShare b(&budget);
    EXPECT_TRUE(b.grow(900));
    {
        MemoryHold answer(&a);
        EXPECT_FALSE(answer.set(600)); // it could not be made now
        answer.setAllocated(600);
        EXPECT_EQ(answer.bytes(), 600u);
        EXPECT_EQ(budget.used(), 800u + 500u);
        EXPECT_FALSE(b.grow(1));
        answer.setAllocated(50);
        EXPECT_EQ(budget.used(), 800u);
    }
    EXPECT_EQ(budget.used(), 800u);
    EXPECT_TRUE(b.grow(100));
}

TEST(MemoryBudget, MoreThanTheWholeBudgetIsRefusedWithoutWaiting) {
    MemoryBudget budget(1000, 0);
    MemoryShare a(&budget);
    EXPECT_FALSE(a.grow(1001, kLong));
    EXPECT_TRUE(a.grow(600));
    EXPECT_FALSE(a.grow(401, kLong));
    // Without a budget nothing is counted or refused.
    MemoryShare free(nullptr);
    EXPECT_TRUE(free.grow(std::size_t(1) << 40));
    free.shrink(std::size_t(1) << 40);
}

TEST(MemoryBudget, AShareThatWaitsGetsWhatAnotherGivesBack) {
    MemoryBudget budget(1000, 0);
    MemoryShare a(&budget), b(&budget);
    ASSERT_TRUE(a.grow(900));
    auto waiting = std::async(std::launch::async, [&] { return b.grow(600, kLong); });
    EXPECT_FALSE(waiting.wait_for(50ms) == std::future_status::ready);
    a.shrink(600);
    ASSERT_TRUE(waitUntil([&] { return ready(waiting); }));
    EXPECT_TRUE(waiting.get());
    EXPECT_EQ(budget.used(), 900u);
    // One that cannot have it within its wait is refused.
    EXPECT_FALSE(b.grow(200, 10ms));
}

TEST(MemoryBudget, OfSharesThatHoldSomeAndWaitOnlyTheOldestWaits) {
    MemoryBudget budget(1000, 0);
    MemoryShare older(&budget), younger(&budget);
    ASSERT_TRUE(older.grow(400));
    ASSERT_TRUE(younger.grow(400));
    // Each wants more than is left: waiting for each other they would wait for ever.
    auto youngerWaits = std::async(std::launch::async, [&] { return younger.grow(300, kLong); });
    auto olderWaits = std::async(std::launch::async, [&] { return older.grow(500, kLong); });
    ASSERT_TRUE(waitUntil([&] { return ready(youngerWaits); }));
    EXPECT_FALSE(youngerWaits.get()); // it gave up, for its request to fail and give back
    EXPECT_FALSE(ready(olderWaits));
    younger.shrink(400);
    ASSERT_TRUE(waitUntil([&] { return ready(olderWaits); }));
    EXPECT_TRUE(olderWaits.get());
    EXPECT_EQ(budget.used(), 900u);
}

TEST(MemoryBudget, WhatTheOldestWaitsForIsNotTakenByOthers) {
    MemoryBudget budget(1000, 0);
    MemoryShare oldest(&budget), other(&budget), newcomer(&budget);
    ASSERT_TRUE(oldest.grow(500));
    ASSERT_TRUE(other.grow(300));
    auto oldestWaits = std::async(std::launch::async, [&] { return oldest.grow(500, kLong); });
    ASSERT_TRUE(waitUntil([&] { return budget.awaited() == 500; }));
    // Room is left for the newcomer, but the oldest asked first for more than that room.
    auto newcomerWaits = std::async(std::launch::async, [&] { return newcomer.grow(100, kLong); });
    EXPECT_FALSE(newcomerWaits.wait_for(50ms) == std::future_status::ready);
    other.shrink(300);
    ASSERT_TRUE(waitUntil([&] { return ready(oldestWaits); }));
    EXPECT_TRUE(oldestWaits.get());
    EXPECT_FALSE(ready(newcomerWaits));
    oldest.shrink(1000);
    ASSERT_TRUE(waitUntil([&] { return ready(newcomerWaits); }));
    EXPECT_TRUE(newcomerWaits.get());
}

TEST(MemoryBudget, AStringGrowsOnlyWithinItsHold) {
    MemoryBudget budget(800 * 1024, 0);
    MemoryShare share(&budget);
    MemoryHold hold(&share);
    std::string s;
    ASSERT_TRUE(ReserveHeld(s, hold, 300 * 1024, 0));
    EXPECT_GE(s.capacity(), 300u * 1024);
    EXPECT_EQ(hold.bytes(), s.capacity());
    // Twice its room would not fit beside it while the bytes move: refused, the string unchanged.
    s.assign(300 * 1024, 'x');
    const std::size_t before = s.capacity();
    EXPECT_FALSE(ReserveHeld(s, hold, s.size() + 1, 0));
    EXPECT_EQ(s.capacity(), before);
    EXPECT_EQ(s.size(), 300u * 1024);
    // A bound keeps the growth to what is needed.
    EXPECT_TRUE(ReserveHeld(s, hold, s.size() + 10, s.size() + 10));
    EXPECT_EQ(s.capacity(), 300u * 1024 + 10);
    EXPECT_EQ(hold.bytes(), s.capacity());
    EXPECT_EQ(s, std::string(300 * 1024, 'x'));
}

TEST(MemoryBudget, TheCurrentShareIsTheCallingThreadsOwn) {
    MemoryBudget budget(1000, 0);
    MemoryShare share(&budget);
    EXPECT_EQ(MemoryShare::current(), nullptr);
    {
        const MemoryShare::Scope scope(&share);
        EXPECT_EQ(MemoryShare::current(), &share);
        EXPECT_EQ(std::async(std::launch::async, [] { return MemoryShare::current(); }).get(),
                  nullptr);
    }
    EXPECT_EQ(MemoryShare::current(), nullptr);
}

} // namespace
