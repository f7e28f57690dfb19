#pragma once

#include <functional>

namespace qv {

// Starts work on the main thread from any thread; the body runs later, in the main event
// loop. Callers neither wait for nor cancel it.
void runOnMainThread(std::function<void()> body);

bool isMainThread();

} // namespace qv
