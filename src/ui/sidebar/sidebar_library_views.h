#pragma once

#include "project/background_type.h"

class QWidget;

namespace qv {

class TimelineViewModel;

// The views of the background and watermark libraries that the sidebar's pages host, on the
// application's shared libraries.

// The picker of one kind of background under the background page's kind buttons: the
// built-in wallpapers, gradients or colours, or the user's own images.
QWidget* makeBackgroundPicker(TimelineViewModel& model, BackgroundType type, QWidget* parent);
// The watermarks page: the switch, the library grid and the placement editor.
QWidget* makeWatermarksPage(TimelineViewModel& model, QWidget* parent);

} // namespace qv
