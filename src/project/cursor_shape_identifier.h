#pragma once

#include "project/cursor_info.h"
#include "project/cursor_type.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

// A cursor image as the display system reports it.
struct CursorImage {
    QByteArray encodedData; // the platform's encoded image; empty when it has none
    QImage image;
    QPointF hotSpot;        // points of the image, from its top-left corner, unscaled
    QSizeF size;            // points
};

// The identity stored with a shape: its byte length, the sum of the 16 bytes of its MD5 digest
// and its hot spot. The sum is only stored; shapes are told apart by the whole digest.
CursorIdentifier cursorIdentity(const QByteArray& encodedData, QPointF hotSpot);

// The name of a custom cursor: "c_" and the first eight bytes of the image's MD5 digest read as
// an unsigned 64-bit number, in decimal. (The digest's byte sum would range over 0 to 4080 only,
// so different cursors would share a name and overwrite each other's image.)
QString customCursorName(const QByteArray& encodedData);

// The drawing geometry of a shape in recorded-video pixels: hot spot and size times the user's
// cursor-size multiplier and the point-to-pixel scale; the identity keeps the raw hot spot.
CursorInfo makeCursorInfo(const CursorType& type, const CursorImage& cursor, double sizeMultiplier, double scale);

// Names the cursor shown at each pointer event by its image: a standard shape when the image
// is one of the standard cursors', otherwise a custom shape (customCursorName()), whose image and
// geometry are collected for the project.
class CursorShapeIdentifier {
public:
    struct StandardCursor {
        CursorType type;
        std::optional<CursorImage> cursor; // none when the system has no image for it
    };

    // `standardScale` sizes the standard shapes (it differs in area recordings), `customScale`
    // the custom ones; `sizeMultiplier` is read anew for every geometry made.
    CursorShapeIdentifier(std::vector<StandardCursor> standardCursors, double standardScale, double customScale,
                          std::function<double()> sizeMultiplier);

    // The shape of the cursor shown now; `arrow` when none is shown or it has no image data.
    CursorType currentCursorType(const std::optional<CursorImage>& current);

    // Each shape's image: the standard ones that have one, and every custom one seen.
    QHash<CursorType, QImage> allCursorImages() const;
    const QHash<CursorType, CursorInfo>& cursorInfoCache() const { return m_cursorInfoCache; }

private:
    // What tells two cursors apart: the image's whole MD5 digest and the hot spot.
    struct ShapeKey {
        QByteArray digest;
        QPointF hotSpot;
        bool operator==(const ShapeKey&) const = default;
        friend size_t qHash(const ShapeKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.digest, key.hotSpot.x(), key.hotSpot.y());
        }
    };
    static ShapeKey shapeKey(const CursorImage& cursor);

    CursorType registerCustomCursor(const CursorImage& cursor, const ShapeKey& key);

    std::vector<StandardCursor> m_standardCursors;
    double m_customScale;
    std::function<double()> m_sizeMultiplier;
    QHash<ShapeKey, CursorType> m_cursorIdentifiers;
    QHash<CursorType, QImage> m_customCursorImages;
    QHash<CursorType, CursorInfo> m_cursorInfoCache;
};

} // namespace qv
