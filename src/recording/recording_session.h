#pragma once

#include "project/video_config.h"
#include "recording/capture_configuration.h"
#include "recording/recording_config.h"

#include <QString>

namespace qv {

// What the engine hands every source of one recording at its set-up.
struct RecordingSession {
    QString projectDirectory;
    RecordingConfig request;
    // The project's shared video parameters (sizes as encoded, frame rate).
    VideoConfigPtr videoConfig;
    // The recorded display, the captured region and the encoded size: input positions in root
    // pixels become video pixels as (p − display.geometry.topLeft() − sourceRect.topLeft())
    // × encodedSize / sourceRect.size().
    CaptureConfiguration capture;
    // The X display of the recording (empty: $DISPLAY).
    QString xDisplay;
};

} // namespace qv
