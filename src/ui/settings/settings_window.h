#pragma once

#include "ui/settings/settings_page.h"

#include <QWidget>

#include <optional>

namespace qv {

class SettingsSidebar;

// The settings window: the page sidebar and the chosen page beside it. A page is built afresh
// each time it is shown. "SwitchToSettingsPage" with a page name switches the page; other
// objects are ignored. Closing only hides it (the registry keeps it).
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // The page named (general, recording, shortcuts, editor, about), else general.
    explicit SettingsWindow(const std::optional<QString>& page = std::nullopt, QWidget* parent = nullptr);

    SettingsPage selectedPage() const { return m_selected; }
    void setSelectedPage(SettingsPage page);
    QWidget* pageWidget() const { return m_page; }
    SettingsSidebar* sidebar() const { return m_sidebar; }

protected:
    void changeEvent(QEvent* event) override;
    // Escape and Ctrl+W close it: without a window manager nothing else can. A field that uses
    // Escape itself (the shortcut field backs out on it) takes the key first.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retranslate();
    void showPage();

    SettingsPage m_selected;
    SettingsSidebar* m_sidebar;
    QWidget* m_pageArea;
    QWidget* m_page = nullptr;
};

} // namespace qv
