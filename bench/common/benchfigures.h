#pragma once
// What the benchmarks that compare against a yardstick share: samples over the rounds with
// their median and minimum, the figure lines they print ("name figure value"), the goal lines
// ("goal figure value <= limit met|MISSED") and the process's peak memory.
#include "bench/common/rounds.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

struct BenchSamples {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double median() const { return BenchMedian(values); }
    double min() const {
        return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    }
};

inline void PrintFigure(const QString& name, const char* figure, double value, int decimals = 3) {
    std::printf("%s %s %.*f\n", qPrintable(name), figure, decimals, value);
}

// The median and the minimum of the samples, as figure_median and figure_min.
inline void PrintFigures(const QString& name, const char* figure, const BenchSamples& samples) {
    PrintFigure(name, (QByteArray(figure) + "_median").constData(), samples.median());
    PrintFigure(name, (QByteArray(figure) + "_min").constData(), samples.min());
}

// Prints the goal's line; true when it is met.
inline bool CheckGoal(const char* figure, double value, double limit) {
    const bool met = value <= limit;
    std::printf("goal %s %.3f <= %.3f %s\n", figure, value, limit, met ? "met" : "MISSED");
    return met;
}

// This process's peak resident memory in KB, or that of another running process (0 where /proc
// cannot tell). Unlike the resource usage's peak, it starts afresh at exec: a process started by
// posix_spawn does not count its parent's memory.
inline long PeakMemoryKB(qint64 pid = 0) {
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid)
                         : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
