#pragma once
// Timing on a shared, noisy machine: a measured side and its yardstick run in alternating
// rounds after a warm-up, so a burst of load from elsewhere falls on both; each round gives
// one ratio, and the median and the minimum of the ratios are what a benchmark reports and
// checks. Header only, for the benchmarks that need no server.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

struct BenchRatios {
    double median = 0;
    double minimum = 0;
    double sideMs = 0;      // the side's median round, milliseconds
    double yardstickMs = 0; // the yardstick's median round, milliseconds
};

inline double BenchMilliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

inline double BenchMedian(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One warm-up round of each, then `rounds` rounds; the side goes first in even rounds and the
// yardstick in odd ones.
inline BenchRatios BenchAlternate(int rounds, const std::function<void()>& side,
                                  const std::function<void()>& yardstick) {
    side();
    yardstick();
    std::vector<double> ratios, sides, yardsticks;
    for (int round = 0; round < rounds; ++round) {
        double s = 0;
        double y = 0;
        if (round % 2 == 0) {
            s = BenchMilliseconds(side);
            y = BenchMilliseconds(yardstick);
        } else {
            y = BenchMilliseconds(yardstick);
            s = BenchMilliseconds(side);
        }
        ratios.push_back(s / y);
        sides.push_back(s);
        yardsticks.push_back(y);
    }
    return {BenchMedian(ratios), *std::min_element(ratios.begin(), ratios.end()),
            BenchMedian(sides), BenchMedian(yardsticks)};
}

// The process's peak resident memory so far, in MiB.
inline double BenchPeakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}
