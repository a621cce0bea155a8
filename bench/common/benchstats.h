#pragma once
// What the benchmarks print about their rounds: each round's figure against its yardstick, the
// median and the minimum of those ratios, and peak memory.
#include <QtGlobal>

#include <vector>

// The median of the values (the mean of the middle two for an even count); 0 when there are none.
double BenchMedian(std::vector<double> values);
// The smallest value; 0 when there are none.
double BenchMinimum(const std::vector<double>& values);
// The peak resident memory of a process in megabytes (VmHWM of /proc/<pid>/status; this process
// when pid is 0); 0 when it cannot be read.
double BenchPeakMemoryMb(qint64 pid = 0);
// The resident memory of this process now, in megabytes (VmRSS).
double BenchMemoryMb();
