#pragma once

#include "editing/editing_fixture.h"
#include "scene/scene_fixture.h"

#include <QWidget>

class QAbstractButton;

namespace qv {
class SidebarSliderRow;
}

namespace qv::test {

// The editing fixture with the sidebar's helpers: a project of another kind, gestures on rows
// and buttons, and the last recorded command.
class SidebarTest : public EditingTest {
public:
    void TearDown() override;

    // Replaces the project by one made with `options` (stream type, camera).
    void useProject(const SceneFixtureOptions& options);
    // The number of undo steps and the last one's description ("" without one).
    qsizetype steps() const { return history.undoStack().size(); }
    QString lastDescription() const;

    // A press on the handle, a movement to `value` and the release.
    static void drag(SidebarSliderRow& row, double value);
    static void click(QAbstractButton& button);

    // Parent of the page under test, 239 points wide, shown.
    QWidget host;
};

} // namespace qv::test
