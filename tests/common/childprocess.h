#pragma once
// The servers and daemons a test starts die with the test: one left behind by a crashed test
// would hold ctest's output pipe open and turn the crash into a long time-out.
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

inline void dieWithTest(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}
