#pragma once

#include "editing/edit_command.h"

namespace qv {

class TimelineViewModel;

// Executes a page's command on the editor's edit history, which makes it one undo step.
// Without a history (the editor is closing) nothing is changed.
void runSidebarCommand(TimelineViewModel& model, EditCommandPtr command);

// After a live change of a camera configuration: on a later turn of the main thread the scene
// is brought to the playhead and the view model tells its views; nothing when either is gone.
void queueRefreshAtPlayhead(TimelineViewModel& model);

} // namespace qv
