#include "ui/library/library_views.h"

#include "library/background_manager.h"
#include "library/watermark_manager.h"
#include "ui/library/built_in_background_pickers.h"
#include "ui/library/custom_background_selector.h"
#include "ui/library/custom_watermarks_panel.h"

namespace qv {

QWidget* makeLibraryBackgroundPicker(TimelineViewModel& model, BackgroundType type, QWidget* parent) {
    switch (type) {
    case BackgroundType::Wallpaper: return new WallpaperSelector(model, parent);
    case BackgroundType::Gradient: return new GradientSelector(model, parent);
    case BackgroundType::Color: return new SolidColorSelector(model, parent);
    case BackgroundType::Custom: return new CustomBackgroundSelector(model, BackgroundManager::shared(), parent);
    }
    return new WallpaperSelector(model, parent);
}

QWidget* makeLibraryWatermarksPage(TimelineViewModel& model, QWidget* parent) {
    return new CustomWatermarksPanel(model, WatermarkManager::shared(), parent);
}

} // namespace qv
