#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace qv {

// The solid colours and wallpapers the background picker offers, in its order. Index 0 of
// each is a new project's default.
const QStringList& builtInSolidColors();    // colour strings, "#FFD966", ...
const QStringList& builtInWallpaperNames(); // "custom_1" ... "custom_8"

// Reads a colour string as a project stores it: blanks trimmed, every "#" removed, then the
// leading hexadecimal digits (an optional "0x" first); their low 24 bits are red, green and
// blue. A string without hexadecimal digits reads as black.
QColor colorFromColorString(const QString& text);

// Resource paths of a built-in wallpaper (WebP) and of its small picker preview (PNG).
QString wallpaperResourcePath(const QString& name);
QString wallpaperPreviewResourcePath(const QString& name);

} // namespace qv
