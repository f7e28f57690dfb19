#pragma once

#include "editing/value_command.h"

#include <optional>

namespace qv {

// The look of the composed frame: screen card, background and cursor. Each command only sets
// the scene's setting; the scene's setter shows the change. None notifies the timeline.

class ShadowSizeCommand final : public SceneSettingCommand<double, &Scene3D::setShadowSize> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class ShadowOpacityCommand final : public SceneSettingCommand<double, &Scene3D::setShadowOpacity> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class ShadowBlurCommand final : public SceneSettingCommand<double, &Scene3D::setShadowBlur> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class CornerRadiusCommand final : public SceneSettingCommand<double, &Scene3D::setCornerRadius> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class ScreenScaleCommand final : public SceneSettingCommand<double, &Scene3D::setScale> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class BackgroundTypeCommand final : public SceneSettingCommand<BackgroundType, &Scene3D::setBackgroundType> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class WallpaperCommand final : public SceneSettingCommand<QString, &Scene3D::setWallpaperName> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class GradientCommand final : public SceneSettingCommand<QString, &Scene3D::setGradientStyleName> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class SolidColorCommand final : public SceneSettingCommand<QString, &Scene3D::setSolidColorName> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class CursorScaleCommand final : public SceneSettingCommand<double, &Scene3D::setMouseBaseScale> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

// No forced type: the cursor follows the recorded shape.
class ForcedCursorTypeCommand final
    : public SceneSettingCommand<std::optional<CursorType>, &Scene3D::setForcedCursorType> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

class RotationIntensityCommand final : public SceneSettingCommand<float, &Scene3D::setRotationIntensity> {
public:
    using SceneSettingCommand::SceneSettingCommand;
    QString description() const override;
};

// Hides (true) or shows the cursor. Showing always re-selects the visible cursor node, even
// when the cursor was not hidden.
class CursorVisibilityCommand final : public ValueCommand<bool> {
public:
    CursorVisibilityCommand(Scene3D* scene, bool oldValue, bool newValue);
    QString description() const override;

protected:
    void apply(const bool& hidden) override;
};

// Picks an image of the user's background library, which also makes the background kind
// custom; undo brings back both the image and the kind in force before.
class CustomBackgroundSelectionCommand final : public SceneCommand {
public:
    CustomBackgroundSelectionCommand(Scene3D* scene, BackgroundType oldBackgroundType,
                                     std::optional<QString> oldBackgroundId, std::optional<QString> newBackgroundId);
    QString description() const override;
    void execute() override;
    void undo() override;

private:
    BackgroundType m_oldBackgroundType;
    std::optional<QString> m_oldBackgroundId;
    std::optional<QString> m_newBackgroundId;
};

} // namespace qv
