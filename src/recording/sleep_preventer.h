#pragma once

#include "base/serial_queue.h"
#include "platform/system/sleep_inhibitor.h"

#include <QString>

#include <memory>

namespace qv {

// Keeps the display awake while a recording runs: holds at most one inhibition, taken and given
// back on its own serial queue whichever thread asks. Asking returns at once (a hanging bus
// service can take seconds); the requests run in their order. A refused inhibition is logged and
// the recording goes on; the next request tries again.
class SleepPreventer {
public:
    static SleepPreventer& shared();
    // With its own inhibitor (tests pass one on a private bus).
    explicit SleepPreventer(std::unique_ptr<SleepInhibitor> inhibitor);
    ~SleepPreventer();

    void preventSleep(const QString& reason);
    void allowSleep();
    // Once the requests made before it have run.
    bool isAssertionActive() const;

private:
    mutable SerialQueue m_queue{"com.quorvex.sleepPreventer"};
    std::unique_ptr<SleepInhibitor> m_inhibitor; // used on the queue only
};

} // namespace qv
