#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace qv::bench {

// A recording made with ffmpeg's test patterns, as the recorder writes them (x264 ultrafast):
// the screen, optionally a camera, a tone for the microphone, and a pointer.
struct RecordingCase {
    const char* name;
    int seconds;
    QSize screen;
    // The screen video's lavfi source; %1 the duration, %2 the size.
    const char* screenSource;
    bool camera;
    // The pointer moves while this is true of the time.
    bool (*pointerMoves)(double seconds);
};

// 1920 × 1080 at 60 fps that changes every frame, a 640 × 360 camera at 30 fps, a pointer
// always on the move.
RecordingCase movingRecording(int seconds);
// 1280 × 720 that changes three times a second and is written again every tenth of a second in
// between (as a recording of a still screen is), a pointer that moves for one second in ten; no
// camera.
RecordingCase stillRecording(int seconds);

// Runs ffmpeg quietly, overwriting its output; false (reported on standard error) when it fails.
bool runFfmpeg(const QString& ffmpeg, const QStringList& arguments);

// Writes the case's project into `directory` (which exists): its media, pointer events and
// settings, the card at 80 % and the camera shown when there is one.
bool makeRecordedProject(const QString& ffmpeg, const QString& directory, const RecordingCase& c);

} // namespace qv::bench
