#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qv {

// The pages of the settings window, in sidebar order.
enum class SettingsPage { General, Recording, Shortcuts, Editor, About };

const QList<SettingsPage>& allSettingsPages();
// "general", "recording", "shortcuts", "editor", "about": what the window registry passes and
// what "SwitchToSettingsPage" carries.
QString pageName(SettingsPage page);
std::optional<SettingsPage> settingsPageFromName(const QString& name);
const char* titleKey(SettingsPage page);
QString iconName(SettingsPage page);

} // namespace qv
