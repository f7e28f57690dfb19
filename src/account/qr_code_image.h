#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace qv {

// The text as a QR code with the highest error correction, black modules on white, each module
// `pixelsPerModule` pixels wide, with the standard quiet zone of four modules around it.
std::optional<QImage> makeQRCodeImage(const QString& text, int pixelsPerModule = 10);

} // namespace qv
