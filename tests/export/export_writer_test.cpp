// The export writer: frames pulled from a source, back to back, H.264 High profile and AAC,
// the audio cut where the video ends, and failures that never touch an existing file.

#include "export/export_error.h"
#include "export/export_fixture.h"
#include "export/export_video_writer.h"
#include "platform/media/audio_file_reader.h"
#include "platform/media/media_probe.h"
#include "platform/media/video_frame_reader.h"
#include "project/log_capture.h"
#include "render/frame_changes.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>

namespace qv {
namespace {

// Frames of one grey level each (frame i: 4 × i), rendered on demand; with a hold of k, frame i
// repeats the previous picture unless k divides i.
class GreySource : public ExportFrameSource {
public:
    GreySource(ExportVideoWriter& writer, int frames, int failAt = -1, int hold = 1)
        : m_writer(writer), m_frames(frames), m_failAt(failAt), m_hold(hold),
          m_pixels(size_t(writer.targetSize().width()) * 4 * size_t(writer.targetSize().height())) {}

    bool renderNextFrame() override {
        if (m_produced == m_failAt) {
            m_writer.fail(Error{QStringLiteral("Test"), 1, QStringLiteral("The source broke")});
            return false;
        }
        if (m_produced == m_frames)
            return false;
        std::fill(m_pixels.begin(), m_pixels.end(), uint8_t(4 * m_produced));
        const QSize size = m_writer.targetSize();
        if (!(m_produced % m_hold == 0 ? m_writer.writeFrame(PixelView{m_pixels.data(), size.width() * 4, size, 0})
                                       : m_writer.writeRepeatedFrame()))
            return false;
        ++m_produced;
        return true;
    }

private:
    ExportVideoWriter& m_writer;
    int m_frames;
    int m_failAt;
    int m_hold;
    int m_produced = 0;
    std::vector<uint8_t> m_pixels;
};

// Repeats a picture it never gave.
class RepeatingSource : public ExportFrameSource {
public:
    explicit RepeatingSource(ExportVideoWriter& writer) : m_writer(writer) {}
    bool renderNextFrame() override { return m_writer.writeRepeatedFrame(); }

private:
    ExportVideoWriter& m_writer;
};

// Frames of one colour, given as four bytes in the frames' channel order.
class ColourSource : public ExportFrameSource {
public:
    ColourSource(ExportVideoWriter& writer, int frames, std::array<uint8_t, 4> pixel, PixelView::Order order)
        : m_writer(writer), m_frames(frames), m_order(order) {
        const QSize size = writer.targetSize();
        for (int i = 0; i < size.width() * size.height(); ++i)
            m_pixels.insert(m_pixels.end(), pixel.begin(), pixel.end());
    }

    bool renderNextFrame() override {
        const QSize size = m_writer.targetSize();
        return m_produced++ < m_frames &&
               m_writer.writeFrame(PixelView{m_pixels.data(), size.width() * 4, size, 0, m_order});
    }

private:
    ExportVideoWriter& m_writer;
    int m_frames;
    PixelView::Order m_order;
    int m_produced = 0;
    std::vector<uint8_t> m_pixels;
};

// Frames given by a row source, as a software rasteriser's are read: each band of rows in a
// colour of its own (RGBA), or no rows at all from band `failingBand` on.
class BandSource : public ExportFrameSource {
public:
    BandSource(ExportVideoWriter& writer, std::vector<std::array<uint8_t, 4>> colours, int failingBand = -1)
        : m_writer(writer), m_colours(std::move(colours)), m_failingBand(failingBand) {}

    bool renderNextFrame() override {
        const QSize size = m_writer.targetSize();
        const PixelView::RowSource rows = [&](int top, int count) -> PixelView::Rows {
            const int band = top / FrameChange::bandHeight;
            if (band == m_failingBand)
                return {};
            m_band.clear();
            for (int i = 0; i < size.width() * count; ++i)
                m_band.insert(m_band.end(), m_colours[size_t(band)].begin(), m_colours[size_t(band)].end());
            return {m_band.data(), size.width() * 4};
        };
        PixelView frame{nullptr, 0, size, 0, PixelView::Order::rgba};
        frame.rows = &rows;
        return m_produced++ < 3 && m_writer.writeFrame(frame);
    }

private:
    ExportVideoWriter& m_writer;
    std::vector<std::array<uint8_t, 4>> m_colours;
    int m_failingBand;
    int m_produced = 0;
    std::vector<uint8_t> m_band;
};

// Frames of one colour already in BT.709 limited-range YUV 4:2:0, of the given size.
class YuvColourSource : public ExportFrameSource {
public:
    YuvColourSource(ExportVideoWriter& writer, int frames, QColor colour, QSize size)
        : m_writer(writer), m_frames(frames), m_size(size) {
        const double r = colour.redF(), g = colour.greenF(), b = colour.blueF();
        const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        const uint8_t levels[] = {uint8_t(std::lround(16 + 219 * y)), uint8_t(std::lround(128 + 224 * (b - y) / 1.8556)),
                                  uint8_t(std::lround(128 + 224 * (r - y) / 1.5748))};
        const QSize chroma((size.width() + 1) / 2, (size.height() + 1) / 2);
        for (size_t plane = 0; plane < 3; ++plane) {
            // Rows padded past the picture, as the GPU read-back gives them.
            m_strides[plane] = (plane == 0 ? size.width() : chroma.width()) + 3;
            m_planes[plane].assign(size_t(m_strides[plane]) * size_t(plane == 0 ? size.height() : chroma.height()),
                                   levels[plane]);
        }
    }

    bool renderNextFrame() override {
        YuvFrameView frame;
        frame.size = m_size;
        for (size_t plane = 0; plane < 3; ++plane) {
            frame.planes[plane] = m_planes[plane].data();
            frame.strides[plane] = m_strides[plane];
        }
        return m_produced++ < m_frames && m_writer.writeFrame(frame);
    }

private:
    ExportVideoWriter& m_writer;
    int m_frames;
    QSize m_size;
    std::array<std::vector<uint8_t>, 3> m_planes;
    std::array<qsizetype, 3> m_strides{};
    int m_produced = 0;
};

Status runToEnd(ExportVideoWriter& writer, ExportFrameSource& source) {
    std::promise<Status> done;
    auto finished = done.get_future();
    writer.startRecording(source, [&done](const Status& result) { done.set_value(result); });
    EXPECT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return finished.get();
}

class ExportWriterTest : public test::ExportOutputTest {
protected:
    ExportWriterSettings settings(QSize size = {160, 90}) const {
        ExportWriterSettings s;
        s.outputPath = m_output;
        s.size = size;
        s.frameRate = 30;
        s.quality = 0.7;
        return s;
    }
};

TEST_F(ExportWriterTest, EncodesFramesInEitherChannelOrder) {
    const struct {
        const char* name;
        std::array<uint8_t, 4> pixel;
        PixelView::Order order;
    } cases[] = {
        {"BGRA", {40, 60, 220, 255}, PixelView::Order::bgra},
        {"RGBA", {220, 60, 40, 255}, PixelView::Order::rgba},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_output);
        auto writer = ExportVideoWriter::create(settings());
        ASSERT_TRUE(writer);
        ColourSource source(**writer, 5, c.pixel, c.order);
        ASSERT_TRUE(runToEnd(**writer, source));
        auto reader = VideoFrameReader::open(m_output, VideoPixelFormat::bgra);
        ASSERT_TRUE(reader);
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame);
        const uint8_t* pixel = (*frame)->row(45) + 80 * 4;
        EXPECT_NEAR(pixel[0], 40, 6);   // blue
        EXPECT_NEAR(pixel[1], 60, 6);   // green
        EXPECT_NEAR(pixel[2], 220, 6);  // red
    }
}

// A frame read band by band reaches the file with every band in its place, the last and
// shorter one too; a band that cannot be read fails the export.
TEST_F(ExportWriterTest, FramesGivenBandByBandKeepEachBandInItsPlace) {
    const std::vector<std::array<uint8_t, 4>> colours = {{220, 40, 40, 255}, {40, 200, 60, 255}, {40, 60, 220, 255}};
    const QSize size(160, 144);  // bands of rows 0–63, 64–127 and 128–143
    {
        auto writer = ExportVideoWriter::create(settings(size));
        ASSERT_TRUE(writer);
        BandSource source(**writer, colours);
        ASSERT_TRUE(runToEnd(**writer, source));
        auto reader = VideoFrameReader::open(m_output, VideoPixelFormat::rgba);
        ASSERT_TRUE(reader);
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame);
        for (const int row : {32, 96, 136}) {
            SCOPED_TRACE(row);
            const uint8_t* pixel = (*frame)->row(row) + 80 * 4;
            const std::array<uint8_t, 4>& colour = colours[size_t(row / FrameChange::bandHeight)];
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(pixel[channel], colour[size_t(channel)], 8);
        }
    }
    QFile::remove(m_output);
    auto writer = ExportVideoWriter::create(settings(size));
    ASSERT_TRUE(writer);
    BandSource source(**writer, colours, 2);
    EXPECT_FALSE(runToEnd(**writer, source));
    EXPECT_FALSE(QFile::exists(m_output));
}

// Frames converted on the GPU reach the file as they are: the decoded colour is the one the
// planes were made from, for an even size and for an odd one the writer rounds down.
TEST_F(ExportWriterTest, EncodesYuvFramesWithoutAnotherConversion) {
    for (const QSize size : {QSize(160, 90), QSize(161, 91)}) {
        SCOPED_TRACE(size.width());
        QFile::remove(m_output);
        auto writer = ExportVideoWriter::create(settings(size));
        ASSERT_TRUE(writer);
        YuvColourSource source(**writer, 5, QColor(220, 60, 40), size);
        ASSERT_TRUE(runToEnd(**writer, source));
        auto reader = VideoFrameReader::open(m_output, VideoPixelFormat::bgra);
        ASSERT_TRUE(reader);
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_EQ((*frame)->width, 160);
        EXPECT_EQ((*frame)->height, 90);
        for (const QPoint at : {QPoint(80, 45), QPoint(159, 89)}) {
            const uint8_t* pixel = (*frame)->row(at.y()) + at.x() * 4;
            EXPECT_NEAR(pixel[0], 40, 4);   // blue
            EXPECT_NEAR(pixel[1], 60, 4);   // green
            EXPECT_NEAR(pixel[2], 220, 4);  // red
        }
    }
}

TEST_F(ExportWriterTest, WritesEveryFrameBackToBackInHighProfile) {
    writeOldExport();
    auto writer = ExportVideoWriter::create(settings(QSize(161, 91)));
    ASSERT_TRUE(writer) << writer.error().description().toStdString();
    EXPECT_EQ((*writer)->targetSize(), QSize(160, 90));
    EXPECT_FALSE((*writer)->hasAudio());
    GreySource source(**writer, 45);
    const Status result = runToEnd(**writer, source);
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ((*writer)->statistics().framesEncoded, 45);

    const auto info = MediaProbe::probe(m_output);
    ASSERT_TRUE(info && info->video);
    EXPECT_EQ(info->video->profile, "High");
    EXPECT_EQ(info->video->width, 160);
    EXPECT_EQ(info->video->height, 90);
    EXPECT_EQ(info->video->frameCount, 45);
    EXPECT_NEAR(info->video->duration, 1.5, 0.01);
    EXPECT_FALSE(info->audio);

    auto reader = VideoFrameReader::open(m_output);
    ASSERT_TRUE(reader);
    for (int i = 0; i < 45; ++i) {
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_NEAR((*frame)->timeSeconds(), i / 30.0, 1e-3);
        EXPECT_NEAR((*frame)->row(45)[80 * 4], 4 * i, 4) << "frame " << i;
    }
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.mp4")});
}

// A still picture is handed over once: the frames after it repeat it, each stamped in its own
// place, and showing that picture.
TEST_F(ExportWriterTest, ARepeatedFrameShowsThePreviousPictureInItsOwnPlace) {
    auto writer = ExportVideoWriter::create(settings());
    ASSERT_TRUE(writer);
    GreySource source(**writer, 20, -1, 3);
    const Status result = runToEnd(**writer, source);
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ((*writer)->statistics().framesEncoded, 20);
    EXPECT_EQ((*writer)->statistics().framesRepeated, 13);

    auto reader = VideoFrameReader::open(m_output);
    ASSERT_TRUE(reader);
    for (int i = 0; i < 20; ++i) {
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_NEAR((*frame)->timeSeconds(), i / 30.0, 1e-3);
        EXPECT_NEAR((*frame)->row(45)[80 * 4], 4 * (i - i % 3), 4) << "frame " << i;
    }

    // Nothing to repeat: the export fails and leaves the previous file.
    writeOldExport();
    auto first = ExportVideoWriter::create(settings());
    ASSERT_TRUE(first);
    RepeatingSource repeating(**first);
    EXPECT_FALSE(runToEnd(**first, repeating));
    expectOldExportUntouched();
}

TEST_F(ExportWriterTest, TheAudioEndsWithTheVideoOrBeforeIt) {
    const QString tone = QDir(m_dir).filePath(QStringLiteral("tone.m4a"));
    test::writeToneFile(tone, 440, {0.3, 0.3, 0.3, 0.3});
    struct Case {
        double clipSeconds;
        int frames;
        double audioSeconds;
    };
    for (const Case c : {Case{4, 30, 1.0}, Case{0.5, 60, 0.5}}) {
        ExportWriterSettings s = settings();
        s.audio.tracks = {{AudioSource::microphone, tone, {{0, c.clipSeconds, 0, 1, 1}}}};
        auto writer = ExportVideoWriter::create(s);
        ASSERT_TRUE(writer);
        EXPECT_TRUE((*writer)->hasAudio());
        GreySource source(**writer, c.frames);
        ASSERT_TRUE(runToEnd(**writer, source));
        const auto info = MediaProbe::probe(m_output);
        ASSERT_TRUE(info && info->audio);
        EXPECT_EQ(info->audio->codec, "aac");
        EXPECT_NEAR(info->audio->duration, c.audioSeconds, 0.03) << c.clipSeconds << " s of audio";
        auto audio = AudioFileReader::decode(m_output, 44100, 2);
        ASSERT_TRUE(audio);
        EXPECT_NEAR(test::rootMeanSquare(*audio, 0.1, c.audioSeconds - 0.1), 0.3 / std::sqrt(2.0), 0.02);
    }
}

TEST_F(ExportWriterTest, AFailureLeavesAnExistingFileAsItWas) {
    struct Case {
        const char* name;
        int frames;
        int failAt;
        MediaErrorCode mediaCode;  // when the writer's own error is expected
    };
    for (const Case c : {Case{"the source fails midway", 30, 10, MediaErrorCode{}},
                         Case{"no frame at all", 0, -1, MediaErrorCode::nothingWritten}}) {
        writeOldExport();
        auto writer = ExportVideoWriter::create(settings());
        ASSERT_TRUE(writer);
        GreySource source(**writer, c.frames, c.failAt);
        const Status result = runToEnd(**writer, source);
        ASSERT_FALSE(result) << c.name;
        if (c.failAt >= 0)
            EXPECT_EQ(result.error().message, QStringLiteral("The source broke")) << c.name;
        else
            EXPECT_EQ(mediaErrorCode(result.error()), c.mediaCode) << c.name;
        expectOldExportUntouched();
    }
}

// Frames of a source that does something more once it has given them all, just before the
// writer completes the file.
class LastWordSource : public GreySource {
public:
    LastWordSource(ExportVideoWriter& writer, int frames, std::function<void()> atTheEnd)
        : GreySource(writer, frames), m_atTheEnd(std::move(atTheEnd)) {}

    bool renderNextFrame() override {
        if (GreySource::renderNextFrame())
            return true;
        m_atTheEnd();
        return false;
    }

private:
    std::function<void()> m_atTheEnd;
};

// The chosen file's folder or the hidden file written meanwhile removed before the export starts
// or while it runs: the export fails naming the file the user chose, with the folder that is gone
// or the system's reason, never the hidden file.
TEST_F(ExportWriterTest, AFileThatCannotBeSavedIsNamedAsTheUserChoseIt) {
    const QString folder = QDir(m_dir).filePath(QStringLiteral("chosen"));
    const QString chosen = QDir(folder).filePath(QStringLiteral("fail.mp4"));
    const auto removeFolder = [folder] { EXPECT_TRUE(QDir(folder).removeRecursively()); };
    const auto removeHiddenFile = [folder] {
        const QStringList hidden = QDir(folder).entryList({QStringLiteral(".fail.mp4.*.writing")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(hidden.size(), 1);
        EXPECT_TRUE(QFile::remove(QDir(folder).filePath(hidden.first())));
    };
    const QString folderGone = QStringLiteral("The folder %1 no longer exists, so fail.mp4 was not saved").arg(folder);
    const struct {
        const char* name;
        std::function<void()> beforeTheStart;
        std::function<void()> beforeTheFinish;
        QString message;  // the whole message; empty: one naming the chosen file and the reason
    } cases[] = {
        {"folder removed before the start", removeFolder, {}, folderGone},
        {"folder removed before the finish", {}, removeFolder, folderGone},
        {"hidden file removed before the finish", {}, removeHiddenFile, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        ExportWriterSettings s = settings();
        s.outputPath = chosen;
        if (c.beforeTheStart)
            c.beforeTheStart();
        auto writer = ExportVideoWriter::create(s);
        Error error;
        if (c.beforeTheStart) {
            ASSERT_FALSE(writer);
            error = writer.error();
        } else {
            ASSERT_TRUE(writer);
            LastWordSource source(**writer, 10, c.beforeTheFinish);
            const Status result = runToEnd(**writer, source);
            ASSERT_FALSE(result);
            error = result.error();
            ASSERT_TRUE((*writer)->failure());
            EXPECT_EQ((*writer)->failure()->message, error.message);
        }
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(isExportError(error, ExportErrorCode::outputFolderGone)) << error.message.toStdString();
            EXPECT_EQ(error.message, c.message);
        } else {
            EXPECT_TRUE(error.message.contains(chosen + QStringLiteral(": "))) << error.message.toStdString();
            EXPECT_FALSE(error.message.contains(QStringLiteral(".writing"))) << error.message.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(chosen));
        QDir(folder).removeRecursively();
    }
}

TEST_F(ExportWriterTest, TwoExportsToOnePathEachWriteTheirOwnWorkFile) {
    auto first = ExportVideoWriter::create(settings());
    auto second = ExportVideoWriter::create(settings());
    ASSERT_TRUE(first && second);
    GreySource five(**first, 5);
    GreySource nine(**second, 9);
    ASSERT_TRUE(runToEnd(**first, five));
    ASSERT_TRUE(runToEnd(**second, nine));
    const auto info = MediaProbe::probe(m_output);
    ASSERT_TRUE(info && info->video);
    EXPECT_EQ(info->video->frameCount, 9);
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(m_output).fileName()});
}

TEST_F(ExportWriterTest, SaysWhenThereIsNoAudioToWrite) {
    test::LogCapture log;
    auto writer = ExportVideoWriter::create(settings());
    ASSERT_TRUE(writer);
    GreySource source(**writer, 3);
    ASSERT_TRUE(runToEnd(**writer, source));
    EXPECT_EQ(log.lines().filter(QStringLiteral("ERROR No audio files found to process")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("ERROR No audio inputs available for processing")).size(), 1);
}

TEST_F(ExportWriterTest, RefusesWhatItCannotWrite) {
    EXPECT_FALSE(ExportVideoWriter::create(settings(QSize(0, 1080))));
    EXPECT_FALSE(ExportVideoWriter::create(settings(QSize(1, 1))));
    ExportWriterSettings zeroRate = settings();
    zeroRate.frameRate = 0;
    EXPECT_FALSE(ExportVideoWriter::create(zeroRate));
    ExportWriterSettings noFolder = settings();
    noFolder.outputPath = QDir(m_dir).filePath(QStringLiteral("missing/export.mp4"));
    EXPECT_FALSE(ExportVideoWriter::create(noFolder));
}

TEST_F(ExportWriterTest, EncodesAtTheBitRateOfItsQuality) {
    ExportWriterSettings s = settings(QSize(1280, 720));
    s.quality = 0.3;
    auto writer = ExportVideoWriter::create(s);
    ASSERT_TRUE(writer);
    EXPECT_EQ((*writer)->averageBitRate(), 898095);
}

// The encoder shares the cores with the render lanes: fewer threads than x264 would take on its
// own (each holds frames), the look-ahead as many as it would give itself. x264 names both in
// the file it writes.
TEST_F(ExportWriterTest, TheEncoderLeavesCoresToTheRenderLanes) {
    auto writer = ExportVideoWriter::create(settings(QSize(1920, 1080)));
    ASSERT_TRUE(writer);
    GreySource source(**writer, 3);
    ASSERT_TRUE(runToEnd(**writer, source));
    QFile file(m_output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qsizetype info = bytes.indexOf("x264 - core");
    ASSERT_GE(info, 0);
    const QByteArray options = bytes.mid(info, bytes.indexOf('\0', info) - info);
    const auto option = [&](const char* name) {
        const QByteArray key = QByteArray(" ") + name + "=";
        const qsizetype at = options.indexOf(key);
        return at < 0 ? -1 : options.mid(at + key.size()).split(' ').front().toInt();
    };
    const int cores = QThread::idealThreadCount();
    EXPECT_EQ(option("threads"), std::max(2, cores * 5 / 8)) << options.constData();
    EXPECT_EQ(option("lookahead_threads"), std::clamp(cores / 2, 1, 16)) << options.constData();
}

TEST_F(ExportWriterTest, StartsOnce) {
    test::LogCapture log;
    auto writer = ExportVideoWriter::create(settings());
    ASSERT_TRUE(writer);
    GreySource source(**writer, 5);
    ASSERT_TRUE(runToEnd(**writer, source));
    bool calledAgain = false;
    (*writer)->startRecording(source, [&](const Status&) { calledAgain = true; });
    EXPECT_FALSE((*writer)->writeFrame(PixelView{}));
    EXPECT_FALSE(calledAgain);
    EXPECT_EQ(log.lines().filter(QStringLiteral("ERROR Cannot start recording - AssetWriter in wrong status: 2")).size(), 1);
}

// Creation names each step, in order, so a project log shows how far a failed export came.
TEST_F(ExportWriterTest, LogsEachStepOfItsCreation) {
    const spdlog::level::level_enum level = Logging::core().level();
    Logging::core().set_level(spdlog::level::trace);
    const auto restoreLevel = qScopeGuard([level] { Logging::core().set_level(level); });
    test::LogCapture log;
    ASSERT_TRUE(ExportVideoWriter::create(settings(QSize(320, 240))));
    const QStringList steps = {QStringLiteral("AssetWriter created successfully"), QStringLiteral("AssetWriterInput created"),
                               QStringLiteral("PixelBuffer attributes: "), QStringLiteral("pba created"),
                               QStringLiteral("Added input to writer")};
    const QStringList lines = log.lines();
    qsizetype after = -1;
    for (const QString& step : steps) {
        const auto found = std::find_if(lines.cbegin(), lines.cend(),
                                        [&](const QString& line) { return line.startsWith(QStringLiteral("VERBOSE ") + step); });
        const qsizetype at = found == lines.cend() ? -1 : found - lines.cbegin();
        EXPECT_GT(at, after) << step.toStdString();
        after = at;
    }
}

} // namespace
} // namespace qv
