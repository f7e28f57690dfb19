#include "editing/camera_commands.h"

#include "project/localized_text.h"

namespace qv {

QString CameraVisibilityCommand::description() const {
    return newValue() ? QStringLiteral("显示摄像头") : QStringLiteral("隐藏摄像头");
}

QString CameraSizeCommand::description() const {
    return fromToText(QStringLiteral("调整摄像头大小从 "), QStringLiteral(" 到 "));
}

QString CameraCornerRadiusCommand::description() const {
    return fromToText(QStringLiteral("调整相机圆角从 "), QStringLiteral(" 到 "));
}

QString CameraResponsiveToZoomCommand::description() const {
    return newValue() ? QStringLiteral("启用摄像头响应缩放") : QStringLiteral("禁用摄像头响应缩放");
}

QString CameraShapeCommand::description() const {
    return fromToText(QStringLiteral("更改摄像头形状从 "), QStringLiteral(" 到 "));
}

QString CameraPositionCommand::description() const {
    return QStringLiteral("更改摄像头位置");
}

QString CameraMirrorCommand::description() const {
    return localizedText(newValue() ? "enable_camera_horizontal_mirror" : "disable_camera_horizontal_mirror");
}

QString CameraShadowSizeCommand::description() const {
    return fromToText(QStringLiteral("Change camera shadow size from "), QStringLiteral(" to "));
}

QString CameraShadowOpacityCommand::description() const {
    return fromToText(QStringLiteral("Change camera shadow opacity from "), QStringLiteral(" to "));
}

QString CameraShadowBlurCommand::description() const {
    return fromToText(QStringLiteral("Change camera shadow blur from "), QStringLiteral(" to "));
}

} // namespace qv
