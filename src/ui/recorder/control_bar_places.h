#pragma once

#include "base/settings_key.h"

#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QString>

class QScreen;
class QWidget;

namespace qv {

// Where the user left the recording control bar on each display: its top-left corner as an
// offset from the display's available area, by display name.
struct ControlBarPlaces {
    QMap<QString, QPoint> offsets;

    QJsonObject toJson() const;
    static ControlBarPlaces fromJson(const JsonObjectReader& reader);
    bool operator==(const ControlBarPlaces&) const = default;
};

namespace RecorderSettingsKeys {
inline const SettingsKey<ControlBarPlaces, JsonSettingsCodec<ControlBarPlaces>> controlBarPlaces{
    QStringLiteral("RecordingControlBar"), ControlBarPlaces{}};
} // namespace RecorderSettingsKeys

// The bar's top-left on the display: where it was left there, moved inside the available area
// when that has shrunk; else at the left edge, vertically centred.
QPoint controlBarOrigin(const QScreen& screen, const QSize& barSize);
// Remembers the bar's place on the display it now stands on.
void rememberControlBarPlace(const QWidget& bar);

} // namespace qv
