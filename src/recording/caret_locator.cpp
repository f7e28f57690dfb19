#include "recording/caret_locator.h"

#include "base/logging.h"

namespace qv {
namespace {

bool hasArea(const QRectF& rectangle) {
    return rectangle.width() != 0 || rectangle.height() != 0;
}

QString describe(const QRectF& rectangle) {
    return QStringLiteral("(%1, %2, %3, %4)").arg(rectangle.x()).arg(rectangle.y()).arg(rectangle.width()).arg(rectangle.height());
}

} // namespace

std::optional<QPointF> CaretLocator::currentElementPosition() const {
    if (!m_source)
        return std::nullopt;
    if (const std::optional<TextRange> selection = m_source->selectedTextRange()) {
        const TextRange moved{selection->location - 2, selection->length + 1};
        if (const std::optional<QRectF> bounds = m_source->boundsForRange(moved); bounds && hasArea(*bounds)) {
            const QPointF point(bounds->x() + bounds->width() * 0.5, bounds->y());
            QV_LOG_INFO("bounds: {}", describe(*bounds));
            QV_LOG_INFO("x: {}, y: {}", point.x(), point.y());
            return point;
        }
    }
    const std::optional<FocusedElementRole> role = m_source->role();
    if (role != FocusedElementRole::textField && role != FocusedElementRole::textArea)
        return std::nullopt;
    const std::optional<QRectF> frame = m_source->frame();
    if (!frame || !hasArea(*frame))
        return std::nullopt;
    QV_LOG_INFO("frame: {}", describe(*frame));
    QV_LOG_INFO("x: {}, y: {}", frame->x(), frame->y());
    return frame->topLeft();
}

} // namespace qv
