#pragma once

#include "platform/media/media_file_writer.h"
#include "platform/media/media_types.h"

#include <QProcess>
#include <QString>

#include <vector>

namespace qv::test {

// A BGRA test picture: the frame index in binary as eight black or white blocks along the top
// (40x40 each at 320 wide), over a gradient that moves with the index.
std::vector<uint8_t> patternFrame(int width, int height, int index);

// The index read back from the blocks of a decoded pattern frame (BGRA or RGBA).
int patternIndex(const VideoFrame& frame);

// `frames` samples per channel of a sine tone, interleaved float, amplitude 0.5.
std::vector<float> tone(double frequency, int sampleRate, int channels, qint64 frames, qint64 firstFrame = 0);

// The tone's frequency measured from the rising zero crossings of channel 0 (loud parts only).
double measuredFrequency(const AudioSamples& samples);

// Root mean square of channel 0 over [begin, end) seconds of the buffer.
double rms(const AudioSamples& samples, double begin, double end);

struct FixtureOptions {
    int width = 320;
    int height = 240;
    double frameRate = 30;
    double seconds = 2;
    bool audio = true;
    int audioRate = 48000;
    WriterMode mode = WriterMode::direct;
    // Milliseconds added to frame i's stamp (cycled), as a capture woken late stamps its frames;
    // the stamps are then kept as written.
    std::vector<int> lateMs{};
    int keyFrameInterval = 0;  // frames; 0: the writer's own (two seconds)
};

// Writes a pattern video (and a 440 Hz tone) with our own writer; stops the test on failure.
void writeFixture(const QString& path, const FixtureOptions& options = {});

// Writes a stereo tone file (M4A): `levels[k]` is the amplitude during second k.
void writeToneFile(const QString& path, double frequency, const std::vector<double>& levels, int sampleRate = 48000);

// Times (s) of the key frames and of all packets of the first video stream, read with libavformat.
struct PacketTimes {
    std::vector<double> all;
    std::vector<double> keyFrames;
    double videoBitRate = 0;  // bits per second over the stream
};
PacketTimes videoPackets(const QString& path);

// Top-level box types of an MPEG-4 file, in file order.
std::vector<QByteArray> topLevelBoxes(const QString& path);

// Starts a child process that writes an export to `target` as the application does, its work
// file noted in the folder `notes`, until it is killed (30 s at most). Returns the name of the
// work file it made, once it is there; empty (with a test failure) when it made none.
QString startExport(QProcess& child, const QString& target, const QString& notes);

} // namespace qv::test
