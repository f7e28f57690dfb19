#include "recording/sleep_preventer.h"

#include "base/logging.h"

namespace qv {

SleepPreventer& SleepPreventer::shared() {
    static SleepPreventer* preventer = new SleepPreventer(std::make_unique<SleepInhibitor>());
    return *preventer;
}

SleepPreventer::SleepPreventer(std::unique_ptr<SleepInhibitor> inhibitor) : m_inhibitor(std::move(inhibitor)) {}

SleepPreventer::~SleepPreventer() {
    allowSleep();
    // The inhibitor is used only on the queue; it goes there too.
    m_queue.sync([this] { m_inhibitor.reset(); });
}

void SleepPreventer::preventSleep(const QString& reason) {
    m_queue.async([this, reason] {
        if (Status taken = m_inhibitor->inhibit(reason); !taken)
            QV_LOG_ERROR("[SleepPreventer] Failed to create assertion: {}", taken.error().message);
    });
}

void SleepPreventer::allowSleep() {
    m_queue.async([this] {
        if (Status released = m_inhibitor->release(); !released)
            QV_LOG_ERROR("[SleepPreventer] Failed to release assertion: {}", released.error().message);
    });
}

bool SleepPreventer::isAssertionActive() const {
    bool active = false;
    m_queue.sync([&] { active = m_inhibitor->isActive(); });
    return active;
}

} // namespace qv
