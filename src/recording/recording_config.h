#pragma once

#include "project/stream_type.h"

#include <QRectF>
#include <QString>

#include <optional>

namespace qv {

// A capture device as the recorder windows pick it.
struct CaptureDevice {
    QString id;   // PulseAudio source name, V4L2 device path
    QString name; // what the user sees
    friend bool operator==(const CaptureDevice&, const CaptureDevice&) = default;
};

// One recording request, built by the recorder windows for RecordEngine::startRecording().
struct RecordingConfig {
    // The display to record (PlatformDisplay::id), as the user chose it at the start: what is
    // recorded never follows a window of ours that is moved, by us or by the window manager,
    // while the start waits or the recording runs.
    QString displayId;
    // The pixels per point of the application's windows on that display when the start was
    // asked for (Qt's device pixel ratio, which QT_SCALE_FACTOR or Xft.dpi set): the factor
    // between an area drawn there and the display's pixels. None: the display's own scale.
    std::optional<double> pixelRatio;
    // Screen (a whole display) or area; window and application are recorded as the display.
    StreamType streamType = StreamType::Screen;
    // For an area recording: the rectangle in points of the recorded display, origin at the
    // display's bottom-left corner, y growing upwards. See areaFromTopLeft().
    std::optional<QRectF> area;
    // Present when the microphone is recorded; the microphone recorder opens the device chosen
    // in the device manager, this only switches it on.
    std::optional<CaptureDevice> microphone;
    // The camera to record; absent means no camera file.
    std::optional<CaptureDevice> camera;
    bool recordSystemAudio = false;

    // The area field from a rectangle in points with its origin at the display's top-left
    // corner (Qt's geometry): y' = display height − y − height.
    static QRectF areaFromTopLeft(const QRectF& rectangle, double displayHeightPoints);
};

} // namespace qv
