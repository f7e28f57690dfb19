#pragma once

#include "editing_fixture.h"

#include <QAction>
#include <QMenu>

namespace qv::test {

// The editing fixture with blocks laid out for the timeline: segments V1 [0,2] and V2 [2,6]
// (1×), zoom blocks Z1 [0.5,1.5], Z2 [2,4] at 2.0 and Z3 [5,5.8], layout blocks L1 [1,3] and
// L2 [4,6]. The timeline is 6 s long.
class TimelineTest : public EditingTest {
public:
    void SetUp() override;

    // The description of the last executed command, empty without one.
    QString lastCommand() const;
};

// The menu's entries (and those of its submenus, as "submenu/entry"), by objectName.
QAction* findEntry(QMenu& menu, const QString& path);
// The objectNames of the menu's entries in order, separators as "-".
QStringList entryNames(const QMenu& menu);

} // namespace qv::test
