#pragma once

#include "base/expected.h"
#include "project/cursor_image_source.h"
#include "project/cursor_info.h"
#include "project/image_library_source.h"

#include <QList>
#include <QString>

#include <optional>

namespace qv {

// Copies a project carries so that it looks the same elsewhere: the cursor images seen while
// recording, and the library watermark and background it uses, each with its thumbnail.
namespace ProjectAssetName {
inline const QString cursorsFolder = QStringLiteral("cursors");
inline const QString cursorsFile = QStringLiteral("cursors.json");
inline const QString usedWatermarksFolder = QStringLiteral("watermarks/used_watermarks");
inline const QString usedBackgroundsFolder = QStringLiteral("backgrounds/used_backgrounds");
} // namespace ProjectAssetName

// "cursors/<raw type>.png"; nothing for a custom type that is not "c_" and digits, which
// would otherwise name a file outside the folder.
std::optional<QString> cursorImagePath(const QString& projectDirectory, const CursorType& type);

// Writes one PNG per shape into "cursors" (skipping, with an error line, custom shapes whose
// identifier is not "c_" and digits) and the descriptions of the saved shapes as
// "cursors.json" beside it. Every file is written aside and renamed into place. A shape image
// that cannot be encoded fails with domain "CursorImage", code -1, before "cursors.json".
Status saveCursorImages(const QString& projectDirectory, const CursorImageSource& source);

// The descriptions in "cursors.json"; an error, with an error line, when the file is missing or
// unreadable. Descriptions of shapes with unsafe identifiers are skipped.
Expected<QList<CursorInfo>> loadCursorInfo(const QString& projectDirectory);

// Names of the copies in "watermarks/used_watermarks" and "backgrounds/used_backgrounds".
QString usedImageFileName(const LibraryImageEntry& entry);                // "<id>-<filename>"
QString usedWatermarkThumbnailName(const LibraryImageEntry& entry);       // every "." → "-thumb."
QString usedBackgroundThumbnailName(const LibraryImageEntry& entry);      // "<id>-thumb.png"

// The copy a project keeps of a library image in `folder` ("watermarks/used_watermarks" or
// "backgrounds/used_backgrounds"): the first file (by name) that is "<id>-<filename>" and has
// no "-thumb" in its name.
struct UsedImageCopy {
    QString path;
    QString filename;
};
std::optional<UsedImageCopy> findUsedImageCopy(const QString& folder, const QString& id);

// The failures of saveWatermarkData and saveBackgroundData that are no failure of the disk.
namespace UsedImageError {
inline const QString watermarkDomain = QStringLiteral("WatermarkError");
inline const QString backgroundDomain = QStringLiteral("BackgroundManager");
enum Code {
    notFound = 1,  // in neither the library nor the project
    unsafeName,    // a library entry whose file name would lead the copy out of its folder
};
} // namespace UsedImageError

// Copies the selected library image (and its thumbnail when there is one) into the project
// unless a copy is there already. No id: nothing to do. An id the library lacks (deleted in
// another window, say) is no failure while the project holds its own copy; otherwise it fails
// (UsedImageError::notFound) with "Watermark not found in system library" (domain
// "WatermarkError") or "Background not found in system library" (domain "BackgroundManager").
// A failed thumbnail copy does not fail.
Status saveWatermarkData(const QString& projectDirectory, const std::optional<QString>& selectedWatermarkId,
                         const ImageLibrarySource* library);
Status saveBackgroundData(const QString& projectDirectory, const std::optional<QString>& selectedBackgroundId,
                          const ImageLibrarySource* library);

} // namespace qv
