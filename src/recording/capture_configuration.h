#pragma once

#include "base/resolution.h"
#include "platform/media/media_file_writer.h"
#include "platform/x11/screen_source.h"
#include "platform/x11/x11_display_list.h"
#include "recording/recording_config.h"

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace qv {

// The stream's output size and the output pixels per point that go with it.
struct OutputSize {
    int width = 0;
    int height = 0;
    double scale = 1; // the display's pixels per point times the resolution's factor
    friend bool operator==(const OutputSize&, const OutputSize&) = default;
};

// What the screen capture of one recording takes and produces.
// The smallest picture the recording takes, in pixels of each edge of the encoded (even) size:
// libx265 refuses pictures under 16 × 16; libx264 would take 2 × 2.
inline constexpr int minimumRecordedEdge = 16;

struct CaptureConfiguration {
    PlatformDisplay display;
    // The captured region in pixels of the display (top-left origin, y down); the whole
    // display for a screen recording.
    QRect sourceRect;
    // The scale rule's output size (may be odd) and the size actually encoded (rounded down to
    // even for 4:2:0), which the project's VideoConfig holds.
    QSize outputSize;
    QSize encodedSize;
    // Output pixels per point: what the input tracker multiplies point positions by.
    double effectiveScale = 1;
    // The display's pixels per point as a whole number (at least 1), as the project records it.
    qint64 integerScaleFactor = 1;
    int frameRate = 60;
    // The capture's own buffers: the recording converts each frame before the next tick, so
    // one is enough.
    int queueDepth = 1;

    // The configuration of a request on a display; none when an area recording's area does
    // not meet the display. Window and application recordings take the whole display.
    // An area may give a picture too small to record (tooSmall()).
    static std::optional<CaptureConfiguration> make(const RecordingConfig& request, const PlatformDisplay& display,
                                                    Resolution resolution, int frameRate);
    // The capture size rule: width and height in pixels scaled to the resolution's height
    // (the original size capped at 2160 lines, never enlarged; fixed heights scale both ways).
    static OutputSize scaledOutputSize(int width, int height, double scaleFactor, Resolution resolution);
    // Pixels per point as a whole number, at least 1.
    static qint64 integerScale(double scaleFactor);

    ScreenCaptureSettings screenCaptureSettings(const QString& xDisplay) const;
    bool tooSmall() const {
        return encodedSize.width() < minimumRecordedEdge || encodedSize.height() < minimumRecordedEdge;
    }
};

// The user defaults the recorded files follow ("frameRate", "videoQuality", "encoder").
struct RecordingDefaults {
    int frameRate = 60;     // 1 to 240; anything else reads as 60
    double videoQuality = 1.0;
    QString encoder = QStringLiteral("h264");

    static RecordingDefaults read();
};

// The screen writer's video stream: HEVC when "encoder" is exactly "h265" (factor 0.5), H.264
// otherwise (factor 0.9); average bit rate max(quality, 1) × factor × width × height × frame
// rate, at least 100 kbit/s (libx264 counts whole kbit/s and refuses none: a small area at a low
// frame rate would have it); a key frame at least every two seconds; the real-time preset.
VideoEncoderSettings screenVideoSettings(QSize size, const RecordingDefaults& defaults);
qint64 screenBitRate(VideoCodec codec, double videoQuality, int width, int height, int frameRate);
// Both recorded audio files: AAC, 44.1 kHz, stereo, 96 kbit/s.
AudioEncoderSettings recordedAudioSettings();
// A crash-safe writer of a recorded file (fragmented while recording, finished on stop).
MediaWriterSettings recordingWriterSettings(const QString& path, std::optional<VideoEncoderSettings> video,
                                            std::optional<AudioEncoderSettings> audio);

// A list of at most maxLength elements: appending to a full list drops the oldest.
template <class T>
class FixedLengthArray {
public:
    explicit FixedLengthArray(qsizetype maxLength) : m_maxLength(maxLength < 1 ? 1 : maxLength) {}
    void append(const T& value) {
        while (m_array.size() >= m_maxLength)
            m_array.removeFirst();
        m_array.append(value);
    }
    const QList<T>& array() const { return m_array; }
    qsizetype maxLength() const { return m_maxLength; }

private:
    QList<T> m_array;
    qsizetype m_maxLength;
};

} // namespace qv
