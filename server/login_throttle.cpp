#include "server/login_throttle.h"

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// Failures are counted over a minute; the first delay past the free ones, and the longest:
// below the program's 10 s request time-out, so that a station set up with a wrong password
// still reads "wrong login" rather than "server unreachable".
constexpr auto kWindow = std::chrono::seconds(60);
constexpr auto kFirstDelay = std::chrono::milliseconds(1000);
constexpr auto kLongestDelay = std::chrono::milliseconds(8000);
// Addresses are so many an attacker could choose (IPv6): quiet ones are forgotten.
constexpr auto kForgetEvery = std::chrono::seconds(10);

} // namespace

std::chrono::milliseconds LoginThrottle::refused(const std::string& address,
                                                 Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (now - lastForget_ >= kForgetEvery)
        forgetQuiet(now);
    Record& r = records_[address];
    if (r.failures == 0 || (now - r.windowStart >= kWindow && now >= r.lastAnswer)) {
        r.windowStart = now;
        r.failures = 0;
    }
    ++r.failures;
    const int past = r.failures - freeFailures_;
    if (past <= 0)
        return 0ms;
    const auto wait = std::min(kLongestDelay, kFirstDelay * (1 << std::min(past - 1, 16)));
    const auto answerAt = std::max(now, r.lastAnswer) + wait;
    r.lastAnswer = answerAt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(answerAt - now);
}

void LoginThrottle::forgetQuiet(Clock::time_point now) {
    lastForget_ = now;
    std::erase_if(records_, [now](const auto& entry) {
        const Record& r = entry.second;
        return now - r.windowStart >= kWindow && now >= r.lastAnswer;
    });
}
