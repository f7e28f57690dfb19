#pragma once

#include "base/expected.h"

#include <QString>

#include <optional>

namespace qv {

struct VideoTrackInfo {
    int width = 0;  // as stored in the track, no rotation applied
    int height = 0;
    // Nominal frame rate: frames per second averaged over the track, as players report it.
    // A variable-rate screen recording with still stretches reports fewer than it was captured at.
    double frameRate = 0;
    // The rate of the track's shortest regular frame interval (the capture rate of a variable-rate
    // recording); 0 when unknown.
    double baseFrameRate = 0;
    qint64 frameCount = -1;  // -1 when the container does not say
    double duration = 0;     // seconds
    QString codec;           // FFmpeg's codec name, "h264", "hevc"
    QString profile;         // "High", "Main", ...; empty when unknown
};

struct AudioTrackInfo {
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;  // seconds
    QString codec;        // "aac"
};

struct MediaInfo {
    double duration = 0;  // seconds, the longest track
    std::optional<VideoTrackInfo> video;  // the first video track
    std::optional<AudioTrackInfo> audio;  // the first audio track
};

// Reads what a media file holds without decoding it. Meant for finished files: an unfinished
// crash-safe recording (see RecordingFileFinisher) should be finished first, as its header does
// not know its length. Fails with fileNotFound for a missing file and unreadable for anything
// that is not a readable media file.
class MediaProbe {
public:
    static Expected<MediaInfo> probe(const QString& path);
};

} // namespace qv
