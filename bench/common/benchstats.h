#pragma once
// For benchmarks whose sides run as processes of their own: the minimum of their rounds (the
// median is rounds.h's) and the memory of a process.
#include "bench/common/rounds.h"

#include <QtGlobal>

#include <vector>

// The smallest value; 0 when there are none.
double BenchMinimum(const std::vector<double>& values);
// The peak resident memory of a process in megabytes (VmHWM of /proc/<pid>/status; this process
// when pid is 0); 0 when it cannot be read.
double BenchPeakMemoryMb(qint64 pid = 0);
