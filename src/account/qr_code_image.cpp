#include "account/qr_code_image.h"

#include <qrencode.h>

#include <QPainter>

#include <memory>

namespace qv {

std::optional<QImage> makeQRCodeImage(const QString& text, int pixelsPerModule) {
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_H),
        &QRcode_free);
    if (!code || pixelsPerModule <= 0) return std::nullopt;
    constexpr int quietZone = 4;
    const int side = (code->width + 2 * quietZone) * pixelsPerModule;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quietZone) * pixelsPerModule, (y + quietZone) * pixelsPerModule, pixelsPerModule,
                                 pixelsPerModule, Qt::black);
    return image;
}

} // namespace qv
