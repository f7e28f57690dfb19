#pragma once

#include "base/json_reader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace qv {

// Where a watermark is drawn; "custom" uses the watermark's own centre point.
enum class WatermarkPosition { TopLeft, TopRight, BottomLeft, BottomRight, Custom };

QString watermarkPositionRawValue(WatermarkPosition position); // "topLeft", ..., "custom"
std::optional<WatermarkPosition> watermarkPositionFromRawValue(const QString& text);

// One image of the user's watermark library with its placement. The first seven fields never
// change after the entry is made; the placement and the order are changed by the library.
struct CustomWatermark {
    QString id; // SHA-256 of the image's bytes; compared exactly
    QString filename;
    QString originalPath;
    QString thumbnailPath;
    QDateTime uploadDate;
    qint64 fileSize = 0;
    QSizeF dimensions;
    qint64 sortOrder = 0;
    WatermarkPosition position = WatermarkPosition::BottomRight;
    std::optional<QPointF> customPosition; // centre as fractions of the frame, from the top left
    double scale = 1.0;
    double opacity = 1.0;

    // Dates as seconds since 2001-01-01 UTC; "customPosition" left out when there is none.
    QJsonObject toJson() const;
    static CustomWatermark fromJson(const JsonObjectReader& json);
};

} // namespace qv
