/*
 * Reads a process's peak resident memory from its Linux /proc status file and takes the minimum of
 * a list of samples, with 0 whenever there is nothing to read.
 */
#include "bench/common/benchstats.h"

#include <QFile>

#include <algorithm>

namespace {

// One "Key:   1234 kB" line of /proc/<pid>/status, in megabytes.
double statusLineMb(qint64 pid, const QByteArray& key) {
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid)
                         : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

} // namespace

double BenchMinimum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double BenchPeakMemoryMb(qint64 pid) {
    return statusLineMb(pid, "VmHWM");
}
