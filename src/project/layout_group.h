#pragma once

#include "base/json_reader.h"
#include "project/group_type.h"
#include "project/user_camera_config.h"

#include <QJsonObject>
#include <QString>

namespace qv {

// One camera layout block. `cameraConfig` is shared: copies of a block refer to one object.
struct LayoutGroup {
    double startTime = 0;
    double endTime = 0;
    GroupType type = GroupType::Layout;
    LayoutGroupType layoutType = LayoutGroupType::Base;
    QString id;
    bool isDisabled = false;
    UserCameraConfigPtr cameraConfig;

    // Camera configurations compare by their own tolerant comparison.
    bool operator==(const LayoutGroup& other) const;

    // Throws JsonEncodeError for a block without a camera configuration.
    QJsonObject toJson(const QString& path = {}) const;
    static LayoutGroup fromJson(const JsonObjectReader& reader);
};

} // namespace qv
