#include "ui/recorder/camera_preview_panel.h"

#include "base/logging.h"
#include "platform/x11/x11_compositing.h"
#include "project/localized_text.h"
#include "shell/x11_window_hints.h"
#include "ui/common/soft_shadow.h"
#include "ui/common/text_styles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qv {

namespace {

constexpr double cornerRadius = 12;

// Why there is no picture: light text in the middle of the panel.
const QColor problemColour(255, 255, 255, 200);
constexpr int problemAlignment = Qt::AlignCenter | Qt::TextWordWrap;

QRect problemBox(const QRect& panel) {
    return panel.adjusted(16, 16, -16, -16);
}

inline uint8_t clampByte(int value) {
    return uint8_t(std::clamp(value, 0, 255));
}

// BT.601 limited range, as cameras deliver it.
inline QRgb rgbFromYuv(int y, int u, int v) {
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    return qRgb(clampByte((c + 409 * e + 128) >> 8), clampByte((c - 100 * d - 208 * e + 128) >> 8),
                clampByte((c + 516 * d + 128) >> 8));
}

} // namespace

QImage mirroredPreviewImage(const VideoFrameView& picture, int maximumWidth) {
    if (picture.width <= 0 || picture.height <= 0 || !picture.planes[0])
        return {};
    const int step = std::max(1, (picture.width + maximumWidth - 1) / std::max(1, maximumWidth));
    const int width = picture.width / step;
    const int height = picture.height / step;
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        const int sourceY = row * step;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < width; ++column) {
            const int sourceX = column * step;
            QRgb pixel = 0;
            switch (picture.format) {
            case VideoPixelFormat::yuyv422: {
                const uint8_t* line = picture.planes[0] + qsizetype(sourceY) * picture.strides[0];
                const uint8_t* pair = line + (sourceX & ~1) * 2;
                pixel = rgbFromYuv(line[sourceX * 2], pair[1], pair[3]);
                break;
            }
            case VideoPixelFormat::i420:
            case VideoPixelFormat::nv12: {
                const uint8_t y = picture.planes[0][qsizetype(sourceY) * picture.strides[0] + sourceX];
                const qsizetype chromaRow = qsizetype(sourceY / 2) * picture.strides[1];
                int u = 0;
                int v = 0;
                if (picture.format == VideoPixelFormat::i420) {
                    u = picture.planes[1][chromaRow + sourceX / 2];
                    v = picture.planes[2][qsizetype(sourceY / 2) * picture.strides[2] + sourceX / 2];
                } else {
                    u = picture.planes[1][chromaRow + (sourceX & ~1)];
                    v = picture.planes[1][chromaRow + (sourceX & ~1) + 1];
                }
                pixel = rgbFromYuv(y, u, v);
                break;
            }
            case VideoPixelFormat::bgra:
            case VideoPixelFormat::rgba: {
                const uint8_t* p = picture.planes[0] + qsizetype(sourceY) * picture.strides[0] + sourceX * 4;
                pixel = picture.format == VideoPixelFormat::bgra ? qRgb(p[2], p[1], p[0]) : qRgb(p[0], p[1], p[2]);
                break;
            }
            }
            out[width - 1 - column] = pixel; // mirrored, as a mirror shows the user
        }
    }
    return image;
}

CameraPreviewPanel::CameraPreviewPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("cameraPreview"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Without a compositor a translucent window shows no shadow, only black where it would be.
    if (isCompositingManagerRunning())
        m_shadowMargin = panelShadowMargin;
    resize(panelSize + QSize(2 * m_shadowMargin, 2 * m_shadowMargin));
    setAccessibleName(localizedText("camera_preview"));
}

CameraPreviewPanel::~CameraPreviewPanel() {
    stopCapture();
}

QRect CameraPreviewPanel::panelRect() const {
    return QRect(QPoint(m_shadowMargin, m_shadowMargin), panelSize);
}

QPoint CameraPreviewPanel::panelPosition() const {
    return pos() + panelRect().topLeft();
}

void CameraPreviewPanel::movePanel(QPoint topLeft) {
    move(topLeft - panelRect().topLeft());
}

bool CameraPreviewPanel::startCapture(std::unique_ptr<CameraSource> source) {
    stopCapture();
    if (!source)
        return false;
    const Status started = source->start(
        [this](const CameraFrame& frame) {
            QImage image = mirroredPreviewImage(frame.picture);
            // Queued to the panel: dropped if the panel is gone by then.
            QMetaObject::invokeMethod(this, [this, image = std::move(image)] { showImage(image); },
                                      Qt::QueuedConnection);
        },
        [this](const Error& error) {
            QV_LOG_ERROR("Camera preview ended: {}", error.message.toStdString());
            QMetaObject::invokeMethod(this, [this, error] { showProblem(error); }, Qt::QueuedConnection);
        });
    if (!started) {
        QV_LOG_ERROR("Failed to create camera input: {}", started.error().message.toStdString());
        showProblem(started.error());
        return false;
    }
    m_problemKey = nullptr;
    m_source = std::move(source);
    return true;
}

void CameraPreviewPanel::stopCapture() {
    if (m_source) {
        m_source->stop();
        m_source.reset();
    }
}

bool CameraPreviewPanel::isCapturing() const {
    return m_source && m_source->isRunning();
}

void CameraPreviewPanel::showImage(const QImage& image) {
    m_image = image;
    update();
}

void CameraPreviewPanel::showProblem(const Error& error) {
    m_image = QImage();
    m_problemKey = isCameraUnavailable(error) ? "camera_preview_unavailable" : "camera_preview_failed";
    update();
}

void CameraPreviewPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect panel = panelRect();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(panel), cornerRadius, cornerRadius);
    if (m_shadowMargin > 0) {
        // Drawn once: the picture changes many times a second, the shadow never.
        const qreal ratio = devicePixelRatioF();
        if (m_shadow.isNull() || m_shadow.devicePixelRatio() != ratio) {
            m_shadow = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            m_shadow.setDevicePixelRatio(ratio);
            m_shadow.fill(Qt::transparent);
            QPainter shadow(&m_shadow);
            shadow.setRenderHint(QPainter::Antialiasing);
            paintPanelShadow(shadow, clip);
        }
        painter.drawImage(QPoint(), m_shadow);
    }
    painter.setClipPath(clip);
    painter.fillRect(panel, QColor(24, 24, 27));
    if (m_image.isNull()) {
        if (m_problemKey) {
            painter.setFont(textStyleFont(TextStyle::Body));
            painter.setPen(problemColour);
            painter.drawText(problemBox(panel), problemAlignment, localizedText(m_problemKey));
        }
        return;
    }
    // Fill the panel, keeping the picture's proportions and cutting the overflow.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(panel.size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QRectF(panel).center() - QPointF(scaled.width(), scaled.height()) / 2, scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

void CameraPreviewPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setOnAllWorkspaces(this);
}

void CameraPreviewPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The window's name, as a screen reader tells it.
        setAccessibleName(localizedText("camera_preview"));
        update();
    }
}

void CameraPreviewPanel::mousePressEvent(QMouseEvent* event) {
    // The shadow around the panel is no part of it: a press there moves nothing.
    if (event->button() != Qt::LeftButton || !panelRect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CameraPreviewPanel::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void CameraPreviewPanel::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
}

} // namespace qv
