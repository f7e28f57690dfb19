#include "project/user_camera_config.h"

#include "base/json_writer.h"
#include "base/monotonic_clock.h"

#include <cmath>

namespace qv {

UserCameraConfig::UserCameraConfig(Position position, float heightRatio, bool sizeResponsiveToZoom, QString shape,
                                   double cornerRadius, bool isMirroredHorizontally, bool showCameraVideo)
    : m_position(position), m_heightRatio(heightRatio), m_sizeResponsiveToZoom(sizeResponsiveToZoom),
      m_shape(std::move(shape)), m_cornerRadius(cornerRadius), m_isMirroredHorizontally(isMirroredHorizontally),
      m_showCameraVideo(showCameraVideo), m_timestamp(nanosecondsToSeconds(monotonicNanoseconds())) {}

template <class T>
void UserCameraConfig::assign(T& field, const T& value) {
    if (field == value)
        return;
    field = value;
    emit changed();
}

void UserCameraConfig::setPosition(Position value) { assign(m_position, value); }
void UserCameraConfig::setHeightRatio(float value) { assign(m_heightRatio, value); }
void UserCameraConfig::setSizeResponsiveToZoom(bool value) { assign(m_sizeResponsiveToZoom, value); }
void UserCameraConfig::setShape(const QString& value) { assign(m_shape, value); }
void UserCameraConfig::setCornerRadius(double value) { assign(m_cornerRadius, value); }
void UserCameraConfig::setMirroredHorizontally(bool value) { assign(m_isMirroredHorizontally, value); }
void UserCameraConfig::setShowCameraVideo(bool value) { assign(m_showCameraVideo, value); }

bool UserCameraConfig::isEqual(const UserCameraConfig& other) const {
    return m_position == other.m_position && std::fabs(m_heightRatio - other.m_heightRatio) < 0.001f &&
           m_sizeResponsiveToZoom == other.m_sizeResponsiveToZoom && m_shape == other.m_shape &&
           std::fabs(m_cornerRadius - other.m_cornerRadius) < 0.001 &&
           m_isMirroredHorizontally == other.m_isMirroredHorizontally && m_showCameraVideo == other.m_showCameraVideo;
}

std::shared_ptr<UserCameraConfig> UserCameraConfig::copy() const {
    return std::make_shared<UserCameraConfig>(m_position, m_heightRatio, m_sizeResponsiveToZoom, m_shape,
                                              m_cornerRadius, m_isMirroredHorizontally, m_showCameraVideo);
}

QString UserCameraConfig::description() const {
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("UserCameraConfig(position: %1, heightRatio: %2, sizeResponsiveToZoom: %3, shape: %4, "
                          "cornerRadius: %5, isMirroredHorizontally: %6, showCameraVideo: %7)")
        .arg(cameraAnchorNames.text(m_position), QString::number(double(m_heightRatio)), flag(m_sizeResponsiveToZoom),
             m_shape, QString::number(m_cornerRadius), flag(m_isMirroredHorizontally), flag(m_showCameraVideo));
}

QJsonObject UserCameraConfig::toJson(const QString& path) const {
    return JsonObjectWriter(path)
        .string(QStringLiteral("position"), cameraAnchorNames.text(m_position))
        .floatNumber(QStringLiteral("heightRatio"), m_heightRatio)
        .boolean(QStringLiteral("sizeResponsiveToZoom"), m_sizeResponsiveToZoom)
        .string(QStringLiteral("shape"), m_shape)
        .number(QStringLiteral("cornerRadius"), m_cornerRadius)
        .boolean(QStringLiteral("isMirroredHorizontally"), m_isMirroredHorizontally)
        .boolean(QStringLiteral("showCameraVideo"), m_showCameraVideo)
        .number(QStringLiteral("timestamp"), m_timestamp)
        .object();
}

std::shared_ptr<UserCameraConfig> UserCameraConfig::fromJson(const JsonObjectReader& reader) {
    // Read in key order so the first bad key is the one reported.
    const Position position = cameraAnchorNames.decode(reader.required(QStringLiteral("position")));
    const float heightRatio = reader.requiredFloat(QStringLiteral("heightRatio"));
    const bool responsive = reader.requiredBool(QStringLiteral("sizeResponsiveToZoom"));
    const QString shape = reader.requiredString(QStringLiteral("shape"));
    const double cornerRadius = reader.requiredDouble(QStringLiteral("cornerRadius"));
    const bool mirrored = reader.requiredBool(QStringLiteral("isMirroredHorizontally"));
    const bool show = reader.requiredBool(QStringLiteral("showCameraVideo"));
    const double timestamp = reader.requiredDouble(QStringLiteral("timestamp"));
    auto config = std::make_shared<UserCameraConfig>(position, heightRatio, responsive, shape, cornerRadius,
                                                     mirrored, show);
    config->m_timestamp = timestamp;
    return config;
}

} // namespace qv
