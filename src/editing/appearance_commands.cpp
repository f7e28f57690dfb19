#include "editing/appearance_commands.h"

namespace qv {
namespace {

const QString toText = QStringLiteral(" to ");

QString cursorTypeText(const std::optional<CursorType>& type) {
    return type ? type->rawValue() : QStringLiteral("none");
}

} // namespace

QString ShadowSizeCommand::description() const {
    return fromToText(QStringLiteral("Change shadow size from "), toText);
}

QString ShadowOpacityCommand::description() const {
    return fromToText(QStringLiteral("Change shadow opacity from "), toText);
}

QString ShadowBlurCommand::description() const {
    return fromToText(QStringLiteral("Change shadow blur from "), toText);
}

QString CornerRadiusCommand::description() const {
    return fromToText(QStringLiteral("Change corner radius from "), toText);
}

QString ScreenScaleCommand::description() const {
    return fromToText(QStringLiteral("Change screen scale from "), toText);
}

QString BackgroundTypeCommand::description() const {
    return QStringLiteral("Change background type from ") + backgroundTypeNames.text(oldValue()) + toText +
           backgroundTypeNames.text(newValue());
}

QString WallpaperCommand::description() const {
    return fromToText(QStringLiteral("Change wallpaper from "), toText);
}

QString GradientCommand::description() const {
    return fromToText(QStringLiteral("Change gradient from "), toText);
}

QString SolidColorCommand::description() const {
    return fromToText(QStringLiteral("Change solid color from "), toText);
}

QString CursorScaleCommand::description() const {
    return fromToText(QStringLiteral("Change cursor scale from "), toText);
}

QString ForcedCursorTypeCommand::description() const {
    return QStringLiteral("Change forced cursor type from ") + cursorTypeText(oldValue()) + toText +
           cursorTypeText(newValue());
}

QString RotationIntensityCommand::description() const {
    return fromToText(QStringLiteral("Change rotation intensity from "), toText);
}

CursorVisibilityCommand::CursorVisibilityCommand(Scene3D* scene, bool oldValue, bool newValue)
    : ValueCommand(scene, nullptr, oldValue, newValue) {}

QString CursorVisibilityCommand::description() const {
    return newValue() ? QStringLiteral("Hide cursor") : QStringLiteral("Show cursor");
}

void CursorVisibilityCommand::apply(const bool& hidden) {
    Scene3D* scene = this->scene();
    if (!scene)
        return;
    scene->setIsCursorHidden(hidden);
    // Showing always refreshes the cursor's look, also when it was shown already.
    if (!hidden)
        scene->refreshCursorAppearance();
}

CustomBackgroundSelectionCommand::CustomBackgroundSelectionCommand(Scene3D* scene, BackgroundType oldBackgroundType,
                                                                   std::optional<QString> oldBackgroundId,
                                                                   std::optional<QString> newBackgroundId)
    : SceneCommand(scene, nullptr), m_oldBackgroundType(oldBackgroundType),
      m_oldBackgroundId(std::move(oldBackgroundId)), m_newBackgroundId(std::move(newBackgroundId)) {}

QString CustomBackgroundSelectionCommand::description() const {
    return QStringLiteral("Change custom background to ") + m_newBackgroundId.value_or(QStringLiteral("none"));
}

void CustomBackgroundSelectionCommand::execute() {
    if (Scene3D* scene = this->scene()) {
        scene->setCustomBackgroundId(m_newBackgroundId);
        scene->setBackgroundType(BackgroundType::Custom);
    }
}

void CustomBackgroundSelectionCommand::undo() {
    if (Scene3D* scene = this->scene()) {
        scene->setCustomBackgroundId(m_oldBackgroundId);
        scene->setBackgroundType(m_oldBackgroundType);
    }
}

} // namespace qv
