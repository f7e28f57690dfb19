#pragma once

#include "project/background_type.h"

class QWidget;

namespace qv {

class TimelineViewModel;

// The library's views as the editor's sidebar hosts them, over the application's shared
// libraries.
// The picker of one background kind: wallpapers, gradients, solid colours or the user's images.
QWidget* makeLibraryBackgroundPicker(TimelineViewModel& model, BackgroundType type, QWidget* parent);
// The watermarks page: switch, library grid and placement editor.
QWidget* makeLibraryWatermarksPage(TimelineViewModel& model, QWidget* parent);

} // namespace qv
