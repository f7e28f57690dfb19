#include "ui/library/watermark_grid.h"

#include "ui/common/busy_indicator.h"
#include "ui/common/named_colors.h"
#include "ui/common/own_keys.h"
#include "ui/common/text_styles.h"
#include "ui/library/grid_keys.h"
#include "ui/library/library_icons.h"

#include <QApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QThreadPool>

namespace qv {

WatermarkGrid::WatermarkGrid(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    registerAccessibleGrid();
}

bool WatermarkGrid::isAccessibleCellSelected(int index) const {
    return index >= 0 && index < m_watermarks.size() && m_watermarks[index].id == m_selectedId;
}

void WatermarkGrid::pressAccessibleCell(int index) {
    if (index < 0 || index >= m_watermarks.size())
        return;
    m_focusIndex = index;
    update();
    emit watermarkClicked(m_watermarks[index].id);
}

void WatermarkGrid::setWatermarks(QList<CustomWatermark> watermarks, std::optional<QString> selectedId) {
    m_watermarks = std::move(watermarks);
    m_selectedId = std::move(selectedId);
    m_hovered = -1;
    m_focusIndex = std::clamp(m_focusIndex, 0, std::max(0, int(m_watermarks.size()) - 1));
    loadThumbnails();
    updateGeometry();
    setMinimumHeight(heightForWidth(width()));
    placeIndicators();
    update();
}

void WatermarkGrid::placeIndicators() {
    while (m_indicators.size() > m_watermarks.size())
        delete m_indicators.takeLast();
    while (m_indicators.size() < m_watermarks.size())
        m_indicators.append(new BusyIndicator(qRound(0.8 * BusyIndicator::regularSide), this));
    for (int i = 0; i < m_watermarks.size(); ++i) {
        BusyIndicator* indicator = m_indicators[i];
        indicator->move(squareRect(i, width()).center() - indicator->rect().center());
        indicator->setVisible(m_thumbnails.value(m_watermarks[i].thumbnailPath).isNull());
    }
}

BusyIndicator* WatermarkGrid::thumbnailIndicator(int index) const {
    if (index < 0 || index >= m_indicators.size() || m_indicators[index]->isHidden())
        return nullptr;
    return m_indicators[index];
}

void WatermarkGrid::loadThumbnails() {
    QPointer<WatermarkGrid> self(this);
    for (const CustomWatermark& watermark : m_watermarks) {
        const QString path = watermark.thumbnailPath;
        if (m_thumbnails.contains(path))
            continue;
        m_thumbnails.insert(path, QImage()); // loading
        QThreadPool::globalInstance()->start([self, path] {
            const QImage image = QImageReader(path).read();
            QMetaObject::invokeMethod(
                qApp,
                [self, path, image] {
                    if (!self || image.isNull())
                        return;
                    self->m_thumbnails.insert(path, image);
                    self->placeIndicators();
                    self->update();
                },
                Qt::QueuedConnection);
        });
    }
}

QStringList WatermarkGrid::captionLines(const QString& filename, const QFont& font) {
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(filename, font);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(cellSize);
        if (lines.size() + 1 == captionLineLimit) {
            // The last line takes the rest of the name, elided to the width.
            lines.append(QFontMetrics(font).elidedText(filename.mid(line.textStart()), Qt::ElideRight, cellSize));
            break;
        }
        lines.append(filename.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QFont WatermarkGrid::captionFont() const {
    return textStyleFont(TextStyle::Caption2);
}

int WatermarkGrid::columnCount(int width) {
    const int usable = width - 2 * sidePadding;
    return std::max(1, (usable + spacing) / (cellSize + spacing));
}

QRect WatermarkGrid::cellRect(int index, int width) {
    const int columns = columnCount(width);
    // Centred: the columns share the width that is left over.
    const int usable = width - 2 * sidePadding;
    const int columnWidth = std::max(cellSize, (usable - (columns - 1) * spacing) / columns);
    const int row = index / columns;
    const int column = index % columns;
    const int x = sidePadding + column * (columnWidth + spacing) + (columnWidth - cellSize) / 2;
    return {x, row * (cellSize + 4 + captionHeight + spacing), cellSize, cellSize + 4 + captionHeight};
}

QRect WatermarkGrid::squareRect(int index, int width) {
    const QRect cell = cellRect(index, width);
    return {cell.topLeft(), QSize(cellSize, cellSize)};
}

QRect WatermarkGrid::deleteButtonRect(int index, int width) {
    const QRect square = squareRect(index, width);
    // A symbol of no size of its own: the body text's.
    const int side = textStyleSize(TextStyle::Body);
    return {square.right() + 1 - 4 - side, square.top() + 4, side, side};
}

int WatermarkGrid::heightForWidth(int width) const {
    if (m_watermarks.isEmpty())
        return 0;
    return cellRect(int(m_watermarks.size()) - 1, width).bottom() + 1;
}

QSize WatermarkGrid::sizeHint() const {
    return {4 * cellSize + 3 * spacing + 2 * sidePadding, heightForWidth(4 * cellSize + 3 * spacing + 2 * sidePadding)};
}

int WatermarkGrid::indexAt(const QPoint& point) const {
    for (int i = 0; i < m_watermarks.size(); ++i)
        if (cellRect(i, width()).contains(point))
            return i;
    return -1;
}

std::optional<QStringList> WatermarkGrid::reorderedIds(const QList<CustomWatermark>& watermarks, int from, int to) {
    if (from < 0 || to < 0 || from >= watermarks.size() || to >= watermarks.size() || from == to)
        return std::nullopt;
    QList<CustomWatermark> moved = watermarks;
    moved.move(from, to);
    QStringList ids;
    for (const CustomWatermark& watermark : moved)
        ids.append(watermark.id);
    return ids;
}

void WatermarkGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = NamedColor::secondaryText();
    const QFont caption = captionFont();
    const int lineHeight = QFontMetrics(caption).lineSpacing();
    for (int i = 0; i < m_watermarks.size(); ++i) {
        const CustomWatermark& watermark = m_watermarks[i];
        const QRectF square = squareRect(i, width());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(NamedColor::gray(), 0.1));
        painter.drawRoundedRect(square, 8, 8);
        const QImage image = m_thumbnails.value(watermark.thumbnailPath);
        const QRectF inner = square.adjusted(3, 3, -3, -3);
        if (!image.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(inner, 6, 6);
            painter.save();
            painter.setClipPath(clip);
            const QSizeF size = QSizeF(image.size()).scaled(inner.size(), Qt::KeepAspectRatioByExpanding);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(inner.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
            painter.restore();
        }
        if (m_selectedId == watermark.id) {
            painter.setPen(QPen(NamedColor::blue(), 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(square.adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
        }
        if (hasFocus() && i == m_focusIndex) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(square.adjusted(-3, -3, 3, 3), 10, 10);
        }
        if (m_dragging && i == m_dropTarget && i != m_pressed) {
            painter.setPen(QPen(AppColor::appAccent(), 2, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(square.adjusted(-2, -2, 2, 2), 9, 9);
        }
        if (i == m_hovered && !m_dragging) {
            const QRectF button = deleteButtonRect(i, width());
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(button);
            painter.drawPixmap(button.toRect(), librarySymbol(QStringLiteral("xmark_circle_fill"), NamedColor::red(),
                                                               int(button.width()), devicePixelRatioF()));
        }
        painter.setPen(secondary);
        painter.setFont(caption);
        qreal top = square.bottom() + 4;
        for (const QString& line : captionLines(watermark.filename, caption)) {
            painter.drawText(QRectF(square.left(), top, cellSize, lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
            top += lineHeight;
        }
    }
}

void WatermarkGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressPoint = event->position().toPoint();
    m_pressed = indexAt(m_pressPoint);
    if (m_pressed >= 0)
        m_focusIndex = m_pressed;
    m_dragging = false;
}

void WatermarkGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && m_pressed >= 0) {
        if (!m_dragging && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            m_dropTarget = indexAt(point);
            update();
        }
        return;
    }
    const int hovered = indexAt(point);
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void WatermarkGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_pressed < 0)
        return QWidget::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    const int pressed = std::exchange(m_pressed, -1);
    if (std::exchange(m_dragging, false)) {
        m_dropTarget = -1;
        update();
        if (const std::optional<QStringList> ids = reorderedIds(m_watermarks, pressed, indexAt(point)))
            emit reorderRequested(*ids);
        return;
    }
    if (indexAt(point) != pressed)
        return;
    if (pressed == m_hovered && deleteButtonRect(pressed, width()).contains(point))
        emit deleteRequested(m_watermarks[pressed].id);
    else
        emit watermarkClicked(m_watermarks[pressed].id);
}

void WatermarkGrid::keyPressEvent(QKeyEvent* event) {
    if (m_watermarks.isEmpty())
        return QWidget::keyPressEvent(event);
    const GridKey key = gridKey(event->key(), m_focusIndex, columnCount(width()), int(m_watermarks.size()));
    switch (key.action) {
    case GridKey::Action::None: return QWidget::keyPressEvent(event);
    case GridKey::Action::Activate: emit watermarkClicked(m_watermarks[m_focusIndex].id); return;
    case GridKey::Action::Delete: emit deleteRequested(m_watermarks[m_focusIndex].id); return;
    case GridKey::Action::Move:
        m_focusIndex = key.focus;
        update();
        announceFocusedCell(*this, m_focusIndex);
        return;
    }
}

bool WatermarkGrid::event(QEvent* event) {
    // Backspace deletes the focused watermark and Return chooses it, not the timeline's block.
    if (keepOwnKey(*this, event, [this](int key) {
            return !m_watermarks.isEmpty() &&
                   gridKey(key, m_focusIndex, columnCount(width()), int(m_watermarks.size())).action !=
                       GridKey::Action::None;
        }))
        return true;
    return QWidget::event(event);
}

void WatermarkGrid::leaveEvent(QEvent*) {
    m_hovered = -1;
    update();
}

void WatermarkGrid::resizeEvent(QResizeEvent* event) {
    setMinimumHeight(heightForWidth(width()));
    placeIndicators();
    QWidget::resizeEvent(event);
}

} // namespace qv
