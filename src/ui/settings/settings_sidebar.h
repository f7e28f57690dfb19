#pragma once

#include "ui/settings/settings_page.h"

#include <QWidget>

namespace qv {

// The fixed column of page rows: icon and title, the selected row tinted with the accent colour.
// Arrow keys move the selection.
class SettingsSidebar : public QWidget {
    Q_OBJECT
    // The side of the symbol before each page's title: the title's size.
    Q_PROPERTY(int symbolSize READ symbolSize)
public:
    static constexpr int width = 150;
    static constexpr int rowHeight = 50;
    static constexpr int inset = 5;
    static constexpr int topMargin = 10;

    explicit SettingsSidebar(SettingsPage selected, QWidget* parent = nullptr);

    SettingsPage selectedPage() const { return m_selected; }
    int symbolSize() const;
    void setSelectedPage(SettingsPage page);
    // The clickable rectangle of a page's row.
    QRect rowRect(SettingsPage page) const;

signals:
    void pageChosen(qv::SettingsPage page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    SettingsPage m_selected;
};

} // namespace qv
