#pragma once

#include <QList>

class QAbstractButton;
class QButtonGroup;
class QWidget;

namespace qv {

// Checkable buttons of an exclusive group laid out in `set` (a row of options), as a keyboard and
// a screen reader meet radio buttons: the set reads as a group named by its buddy label or
// accessible name, each button as a radio button; Tab stops at the chosen one only and the arrow
// keys choose among them.
void makeChoiceSet(QWidget& set, QButtonGroup& group);

// Buttons of one choice whose owner checks the chosen one itself (none, or one at a time) and
// where every option stays a Tab stop: each reads as a radio button, checked while chosen.
void markChoices(const QList<QAbstractButton*>& choices);

// Buttons that switch the pages of `bar`'s owner, the shown page's one checked: the bar reads as
// a page tab list and each as a page tab, selected while its page shows.
void markPageTabs(QWidget& bar, const QList<QAbstractButton*>& tabs);

} // namespace qv
