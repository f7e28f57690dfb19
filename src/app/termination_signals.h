#pragma once

#include <functional>

namespace qv {

// Runs `terminate` in the event loop when the process receives SIGTERM, SIGINT or SIGHUP (the
// session ending, a Ctrl+C), so a running recording is finished instead of cut off.
void handleTerminationSignals(std::function<void()> terminate);

} // namespace qv
