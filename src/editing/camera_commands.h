#pragma once

#include "editing/value_command.h"

namespace qv {

// Sets one setting of the scene's saved camera configuration (made from the scene's camera
// settings on the first edit), then refreshes the frame at the playhead so that the overlay
// takes it wherever no other layout block is in force.
template <class T, auto Setter>
class CameraConfigCommand : public ValueCommand<T> {
public:
    CameraConfigCommand(Scene3D* scene, TimelineViewModel* viewModel, T oldValue, T newValue)
        : ValueCommand<T>(scene, viewModel, std::move(oldValue), std::move(newValue)) {}

protected:
    void apply(const T& value) override {
        Scene3D* scene = this->scene();
        if (!scene)
            return;
        (scene->currentUserCameraConfig().get()->*Setter)(value);
        this->queueRefreshAtPlayhead();
    }
};

class CameraVisibilityCommand final : public CameraConfigCommand<bool, &UserCameraConfig::setShowCameraVideo> {
public:
    using CameraConfigCommand::CameraConfigCommand;
    QString description() const override;
};

class CameraSizeCommand final : public CameraConfigCommand<float, &UserCameraConfig::setHeightRatio> {
public:
    using CameraConfigCommand::CameraConfigCommand;
    QString description() const override;
};

class CameraCornerRadiusCommand final : public CameraConfigCommand<double, &UserCameraConfig::setCornerRadius> {
public:
    using CameraConfigCommand::CameraConfigCommand;
    QString description() const override;
};

class CameraResponsiveToZoomCommand final
    : public CameraConfigCommand<bool, &UserCameraConfig::setSizeResponsiveToZoom> {
public:
    using CameraConfigCommand::CameraConfigCommand;
    QString description() const override;
};

class CameraShapeCommand final : public CameraConfigCommand<QString, &UserCameraConfig::setShape> {
public:
    using CameraConfigCommand::CameraConfigCommand;
    QString description() const override;
};

class CameraPositionCommand final
    : public CameraConfigCommand<CameraPosition::Position, &UserCameraConfig::setPosition> {
public:
    using CameraConfigCommand::CameraConfigCommand;
    QString description() const override;
};

class CameraMirrorCommand final : public CameraConfigCommand<bool, &UserCameraConfig::setMirroredHorizontally> {
public:
    using CameraConfigCommand::CameraConfigCommand;
    // Localised in the language in force when it is read.
    QString description() const override;
};

// The camera overlay's shadow: plain settings of the scene.
class CameraShadowSizeCommand final : public SceneSettingCommand<double, &Scene3D::setCameraShadowSize> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class CameraShadowOpacityCommand final : public SceneSettingCommand<double, &Scene3D::setCameraShadowOpacity> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class CameraShadowBlurCommand final : public SceneSettingCommand<double, &Scene3D::setCameraShadowBlur> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

} // namespace qv
