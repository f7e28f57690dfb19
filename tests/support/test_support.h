#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace qv::test {

// Runs the main event loop until the condition holds or the time runs out; returns the condition.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The private per-run home of the test process (settings, data and logs live below it).
QString testHome();

} // namespace qv::test
