#pragma once

#include "project/background_type.h"

#include <QWidget>

#include <functional>

namespace qv {

class TimelineViewModel;

// The views of the background and watermark libraries that the sidebar's pages host. They
// belong to the library windows, which come after the sidebar, so the application installs
// their makers at start-up. Until then each page keeps an empty, named place for them.
class SidebarLibrarySlots {
public:
    // The picker of one kind of background (built-in wallpapers, gradients, colours, or the
    // user's own images) under the background page's kind buttons.
    using BackgroundPickerMaker = std::function<QWidget*(TimelineViewModel&, BackgroundType, QWidget* parent)>;
    // The whole watermarks page under its title.
    using WatermarksPageMaker = std::function<QWidget*(TimelineViewModel&, QWidget* parent)>;

    static void setBackgroundPickerMaker(BackgroundPickerMaker maker);
    static void setWatermarksPageMaker(WatermarksPageMaker maker);

    // The installed view, or an empty widget named "backgroundPickerSlot" or
    // "watermarksPageSlot" when none is installed or the maker made none.
    static QWidget* makeBackgroundPicker(TimelineViewModel& model, BackgroundType type, QWidget* parent);
    static QWidget* makeWatermarksPage(TimelineViewModel& model, QWidget* parent);
};

} // namespace qv
