#pragma once

#include "base/json_reader.h"
#include "project/camera_position.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

namespace qv {

// The camera overlay's settings as one shared object: layout blocks and the project's base
// configuration refer to it by pointer, and the camera panel observes its changes.
class UserCameraConfig : public QObject {
    Q_OBJECT
public:
    using Position = CameraPosition::Position;

    UserCameraConfig(Position position, float heightRatio, bool sizeResponsiveToZoom, QString shape,
                     double cornerRadius, bool isMirroredHorizontally, bool showCameraVideo);

    Position position() const { return m_position; }
    float heightRatio() const { return m_heightRatio; }
    bool sizeResponsiveToZoom() const { return m_sizeResponsiveToZoom; }
    QString shape() const { return m_shape; }
    double cornerRadius() const { return m_cornerRadius; }
    bool isMirroredHorizontally() const { return m_isMirroredHorizontally; }
    bool showCameraVideo() const { return m_showCameraVideo; }
    double timestamp() const { return m_timestamp; } // seconds of the media clock at creation

    void setPosition(Position value);
    void setHeightRatio(float value);
    void setSizeResponsiveToZoom(bool value);
    void setShape(const QString& value);
    void setCornerRadius(double value);
    void setMirroredHorizontally(bool value);
    void setShowCameraVideo(bool value);

    // Equal when the seven settings match, ratios and radii within 0.001; the time is ignored.
    bool isEqual(const UserCameraConfig& other) const;
    // A new object with the same settings and a new time stamp.
    std::shared_ptr<UserCameraConfig> copy() const;

    // "UserCameraConfig(position: bottomRight, heightRatio: 0.3, …)": the settings for traces.
    QString description() const;

    QJsonObject toJson(const QString& path = {}) const;
    static std::shared_ptr<UserCameraConfig> fromJson(const JsonObjectReader& reader);

signals:
    void changed();

private:
    template <class T>
    void assign(T& field, const T& value);

    Position m_position;
    float m_heightRatio;
    bool m_sizeResponsiveToZoom;
    QString m_shape;
    double m_cornerRadius;
    bool m_isMirroredHorizontally;
    bool m_showCameraVideo;
    double m_timestamp;
};

using UserCameraConfigPtr = std::shared_ptr<UserCameraConfig>;

} // namespace qv
