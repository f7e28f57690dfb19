#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

#include <optional>

namespace qv {

// Where and how one watermark image of the user's library is stamped on the frame.
struct WatermarkPlacement {
    enum class Position { TopLeft, TopRight, BottomLeft, BottomRight, Custom };

    QString id;
    QString originalPath;                  // the full-size image
    Position position = Position::BottomRight;
    std::optional<QPointF> customPosition; // centre, normalised, x from the left and y from the top
    double scale = 1.0;                    // 1 = the standard size
    double opacity = 1.0;
};

// The user's watermark library as a scene reads it. Shared by every scene of the application
// and announced on the main thread: an entry deleted from the library leaves every editor's
// scene that shows it.
class WatermarkLibrary : public QObject {
    Q_OBJECT
public:
    // The entry, restored from the project's own copy when the library lacks it.
    virtual std::optional<WatermarkPlacement> loadWatermark(const QString& id, const QString& projectDirectory) = 0;
    // The entry as the library holds it now, without consulting any project.
    virtual std::optional<WatermarkPlacement> watermark(const QString& id) const = 0;

signals:
    void removed(const QString& id);
};

// The user's background library as a scene reads it; like the watermarks, shared and announced
// on the main thread.
class BackgroundLibrary : public QObject {
    Q_OBJECT
public:
    // The full-size image of the entry, restored from the project's own copy when the library
    // lacks it.
    virtual std::optional<QString> loadBackground(const QString& id, const QString& projectDirectory) = 0;

signals:
    void removed(const QString& id);
};

} // namespace qv
