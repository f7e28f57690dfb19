#pragma once

#include "platform/x11/x11_capabilities.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace qv {

// Whether the X server lets the recorder work: "screen recording" when frames can be read,
// "accessibility" when input can be observed and synthesised (XInput2 and XTEST), "input
// monitoring" when it can be observed (XInput2). Polls once a second until screen recording and
// accessibility are both granted; then, and on every later checkPermissions(), closes the
// permission window if it is shown and shows the launcher. Main thread only.
class PermissionManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY accessibilityGrantedChanged)
    Q_PROPERTY(bool screenRecordingGranted READ screenRecordingGranted NOTIFY screenRecordingGrantedChanged)
    Q_PROPERTY(bool inputMonitoringGranted READ inputMonitoringGranted NOTIFY inputMonitoringGrantedChanged)

public:
    using Probe = std::function<X11Capabilities()>;

    // Probes $DISPLAY; checks at once, then every second.
    static PermissionManager& shared();
    // With a probe of the test's own; checks at once, polls every `interval`.
    explicit PermissionManager(Probe probe, std::chrono::milliseconds interval = std::chrono::seconds(1),
                               QObject* parent = nullptr);

    bool accessibilityGranted() const { return m_accessibilityGranted; }
    bool screenRecordingGranted() const { return m_screenRecordingGranted; }
    bool inputMonitoringGranted() const { return m_inputMonitoringGranted; }

    void checkPermissions();
    // Nothing to ask on X11: both look again and report what they find.
    void requestAccessibilityPermission();
    void requestScreenRecordingPermission();

signals:
    void accessibilityGrantedChanged(bool granted);
    void screenRecordingGrantedChanged(bool granted);
    void inputMonitoringGrantedChanged(bool granted);

private:
    void setAccessibilityGranted(bool granted);
    void setScreenRecordingGranted(bool granted);
    void setInputMonitoringGranted(bool granted);

    Probe m_probe;
    bool m_accessibilityGranted = false;
    bool m_screenRecordingGranted = false;
    bool m_inputMonitoringGranted = false;
    QTimer m_permissionCheckTimer;
};

} // namespace qv
