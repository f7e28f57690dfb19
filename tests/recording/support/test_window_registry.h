#pragma once

#include "recording/window_registry.h"

#include <QStringList>

#include <optional>

namespace qv::test {

// A window registry that records what it is asked to do, and places the launcher on a display
// chosen by the test. Installed as the shared registry while it lives.
class TestWindowRegistry final : public WindowRegistry {
public:
    TestWindowRegistry();
    ~TestWindowRegistry() override;

    std::optional<QString> mainWindowDisplay;
    bool permissionWindowVisible = false;
    QStringList calls;
    // What registeredWindowNumbers() gives: the windows a recording leaves out.
    QList<quint32> blockedWindows;

    std::optional<QString> displayIdOfWindow(const QString& identifier) const override;
    bool hasWindow(const QString& identifier) const override { return displayIdOfWindow(identifier).has_value(); }
    bool isWindowVisible(const QString& identifier) const override;
    QList<quint32> registeredWindowNumbers() const override { return blockedWindows; }
    void openProjectWindow(const QString& projectDirectory, const std::optional<QString>& originalFile) override;
    void showMainWindow() override;
    void showSettings(const std::optional<QString>& page) override;
    void closeWindow(const QString& identifier) override;
    void closeCameraPreview() override;
    void addRecentFile(const QString& projectDirectory) override;
};

} // namespace qv::test
