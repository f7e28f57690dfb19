#pragma once

#include "shell/camera_preview.h"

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
// above other windows on every workspace, never taking the keyboard focus. Dragging the panel
// moves it. It owns the camera capture feeding it. Under a compositing manager it
// casts a shadow: its window is translucent and reaches beyond the panel by the room for it.
class CameraPreviewPanel : public QWidget, public CameraPreview {
    Q_OBJECT

public:
    explicit CameraPreviewPanel(QWidget* parent = nullptr);
    ~CameraPreviewPanel() override;

    // The room around the panel for its shadow; none without a compositing manager.
    int shadowMargin() const { return m_shadowMargin; }

    // CameraPreview
    QPoint panelPosition() const override;
    void movePanel(QPoint topLeft) override;
    bool startCapture(std::unique_ptr<CameraSource> source) override;
    void stopCapture() override;

    bool isCapturing() const;

    // The picture drawn last (mirrored); null before the first frame.
    QImage currentImage() const { return m_image; }
    void showImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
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
