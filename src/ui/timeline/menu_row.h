#pragma once

#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;

namespace qv {

// A menu entry drawn as a row of widgets of its own (a QWidgetAction's widget). The menu still
// chooses by the action, so its keys and clicks work here as on any entry; the row draws the
// menu's highlight under itself while its action is the active one.
class MenuRow : public QWidget {
public:
    MenuRow(QMenu& menu, QAction& action);

protected:
    // The row's layout, with the margins every such row has so their contents line up.
    QHBoxLayout* makeRowLayout(int spacing);
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu& m_menu;
    QAction& m_action;
};

} // namespace qv
