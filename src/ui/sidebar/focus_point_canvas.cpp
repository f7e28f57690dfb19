#include "ui/sidebar/focus_point_canvas.h"

#include "editing/timeline_view_model.h"
#include "editing/zoom_commands.h"
#include "scene/scene3d.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/sidebar/focus_point_geometry.h"
#include "ui/sidebar/scene_snapshot.h"
#include "ui/sidebar/sidebar_edit.h"
#include "ui/sidebar/sidebar_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace Geometry = FocusPointGeometry;

FocusPointCanvas::FocusPointCanvas(TimelineViewModel& model, qsizetype blockIndex, QWidget* parent)
    : QWidget(parent), m_model(model), m_index(blockIndex) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&m_snapshotWatcher, &QFutureWatcher<QImage>::finished, this, [this] {
        // Taken for an appearance that has ended: the next one takes its own.
        if (!isVisible())
            return;
        m_snapshot = m_snapshotWatcher.result();
        update();
        emit snapshotFinished();
    });
    if (const std::shared_ptr<Scene3D> scene = model.scene())
        connect(scene.get(), &Scene3D::scenesChanged, this, qOverload<>(&QWidget::update));
}

QSizeF FocusPointCanvas::videoSize() const {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (!scene || !scene->videoConfig())
        return Geometry::videoSize(0, 0);
    return Geometry::videoSize(scene->videoConfig()->inputWidth, scene->videoConfig()->inputHeight);
}

int FocusPointCanvas::heightForWidth(int width) const {
    const QSizeF video = videoSize();
    // 200 points high where the column is wide enough, else as high as its width allows.
    return int(std::min(Geometry::preferredHeight, width * video.height() / video.width()));
}

QSize FocusPointCanvas::sizeHint() const {
    const QSizeF video = videoSize();
    return {int(Geometry::preferredHeight * video.width() / video.height()), int(Geometry::preferredHeight)};
}

QRectF FocusPointCanvas::canvasRect() const {
    return Geometry::canvasRect(QSizeF(size()), videoSize());
}

QPointF FocusPointCanvas::currentPoint() const {
    if (m_dragPoint)
        return *m_dragPoint;
    if (const std::shared_ptr<Scene3D> scene = m_model.scene()) {
        const QList<TimelineZoomGroup> blocks = scene->scenes();
        if (m_index >= 0 && m_index < blocks.size() && blocks[m_index].scalePoint)
            return Geometry::normalisedPoint(*blocks[m_index].scalePoint, videoSize());
    }
    return {0.5, 0.5};
}

QString FocusPointCanvas::readoutText() const {
    const QPointF pixels = Geometry::videoPoint(currentPoint(), videoSize());
    return QString::asprintf("X: %.0f\nY: %.0f", pixels.x(), pixels.y());
}

void FocusPointCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF canvas = canvasRect();
    painter.translate(canvas.topLeft());
    const QRectF local(QPointF(0, 0), canvas.size());
    painter.save();
    painter.setClipRect(local);
    if (!m_snapshot.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fills the picture keeping its aspect; the overflow is clipped.
        const QSizeF filled = QSizeF(m_snapshot.size()).scaled(canvas.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(QPointF((canvas.width() - filled.width()) / 2, (canvas.height() - filled.height()) / 2),
                                 filled),
                          m_snapshot);
    } else {
        painter.fillRect(local, QColor(0, 0, 0, int(0.1 * 255)));
    }
    painter.setPen(QPen(QColor(255, 255, 255, int(0.2 * 255)), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawLines(Geometry::gridLines(canvas.size()));

    const QPointF point = currentPoint();
    const QPointF centre(point.x() * canvas.width(), point.y() * canvas.height());
    const double bar = Geometry::crosshairLength;
    painter.fillRect(QRectF(centre.x() - 0.5, centre.y() - bar, 1, 2 * bar), Qt::white);
    painter.fillRect(QRectF(centre.x() - bar, centre.y() - 0.5, 2 * bar, 1), Qt::white);
    const double radius = Geometry::controlPointSize / 2;
    painter.setBrush(NamedColor::blue());
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawEllipse(centre, radius, radius);
    painter.restore();

    const QFont mono = monospacedFont(textStyleFont(TextStyle::Caption));
    painter.setFont(mono);
    const QStringList lines = readoutText().split(QLatin1Char('\n'));
    const QFontMetricsF metrics(mono);
    const double textWidth = std::max(metrics.horizontalAdvance(lines[0]), metrics.horizontalAdvance(lines[1]));
    const QSizeF box(textWidth + 12, 2 * metrics.height() + 4 + 12);
    const QRectF readout(Geometry::readoutCentre(canvas.size()) - QPointF(box.width() / 2, box.height() / 2), box);
    QPainterPath path;
    path.addRoundedRect(readout, 4, 4);
    painter.fillPath(path, QColor(0, 0, 0, int(0.6 * 255)));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(readout.left() + 6, readout.top() + 6 + metrics.ascent()), lines[0]);
    painter.drawText(QPointF(readout.left() + 6, readout.top() + 6 + metrics.height() + 4 + metrics.ascent()), lines[1]);

    if (hasFocus()) {
        painter.setPen(QPen(AppColor::appAccent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(local.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

void FocusPointCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressPosition = event->position();
}

void FocusPointCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressPosition)
        return;
    if (!m_dragging) {
        if (QLineF(*m_pressPosition, event->position()).length() < Geometry::dragThreshold)
            return;
        beginGesture();
    }
    moveTo(normalisedAt(event->position()));
}

void FocusPointCanvas::beginGesture() {
    m_dragging = true;
    m_initialPoint = currentPoint();
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    const QList<TimelineZoomGroup> blocks = scene ? scene->scenes() : QList<TimelineZoomGroup>();
    m_initialStored = m_index >= 0 && m_index < blocks.size() ? blocks[m_index].scalePoint : std::nullopt;
}

QPointF FocusPointCanvas::normalisedAt(QPointF position) const {
    const QRectF canvas = canvasRect();
    return Geometry::normalisedAt(position - canvas.topLeft(), canvas.size());
}

void FocusPointCanvas::mouseReleaseEvent(QMouseEvent* event) {
    m_pressPosition.reset();
    if (!m_dragging)
        return;
    finishDrag(normalisedAt(event->position()));
}

void FocusPointCanvas::keyPressEvent(QKeyEvent* event) {
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left: step = {-0.01, 0}; break;
    case Qt::Key_Right: step = {0.01, 0}; break;
    case Qt::Key_Up: step = {0, -0.01}; break;
    case Qt::Key_Down: step = {0, 0.01}; break;
    default: return QWidget::keyPressEvent(event);
    }
    if (m_dragging)
        return;
    // One key press, one gesture.
    beginGesture();
    const QPointF target(std::clamp(m_initialPoint.x() + step.x(), 0.0, 1.0),
                         std::clamp(m_initialPoint.y() + step.y(), 0.0, 1.0));
    moveTo(target);
    finishDrag(target);
}

void FocusPointCanvas::moveTo(QPointF normalised) {
    m_dragPoint = normalised;
    if (const std::shared_ptr<Scene3D> scene = m_model.scene()) {
        scene->updateSceneCenter(m_index, Geometry::videoPoint(normalised, videoSize()));
        scene->refreshView();
    }
    update();
}

void FocusPointCanvas::finishDrag(QPointF normalised) {
    m_dragging = false;
    m_dragPoint.reset();
    const QSizeF video = videoSize();
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    const QPointF target = Geometry::videoPoint(normalised, video);
    if (scene && Geometry::videoPoint(m_initialPoint, video) != target) {
        runSidebarCommand(m_model, std::make_shared<UpdateSceneCenterCommand>(scene, &m_model, m_index, m_initialStored,
                                                                              target));
    } else if (scene) {
        // Back where it began: the block keeps what it had, a missing point included.
        scene->updateSceneCenter(m_index, m_initialStored);
    }
    update();
}

void FocusPointCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the canvas comes back (a block set to manual again), it shows the playhead's
    // frame as it is then; a window restored from its icon keeps the still it had.
    if (!event->spontaneous())
        requestSnapshot();
}

void FocusPointCanvas::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Gone from the panel: the frame it showed is no longer the playhead's.
    if (!event->spontaneous())
        m_snapshot = QImage();
}

void FocusPointCanvas::requestSnapshot() {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (!scene)
        return;
    // A still on its way is replaced: the watcher reports only the newest.
    m_snapshotWatcher.setFuture(
        snapshotSceneFrame(*scene, m_model.currentTime(), Geometry::snapshotSize(videoSize())));
}

} // namespace qv
