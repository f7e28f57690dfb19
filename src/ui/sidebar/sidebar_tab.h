#pragma once

#include <QString>

#include <array>
#include <optional>

namespace qv {

// The sidebar's tabs in button order; each names its page, symbol and title key by its raw
// name ("background", …).
enum class SidebarTab { Background, Cursor, Camera, Watermarks, Audio };

inline constexpr std::array<SidebarTab, 5> sidebarTabs{SidebarTab::Background, SidebarTab::Cursor,
                                                       SidebarTab::Camera, SidebarTab::Watermarks,
                                                       SidebarTab::Audio};

// Also the localisation key of the tab's title.
const char* rawName(SidebarTab tab);
// Exactly the five names, case-sensitive.
std::optional<SidebarTab> sidebarTabFromRawName(const QString& name);
QString symbolName(SidebarTab tab);

} // namespace qv
