#pragma once
// One memory budget for the whole server ([SERVIDOR] MEMORIA_MB): what requests hold beyond a
// small allowance each (bodies as they arrive and as they are inflated, rows being built, answers
// waiting for their client) is taken from it, so no number of large requests at once brings the
// server near the machine's memory. A request that cannot have what it asks for waits a while
// for others to give theirs back, or is refused.
//
// Requests that already hold some of the budget and wait for more could wait for each other for
// ever; so only the oldest of them waits, and a younger one that would wait gives up at once (its
// request fails and gives its memory back), letting the older ones finish.
//
//   MemoryShare share(&budget);             // one per connection
//   MemoryHold body(&share);                // one per buffer
//   if (!body.set(capacity, kWait)) ...     // refused: fail the request
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class MemoryShare;

class MemoryBudget {
public:
    using Clock = std::chrono::steady_clock;
    // How long a worker's request waits for memory before it is refused.
    static constexpr std::chrono::milliseconds kWait{10000};

    // `bytes` for all shares together; each share's first `allowance` bytes are free.
    MemoryBudget(std::size_t bytes, std::size_t allowance);
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Taken from the budget now.
    std::size_t used() const;
    // What the share that holds some and waits for more waits for; 0 when none waits so.
    std::size_t awaited() const;

private:
    friend class MemoryShare;
    // Takes `bytes` more for the share, waiting until `until` at most; false when refused.
    bool take(MemoryShare& share, std::size_t bytes, Clock::time_point until);
    // Counts `bytes` already allocated, past the budget if need be.
    void takeAllocated(std::size_t bytes);
    void give(std::size_t bytes);
    // Whether the share must give up instead of waiting (called with the mutex held).
    bool yields(const MemoryShare& share) const;

    const std::size_t total_;
    const std::size_t allowance_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t used_ = 0;
    std::uint64_t nextTicket_ = 0;
    // The one share that holds some of the budget and waits for more, with what it waits for:
    // what is given back goes to it first.
    const MemoryShare* blocked_ = nullptr;
    std::size_t blockedNeed_ = 0;
};

// What one connection holds, with its allowance; used by one thread at a time.
class MemoryShare {
public:
    // Without a budget nothing is counted and nothing refused.
    explicit MemoryShare(MemoryBudget* budget);
    ~MemoryShare();
    MemoryShare(const MemoryShare&) = delete;
    MemoryShare& operator=(const MemoryShare&) = delete;

    // Holds `bytes` more, waiting up to `wait` for the budget; false (nothing taken) when the
    // budget cannot give them.
    bool grow(std::size_t bytes, std::chrono::milliseconds wait = {});
    // Holds `bytes` more that are already allocated: counted even past the budget, so that
    // other requests wait or are refused until they are given back.
    void growAllocated(std::size_t bytes);
    void shrink(std::size_t bytes);
    std::size_t held() const { return held_; }
    // The share of the request the calling thread serves, or nullptr.
    static MemoryShare* current();

    // Makes `share` the calling thread's current one while it lives.
    class Scope {
    public:
        explicit Scope(MemoryShare* share);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MemoryShare* previous_;
    };

private:
    friend class MemoryBudget;
    std::size_t chargedFor(std::size_t held) const;

    MemoryBudget* budget_;
    std::uint64_t ticket_ = 0; // smaller is older
    std::size_t held_ = 0;
};

// What one buffer holds of a share: set to the buffer's size as it changes, given back when
// it goes.
class MemoryHold {
public:
    explicit MemoryHold(MemoryShare* share) : share_(share) {}
    ~MemoryHold() { set(0); }
    MemoryHold(const MemoryHold&) = delete;
    MemoryHold& operator=(const MemoryHold&) = delete;

    // False (the hold unchanged) when the share cannot grow to it within `wait`.
    bool set(std::size_t bytes, std::chrono::milliseconds wait = {});
    // Set to the size of a buffer already allocated: never refused (see growAllocated).
    void setAllocated(std::size_t bytes);
    std::size_t bytes() const { return bytes_; }

private:
    MemoryShare* share_;
    std::size_t bytes_ = 0;
};

// Makes room in `s` for `needed` bytes in all, as a string grows (twice its room) but never
// past `most` (0: no bound), asking the hold for it first; false (`s` unchanged) when the
// budget cannot give it within `wait`.
bool ReserveHeld(std::string& s, MemoryHold& hold, std::size_t needed, std::size_t most,
                 std::chrono::milliseconds wait = {});

// What a request refused for want of memory reads (a 503, or the error of an open).
QString MemoryBudgetRefusalText();
