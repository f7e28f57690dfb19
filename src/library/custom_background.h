#pragma once

#include "base/json_reader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSizeF>
#include <QString>

namespace qv {

// One image of the user's background library. Two records are the same image when their ids
// (the SHA-256 of the image's bytes) are equal.
struct CustomBackground {
    QString id;
    QString filename;      // the stored copy's name without the "<id>-" prefix
    QString originalPath;  // local path of the stored copy
    QString thumbnailPath; // local path of its PNG thumbnail
    QDateTime uploadDate;  // whole seconds in the list file
    qint64 fileSize = 0;
    QSizeF dimensions;     // nominal size
    qint64 sortOrder = 0;

    bool operator==(const CustomBackground& other) const { return id == other.id; }

    // Every key required; dates as ISO 8601 in UTC with "Z"; paths as file URLs.
    QJsonObject toJson() const;
    static CustomBackground fromJson(const JsonObjectReader& json);
};

} // namespace qv
