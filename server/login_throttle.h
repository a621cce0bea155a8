#pragma once
// Slows login guessing down per client address: a few refused logins a minute are answered at
// once; past them each refusal waits twice as long as the one before (up to a cap), and
// refusals to one address come one after another, so that guessing on many connections at
// once gains nothing. Valid logins are never slowed: only refusals are counted and delayed.
//
//   const auto delay = throttle.refused(address, Clock::now()); // answer the 401 after it
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit LoginThrottle(int freeFailures) : freeFailures_(freeFailures) {}

    // A refused login from the address, now: how long its answer waits.
    std::chrono::milliseconds refused(const std::string& address, Clock::time_point now);

private:
    struct Record {
        Clock::time_point windowStart; // the failures counted are since then
        int failures = 0;
        Clock::time_point lastAnswer; // the latest refusal already promised
    };
    void forgetQuiet(Clock::time_point now);

    const int freeFailures_;
    std::mutex mutex_;
    std::unordered_map<std::string, Record> records_;
    Clock::time_point lastForget_;
};
