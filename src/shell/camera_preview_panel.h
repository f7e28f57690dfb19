#pragma once

#include "platform/camera/camera_source.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <memory>

namespace qv {

// The camera picture of a frame, mirrored left to right and reduced (by whole steps) to at most
// `maximumWidth` pixels across: the preview shows a small panel, so it never converts the full
// picture. Null for a format the preview cannot show.
QImage mirroredPreviewImage(const VideoFrameView& picture, int maximumWidth = 640);

// The floating panel "cameraPreview": the live camera picture, mirrored, with rounded corners,
// above other windows on every workspace, never taking the keyboard focus. Dragging its
// background moves it. It owns the camera capture feeding it. Under a compositing manager it
// casts a shadow: its window is translucent and reaches beyond the panel by the room for it.
class CameraPreviewPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize panelSize{250, 200};

    explicit CameraPreviewPanel(QWidget* parent = nullptr);
    ~CameraPreviewPanel() override;

    // The room around the panel for its shadow; none without a compositing manager.
    int shadowMargin() const { return m_shadowMargin; }
    // The panel's own top-left in global coordinates, without that room: where the user sees it
    // and the settings remember it.
    QPoint panelPosition() const;
    void movePanel(QPoint topLeft);

    // Starts the capture; false (logged) when the camera cannot be opened: the panel then says
    // why, as it does when the capture ends by itself.
    bool startCapture(std::unique_ptr<CameraSource> source);
    void stopCapture();
    bool isCapturing() const;

    // The picture drawn last (mirrored); null before the first frame.
    QImage currentImage() const { return m_image; }
    void showImage(const QImage& image);

signals:
    void moved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<CameraSource> m_source;
    void showProblem(const Error& error);
    QRect panelRect() const;

    int m_shadowMargin = 0;
    QImage m_shadow; // drawn once, at the screen's pixel ratio
    QImage m_image;
    const char* m_problemKey = nullptr; // what the panel says in place of a picture
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace qv
