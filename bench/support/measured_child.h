#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace qv::bench {

// A finished child process as the system accounted for it (wait4), so that two programs'
// CPU time and peak memory are measured alike.
struct ChildResult {
    bool ok = false;  // exited with status 0
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user and system, every thread
    double peakMemoryMB = 0;  // largest resident set
    QByteArray output;  // standard output (standard error is dropped)
};

// Runs a program (looked up in PATH) to its end and measures it.
ChildResult runMeasured(const QString& program, const QStringList& arguments);

// The figures a child printed as `name: value ...` lines: the number each value starts with.
std::map<QByteArray, double> figuresOf(const QByteArray& output);

} // namespace qv::bench
