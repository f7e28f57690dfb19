#include "recording/recording_config.h"

namespace qv {

QRectF RecordingConfig::areaFromTopLeft(const QRectF& rectangle, double displayHeightPoints) {
    return QRectF(rectangle.x(), displayHeightPoints - rectangle.y() - rectangle.height(), rectangle.width(),
                  rectangle.height());
}

} // namespace qv
