#include "ui/settings/settings_page.h"

namespace qv {

const QList<SettingsPage>& allSettingsPages() {
    static const QList<SettingsPage> pages{SettingsPage::General, SettingsPage::Recording, SettingsPage::Shortcuts,
                                           SettingsPage::Editor, SettingsPage::About};
    return pages;
}

QString pageName(SettingsPage page) {
    switch (page) {
    case SettingsPage::General: return QStringLiteral("general");
    case SettingsPage::Recording: return QStringLiteral("recording");
    case SettingsPage::Shortcuts: return QStringLiteral("shortcuts");
    case SettingsPage::Editor: return QStringLiteral("editor");
    case SettingsPage::About: return QStringLiteral("about");
    }
    return {};
}

std::optional<SettingsPage> settingsPageFromName(const QString& name) {
    for (SettingsPage page : allSettingsPages())
        if (pageName(page) == name) return page;
    return std::nullopt;
}

const char* titleKey(SettingsPage page) {
    switch (page) {
    case SettingsPage::General: return "general";
    case SettingsPage::Recording: return "recording_settings";
    case SettingsPage::Shortcuts: return "shortcut";
    case SettingsPage::Editor: return "editor_settings";
    case SettingsPage::About: return "about";
    }
    return "";
}

QString iconName(SettingsPage page) {
    switch (page) {
    case SettingsPage::General: return QStringLiteral("gearshape");
    case SettingsPage::Recording: return QStringLiteral("record.circle");
    case SettingsPage::Shortcuts: return QStringLiteral("keyboard");
    case SettingsPage::Editor: return QStringLiteral("film.stack");
    case SettingsPage::About: return QStringLiteral("info.circle.fill");
    }
    return {};
}

} // namespace qv
