#include "platform/media/media_fixtures.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::test {

std::vector<uint8_t> patternFrame(int width, int height, int index) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    const int block = width / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Eight blocks carry the index; the columns past them (a width not divisible by
            // eight) belong to the gradient.
            if (y < block && x < 8 * block) {
                const bool bit = (index >> (7 - x / block)) & 1;
                std::fill(pixel, pixel + 3, bit ? 235 : 16);
            } else {
                pixel[0] = uint8_t((x + index * 4) & 0xff);
                pixel[1] = uint8_t((y * 2 + index) & 0xff);
                pixel[2] = uint8_t(128);
            }
            pixel[3] = 255;
        }
    }
    return pixels;
}

int patternIndex(const VideoFrame& frame) {
    const int block = frame.width / 8;
    int index = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const uint8_t* pixel = frame.row(block / 2) + (bit * block + block / 2) * 4;
        index = (index << 1) | (pixel[1] > 128 ? 1 : 0);
    }
    return index;
}

std::vector<float> tone(double frequency, int sampleRate, int channels, qint64 frames, qint64 firstFrame) {
    std::vector<float> samples(size_t(frames * channels));
    for (qint64 i = 0; i < frames; ++i) {
        const float value = float(0.5 * std::sin(2 * M_PI * frequency * double(firstFrame + i) / sampleRate));
        std::fill_n(samples.begin() + i * channels, channels, value);
    }
    return samples;
}

double measuredFrequency(const AudioSamples& samples) {
    // A crossing counts only after the wave went clearly negative, so codec noise in quiet
    // stretches does not add crossings.
    const qint64 frames = samples.frameCount();
    qint64 first = -1, last = -1, crossings = 0;
    bool armed = false;
    for (qint64 i = 0; i < frames; ++i) {
        const float value = samples.samples[size_t(i * samples.channels)];
        if (value < -0.1f) {
            armed = true;
        } else if (armed && value >= 0) {
            armed = false;
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings > 1 ? double(crossings - 1) * samples.sampleRate / double(last - first) : 0.0;
}

double rms(const AudioSamples& samples, double begin, double end) {
    const qint64 from = std::max<qint64>(0, qint64(begin * samples.sampleRate));
    const qint64 to = std::min(samples.frameCount(), qint64(end * samples.sampleRate));
    double sum = 0;
    for (qint64 i = from; i < to; ++i) {
        const double value = samples.samples[size_t(i * samples.channels)];
        sum += value * value;
    }
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

void writeFixture(const QString& path, const FixtureOptions& options) {
    MediaWriterSettings settings;
    settings.path = path;
    settings.mode = options.mode;
    VideoEncoderSettings video;
    video.width = options.width;
    video.height = options.height;
    video.frameRate = options.frameRate;
    video.timing = options.lateMs.empty() ? FrameTiming::constant : FrameTiming::variable;
    video.averageBitRate = 2'000'000;
    video.profile = VideoProfile::high;
    video.preset = QStringLiteral("veryfast");
    video.keyFrameInterval = options.keyFrameInterval;
    settings.video = video;
    if (options.audio)
        settings.audio = AudioEncoderSettings{44100, 2, 128000};
    auto writer = MediaFileWriter::create(settings);
    ASSERT_TRUE(writer) << writer.error().message.toStdString();
    const int frames = int(std::lround(options.seconds * options.frameRate));
    for (int i = 0; i < frames; ++i) {
        const auto pixels = patternFrame(options.width, options.height, i);
        const qint64 late = options.lateMs.empty() ? 0 : options.lateMs[size_t(i) % options.lateMs.size()];
        const qint64 time = qint64(std::llround(i * 1e9 / options.frameRate)) + late * 1'000'000;
        ASSERT_TRUE((*writer)->writeVideoFrame(
            VideoFrameView::packed(pixels.data(), options.width * 4, options.width, options.height, VideoPixelFormat::bgra, time)));
    }
    if (options.audio) {
        const qint64 total = qint64(options.seconds * options.audioRate);
        const qint64 chunk = options.audioRate / 50;
        for (qint64 first = 0; first < total; first += chunk) {
            const auto samples = tone(440, options.audioRate, 2, std::min(chunk, total - first), first);
            const AudioBufferView view{samples.data(), qint64(samples.size() / 2), AudioSampleFormat::float32,
                                       options.audioRate, 2, first * 1'000'000'000 / options.audioRate};
            ASSERT_TRUE((*writer)->writeAudio(view));
        }
    }
    const Status finished = (*writer)->finish();
    ASSERT_TRUE(finished) << finished.error().message.toStdString();
}

void writeToneFile(const QString& path, double frequency, const std::vector<double>& levels, int sampleRate) {
    MediaWriterSettings settings;
    settings.path = path;
    settings.container = MediaContainer::m4a;
    settings.audio = AudioEncoderSettings{sampleRate, 2, 192000};
    auto writer = MediaFileWriter::create(settings);
    ASSERT_TRUE(writer) << writer.error().description().toStdString();
    std::vector<float> samples(size_t(sampleRate) * 2);
    for (size_t second = 0; second < levels.size(); ++second) {
        for (int i = 0; i < sampleRate; ++i) {
            const double t = double(second) + double(i) / sampleRate;
            const auto value = float(levels[second] * std::sin(2 * std::numbers::pi * frequency * t));
            samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = value;
        }
        AudioBufferView view{samples.data(), sampleRate, AudioSampleFormat::float32, sampleRate, 2,
                             qint64(second) * 1000000000};
        ASSERT_TRUE((*writer)->writeAudio(view));
    }
    ASSERT_TRUE((*writer)->finish());
}

PacketTimes videoPackets(const QString& path) {
    PacketTimes times;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return times;
    avformat_find_stream_info(context, nullptr);
    const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    qint64 bytes = 0;
    while (video >= 0 && av_read_frame(context, packet) >= 0) {
        if (packet->stream_index == video) {
            const double time = double(packet->pts) * av_q2d(context->streams[video]->time_base);
            times.all.push_back(time);
            if (packet->flags & AV_PKT_FLAG_KEY)
                times.keyFrames.push_back(time);
            bytes += packet->size;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (video >= 0 && context->streams[video]->duration > 0)
        times.videoBitRate = double(bytes) * 8 / (double(context->streams[video]->duration) * av_q2d(context->streams[video]->time_base));
    avformat_close_input(&context);
    std::sort(times.all.begin(), times.all.end());
    return times;
}

std::vector<QByteArray> topLevelBoxes(const QString& path) {
    std::vector<QByteArray> boxes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    qint64 position = 0;
    while (position + 8 <= file.size()) {
        file.seek(position);
        const QByteArray header = file.read(16);
        qint64 size = qFromBigEndian<quint32>(header.constData());
        if (size == 1)
            size = qint64(qFromBigEndian<quint64>(header.constData() + 8));
        if (size < 8)
            break;
        boxes.push_back(header.mid(4, 4));
        position += size;
    }
    return boxes;
}

QString startExport(QProcess& child, const QString& target, const QString& notes) {
    const QFileInfo info(target);
    const QStringList filter{QStringLiteral(".%1.*.writing").arg(info.fileName())};
    const QStringList before = info.dir().entryList(filter, QDir::Files | QDir::Hidden);
    child.start(QStringLiteral(MEDIA_CRASH_WRITER), {QStringLiteral("export"), target, notes});
    while (!child.canReadLine() && child.waitForReadyRead(20000)) {
    }
    EXPECT_EQ(child.readLine().trimmed(), QByteArray("writing"));
    QStringList made = info.dir().entryList(filter, QDir::Files | QDir::Hidden);
    for (const QString& name : before)
        made.removeAll(name);
    EXPECT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
    return made.value(0);
}

} // namespace qv::test
