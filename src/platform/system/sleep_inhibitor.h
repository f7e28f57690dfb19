#pragma once

#include "base/expected.h"

#include <QString>

#include <memory>

namespace qv {

// Keeps the display awake while held: an org.freedesktop.ScreenSaver inhibition on the session
// bus (what desktops honour for idle blanking and locking), or, where no desktop offers that
// service, a logind "idle" inhibitor lock on the system bus. Without either (no bus, no
// service, as on a headless machine) inhibit() fails, logs why, and nothing else happens: the
// caller goes on without it.
//
// Not thread-safe: use it from one thread at a time. Each call may block for up to three
// seconds when a bus service hangs.
class SleepInhibitor {
public:
    enum class Method { none, screenSaver, logind };

    // Uses the session bus and the system bus of the environment.
    SleepInhibitor();
    // Uses the buses at these D-Bus addresses ("unix:path=..."); an empty address means no bus.
    SleepInhibitor(const QString& sessionBusAddress, const QString& systemBusAddress);
    ~SleepInhibitor(); // releases a held inhibition
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    // Takes the inhibition, with the reason shown by the desktop ("Screen recording in
    // progress"). Does nothing while one is held.
    Status inhibit(const QString& reason);
    // Gives it back; does nothing when none is held. Forgets it even if the bus call fails, and
    // says why it failed.
    Status release();

    bool isActive() const { return method() != Method::none; }
    Method method() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qv
