#pragma once

#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"
#include "ui/sidebar/sidebar_edit.h"
#include "ui/sidebar/sidebar_slider_row.h"

#include <memory>

namespace qv {

// A slider row over one numeric setting of the editor's scene: the drag writes through the
// scene's setter, the gesture records `Command` (scene, old value, new value). T is the
// setting's own type (double or float); the slider's double is narrowed to it before it is
// written or recorded. Without a scene the row shows the range's minimum and changes nothing.
template <class Command, class T>
SidebarSliderRow::Spec sceneSettingRow(TimelineViewModel& model, const char* labelKey, double minimum,
                                       double maximum, T (Scene3D::*getter)() const, void (Scene3D::*setter)(T),
                                       std::function<QString(double)> format, std::function<double()> defaultValue) {
    SidebarSliderRow::Spec spec;
    spec.labelKey = labelKey;
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.value = [&model, getter, minimum] {
        const std::shared_ptr<Scene3D> scene = model.scene();
        return scene ? double((scene.get()->*getter)()) : minimum;
    };
    spec.format = std::move(format);
    spec.setLive = [&model, setter](double value) {
        if (const std::shared_ptr<Scene3D> scene = model.scene())
            (scene.get()->*setter)(T(value));
    };
    spec.record = [&model](double from, double to) {
        if (const std::shared_ptr<Scene3D> scene = model.scene())
            runSidebarCommand(model, std::make_shared<Command>(scene.get(), T(from), T(to)));
    };
    spec.defaultValue = std::move(defaultValue);
    return spec;
}

} // namespace qv
