#include "ui/sidebar/sidebar_tab.h"

namespace qv {

const char* rawName(SidebarTab tab) {
    switch (tab) {
    case SidebarTab::Background: return "background";
    case SidebarTab::Cursor: return "cursor";
    case SidebarTab::Camera: return "camera";
    case SidebarTab::Watermarks: return "watermarks";
    case SidebarTab::Audio: return "audio";
    }
    return "background";
}

std::optional<SidebarTab> sidebarTabFromRawName(const QString& name) {
    for (SidebarTab tab : sidebarTabs)
        if (name == QLatin1String(rawName(tab)))
            return tab;
    return std::nullopt;
}

QString symbolName(SidebarTab tab) {
    switch (tab) {
    case SidebarTab::Background: return QStringLiteral("square.fill");
    case SidebarTab::Cursor: return QStringLiteral("cursorarrow");
    case SidebarTab::Camera: return QStringLiteral("camera.fill");
    case SidebarTab::Watermarks: return QStringLiteral("drop.triangle.fill");
    case SidebarTab::Audio: return QStringLiteral("speaker.wave.2.fill");
    }
    return {};
}

} // namespace qv
