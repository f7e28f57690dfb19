#pragma once

#include <QList>
#include <QString>

namespace qv {

// One image of the user's watermark or background library, as the project copies it.
struct LibraryImageEntry {
    QString id;
    QString filename;
    QString originalPath;  // the full image in the library's "originals"
    QString thumbnailPath; // its thumbnail in the library's "thumbnails"
};

// A library of the user's images. The watermark and background libraries implement it; the
// project reads their current entries when it copies the ones in use.
class ImageLibrarySource {
public:
    virtual ~ImageLibrarySource() = default;
    virtual QList<LibraryImageEntry> libraryImageEntries() const = 0;
};

} // namespace qv
