#pragma once

#include "base/json_reader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

namespace qv {

// A named placement of a watermark, shared by every project: its centre as fractions of the
// frame (from the top left), its scale, and the aspect ratio of the video it was saved from.
struct WatermarkPositionPreset {
    QString id;
    QString name;
    QPointF position;
    double scale = 1.0;
    double aspectRatio = 16.0 / 9.0;
    QDateTime createdDate;
    bool isBuiltIn = false;

    // The stored point for a video of exactly the saved ratio, else the point clamped into the
    // frame; the fractions themselves are kept.
    QPointF adjustedPosition(double videoAspectRatio) const;

    QJsonObject toJson() const;
    static WatermarkPositionPreset fromJson(const JsonObjectReader& json);
};

// The user's presets in the settings ("watermark_position_presets"), in the order they were
// added. Presets marked built in are dropped when the list is loaded. Main thread only.
class WatermarkPositionPresetManager : public QObject {
    Q_OBJECT
public:
    explicit WatermarkPositionPresetManager(QObject* parent = nullptr);
    static WatermarkPositionPresetManager& shared();

    const QList<WatermarkPositionPreset>& presets() const { return m_presets; }
    // Appends a new user preset and stores the list; an empty name adds nothing.
    void addPreset(const QString& name, const QPointF& position, double scale, double aspectRatio);
    // Removes every preset with the id that is not built in, and stores the list.
    void deletePreset(const QString& id);

    void loadPresets();
    void savePresets() const;

signals:
    void presetsChanged();

private:
    QList<WatermarkPositionPreset> m_presets;
};

} // namespace qv
