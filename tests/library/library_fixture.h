#pragma once

#include <QColor>
#include <QSize>
#include <QString>

namespace qv::test {

// Writes a picture of `size` filled with `color` (a diagonal stripe makes the thumbnail
// recognisable), in the format of the path's extension. `dotsPerInch` 0 states no resolution.
// Returns the path.
QString writeTestImage(const QString& path, QSize size, QColor color = QColor(0x22, 0x88, 0xee),
                       int dotsPerInch = 0);

// The whole content of a file, and its SHA-256 in lower-case hexadecimal.
QByteArray fileBytes(const QString& path);
QString sha256Hex(const QString& path);

// A fresh empty folder below the test home.
QString freshFolder(const QString& name);

} // namespace qv::test
