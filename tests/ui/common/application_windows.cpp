#include "application_windows.h"

#include "shell/window_manager.h"
#include "ui/editor/editor_window.h"
#include "ui/recorder/launcher_window.h"
#include "ui/settings/settings_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QTest>

namespace qv::test {

void installApplicationWindows() {
    WindowRegistry::setShared(&WindowManager::shared());
    WindowManager::shared().setLauncherMaker(&makeLauncherWindow);
    WindowManager::shared().setSettingsMaker([](const std::optional<QString>& page) { return new SettingsWindow(page); });
    WindowManager::shared().setProjectWindowMaker(&EditorWindow::make);
}

void closeApplicationWindows() {
    WindowManager& windows = WindowManager::shared();
    for (const QString& identifier : windows.identifiers())
        windows.closeWindow(identifier);
    QTest::qWait(100);
}

QString describeControl(const QObject* object) {
    QString text = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        text += QLatin1Char('#') + object->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(object); button && !button->text().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(button->text());
    if (const auto* label = qobject_cast<const QLabel*>(object); label && !label->text().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    if (const auto* action = qobject_cast<const QAction*>(object))
        text += QStringLiteral(" \"%1\"").arg(action->text());
    return text;
}

} // namespace qv::test
