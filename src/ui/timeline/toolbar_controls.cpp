#include "ui/timeline/toolbar_controls.h"

#include "ui/timeline/timeline_icons.h"

#include <QFrame>
#include <QToolButton>

namespace qv {

QToolButton* makeToolbarButton(QWidget* parent, const QString& name, const QString& symbol) {
    constexpr int iconSize = ToolbarStyle::buttonSymbolSize;
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(iconSize, iconSize));
    if (!symbol.isEmpty())
        button->setIcon(timelineIcon(symbol, ToolbarStyle::controlColor, iconSize, button->devicePixelRatioF()));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QFrame* makeToolbarGroup(QWidget* parent, const QString& name) {
    auto* group = new QFrame(parent);
    group->setObjectName(name);
    group->setStyleSheet(QStringLiteral("#%1 { background: rgba(242, 242, 242, 0.1); border-radius: 6px; }").arg(name));
    return group;
}

} // namespace qv
