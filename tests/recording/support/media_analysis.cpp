#include "recording/support/media_analysis.h"

#include "platform/media/audio_file_reader.h"
#include "platform/media/video_frame_reader.h"

#include <cmath>
#include <cstdlib>

namespace qv::test {
namespace {

constexpr int analysisRate = 44100;

double goertzelPower(const float* samples, int count, double frequency, int sampleRate = analysisRate) {
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / sampleRate);
    double previous = 0;
    double beforePrevious = 0;
    for (int index = 0; index < count; ++index) {
        const double current = samples[index] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

bool near(const uint8_t* pixel, QColor colour) {
    return std::abs(pixel[0] - colour.blue()) < 48 && std::abs(pixel[1] - colour.green()) < 48 &&
           std::abs(pixel[2] - colour.red()) < 48;
}

} // namespace

std::optional<double> firstFrameWithColour(const QString& path, QColor colour, double minimumShare) {
    auto reader = VideoFrameReader::open(path, VideoPixelFormat::bgra);
    if (!reader)
        return std::nullopt;
    while (true) {
        auto frame = (*reader)->readFrame();
        if (!frame || !*frame)
            return std::nullopt;
        const VideoFrame& picture = **frame;
        qint64 matching = 0;
        for (int y = 0; y < picture.height; ++y) {
            const uint8_t* row = picture.row(y);
            for (int x = 0; x < picture.width; ++x)
                matching += near(row + 4 * x, colour) ? 1 : 0;
        }
        if (double(matching) >= minimumShare * picture.width * picture.height)
            return picture.timeSeconds();
    }
}

std::vector<double> frameTimes(const QString& path) {
    std::vector<double> times;
    auto reader = VideoFrameReader::open(path, VideoPixelFormat::bgra);
    if (!reader)
        return times;
    while (true) {
        auto frame = (*reader)->readFrame();
        if (!frame || !*frame)
            return times;
        times.push_back((**frame).timeSeconds());
    }
}

std::vector<std::pair<double, QImage>> decodedFrames(const QString& path) {
    std::vector<std::pair<double, QImage>> frames;
    auto reader = VideoFrameReader::open(path, VideoPixelFormat::bgra);
    if (!reader)
        return frames;
    while (true) {
        auto frame = (*reader)->readFrame();
        if (!frame || !*frame)
            return frames;
        const VideoFrame& picture = **frame;
        frames.emplace_back(picture.timeSeconds(),
                            QImage(picture.row(0), picture.width, picture.height, picture.stride, QImage::Format_RGB32).copy());
    }
}

std::optional<double> toneChangeTime(const QString& path, double fromHz, double toHz) {
    const auto samples = AudioFileReader::decode(path, analysisRate, 1);
    if (!samples)
        return std::nullopt;
    const int window = analysisRate / 100;
    const int hop = analysisRate / 200;
    // A click (the start of playback, an encoder's pre-echo) is loud at every frequency for a
    // window or two; a tone holds.
    const int held = 6;
    const auto& data = samples->samples;
    int run = 0;
    for (qsizetype start = 0; start + window <= qsizetype(data.size()); start += hop) {
        const double from = goertzelPower(data.data() + start, window, fromHz);
        const double to = goertzelPower(data.data() + start, window, toHz);
        run = to > 4 * from && to > 1.0 ? run + 1 : 0;
        if (run == held)
            return double(samples->timeNs) / 1e9 + double(start - (held - 1) * hop + window / 2) / analysisRate;
    }
    return std::nullopt;
}

double toneSeconds(const QString& path, double hz) {
    const auto samples = AudioFileReader::decode(path, analysisRate, 1);
    if (!samples)
        return -1;
    return toneSeconds(samples->samples, analysisRate, hz);
}

double toneSeconds(const std::vector<float>& mono, int sampleRate, double hz) {
    const int window = sampleRate / 100;
    int sounding = 0;
    for (qsizetype start = 0; window > 0 && start + window <= qsizetype(mono.size()); start += window)
        sounding += goertzelPower(mono.data() + start, window, hz, sampleRate) > 1.0 ? 1 : 0;
    return sounding * 0.01;
}

double longestInnerSilence(const QString& path) {
    const auto samples = AudioFileReader::decode(path, analysisRate, 1);
    if (!samples)
        return -1;
    return longestInnerSilence(samples->samples, analysisRate);
}

double longestInnerSilence(const std::vector<float>& mono, int sampleRate) {
    const double threshold = 0.01;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype index = 0; index < qsizetype(mono.size()); ++index) {
        if (std::abs(mono[size_t(index)]) > threshold) {
            if (first < 0)
                first = index;
            last = index;
        }
    }
    qsizetype longest = 0;
    qsizetype run = 0;
    for (qsizetype index = first; first >= 0 && index <= last; ++index) {
        run = std::abs(mono[size_t(index)]) > threshold ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return double(longest) / sampleRate;
}

} // namespace qv::test
