#include "ui/library/watermark_placement_preview.h"

#include "ui/common/motion_curves.h"
#include "ui/common/named_colors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// Room for the frame's one-point outline on either side.
constexpr int outlineRoom = 1;

} // namespace

WatermarkPlacementPreview::WatermarkPlacementPreview(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_glide.setDuration(glideMilliseconds);
    m_glide.setEasingCurve(easeInOutCurve());
    connect(&m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownOffset = value.toPointF();
        update();
    });
}

void WatermarkPlacementPreview::setGeometryModel(const WatermarkPlacementGeometry& geometry) {
    m_geometry = geometry;
    updateGeometry();
    update();
}

void WatermarkPlacementPreview::setThumbnail(const QImage& thumbnail) {
    m_thumbnail = thumbnail;
    update();
}

void WatermarkPlacementPreview::setPlacement(const QPointF& offset, double scale, double opacity) {
    m_scale = scale;
    m_opacity = opacity;
    if (offset != m_offset) {
        m_offset = offset;
        // Restarting an eased glide on every pointer move would leave the box far behind it.
        if (m_dragging) {
            finishGlide();
        } else {
            m_glide.stop();
            m_glide.setStartValue(m_shownOffset);
            m_glide.setEndValue(m_offset);
            m_glide.start();
        }
    }
    update();
}

void WatermarkPlacementPreview::finishGlide() {
    m_glide.stop();
    m_shownOffset = m_offset;
    update();
}

QSize WatermarkPlacementPreview::sizeHint() const {
    const QSizeF preview = m_geometry.previewSize();
    return {int(std::ceil(preview.width())) + 2 * outlineRoom, int(std::ceil(preview.height())) + 2 * outlineRoom};
}

// Any width will do: the frame shrinks into it.
QSize WatermarkPlacementPreview::minimumSizeHint() const {
    return {0, heightForWidth(0)};
}

int WatermarkPlacementPreview::heightForWidth(int width) const {
    const double scale = displayScale({width, QWIDGETSIZE_MAX});
    return int(std::ceil(m_geometry.previewSize().height() * scale)) + 2 * outlineRoom;
}

double WatermarkPlacementPreview::displayScale(QSize room) const {
    const QSizeF frame = m_geometry.previewSize();
    const double across = std::max(1, room.width() - 2 * outlineRoom) / frame.width();
    const double down = std::max(1, room.height() - 2 * outlineRoom) / frame.height();
    return std::min({1.0, across, down});
}

QRectF WatermarkPlacementPreview::frameRect() const {
    const QSizeF preview = m_geometry.previewSize() * displayScale();
    return {QPointF(width() / 2.0 - preview.width() / 2, height() / 2.0 - preview.height() / 2), preview};
}

QRectF WatermarkPlacementPreview::boxRect() const {
    const double scale = displayScale();
    const QSizeF box = m_geometry.boxSize(m_scale) * scale;
    const QPointF centre = frameRect().center() + m_shownOffset * scale;
    return {centre - QPointF(box.width() / 2, box.height() / 2), box};
}

void WatermarkPlacementPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(NamedColor::gray(), 0.3), 1));
    painter.setBrush(withAlpha(NamedColor::gray(), 0.1));
    painter.drawRoundedRect(frameRect().adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (m_thumbnail.isNull())
        return;
    const QRectF box = boxRect();
    painter.save();
    painter.setOpacity(m_opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, m_thumbnail);
    painter.restore();
    const bool nearEdge = m_geometry.isNearEdge(m_offset, m_scale);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(nearEdge ? withAlpha(NamedColor::red(), 0.5) : withAlpha(NamedColor::blue(), 0.3), 1));
    painter.drawRoundedRect(box, 2, 2);
}

void WatermarkPlacementPreview::mousePressEvent(QMouseEvent* event) {
    m_pressedOnBox = event->button() == Qt::LeftButton && !m_thumbnail.isNull() &&
                     boxRect().adjusted(-2, -2, 2, 2).contains(event->position());
    m_dragging = false;
    m_pressPoint = event->position();
    // A box taken while it glides moves on from where it is seen.
    m_offsetAtPress = m_shownOffset;
}

void WatermarkPlacementPreview::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressedOnBox)
        return;
    const QPointF translation = event->position() - m_pressPoint;
    if (!m_dragging && std::hypot(translation.x(), translation.y()) < dragThreshold)
        return;
    m_dragging = true;
    // The pointer moves in widget points, the box in the frame's.
    emit offsetDragged(m_geometry.clampOffset(m_offsetAtPress + translation / displayScale(), m_scale));
}

void WatermarkPlacementPreview::mouseReleaseEvent(QMouseEvent*) {
    const bool dragged = m_dragging;
    m_pressedOnBox = false;
    m_dragging = false;
    if (dragged)
        emit dragFinished();
}

} // namespace qv
