#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace qv::test {

// Runs the main event loop until the condition holds or the time runs out; returns the condition.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The private per-run home of the test process (settings, data and logs live below it).
QString testHome();

// The words of Latin letters in a text, leaving out the allowed ones (a product name, a file name):
// what a Chinese text must not show.
QStringList latinWords(QString text, const QStringList& allowed = {});

} // namespace qv::test
