#include "recording/support/test_window_registry.h"

namespace qv::test {

TestWindowRegistry::TestWindowRegistry() {
    setShared(this);
}

TestWindowRegistry::~TestWindowRegistry() {
    if (shared() == this)
        setShared(nullptr);
}

std::optional<QString> TestWindowRegistry::displayIdOfWindow(const QString& identifier) const {
    if (identifier == mainWindow)
        return mainWindowDisplay;
    return std::nullopt;
}

bool TestWindowRegistry::isWindowVisible(const QString& identifier) const {
    return identifier == permissionWindow && permissionWindowVisible;
}

void TestWindowRegistry::openProjectWindow(const QString& projectDirectory, const std::optional<QString>& originalFile) {
    calls << QStringLiteral("openProjectWindow %1 %2").arg(projectDirectory, originalFile.value_or(QStringLiteral("-")));
}

void TestWindowRegistry::showMainWindow() {
    calls << QStringLiteral("showMainWindow");
}

void TestWindowRegistry::showSettings(const std::optional<QString>& page) {
    calls << QStringLiteral("showSettings %1").arg(page.value_or(QStringLiteral("-")));
}

void TestWindowRegistry::closeWindow(const QString& identifier) {
    calls << QStringLiteral("closeWindow %1").arg(identifier);
    if (identifier == permissionWindow)
        permissionWindowVisible = false;
}

void TestWindowRegistry::closeCameraPreview() {
    calls << QStringLiteral("closeCameraPreview");
}

void TestWindowRegistry::addRecentFile(const QString& projectDirectory) {
    calls << QStringLiteral("addRecentFile %1").arg(projectDirectory);
}

} // namespace qv::test
