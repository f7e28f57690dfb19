#include "export/export_fixture.h"

#include "base/atomic_file.h"
#include "platform/media/media_file_writer.h"
#include "project/cursor_info.h"
#include "project/input_event_files.h"
#include "project/project_info.h"
#include "project/video_config.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace qv::test {
namespace {

// A clear bit is dark grey rather than black, so the first frames do not count as a black
// picture (which would hold the export back in its black-frame warm-up).
constexpr uint8_t darkBandLevel = 64;

void writeCounterVideo(const QString& path, QSize size, double frameRate, double seconds, int holdFrames) {
    MediaWriterSettings settings;
    settings.path = path;
    VideoEncoderSettings video;
    video.width = size.width();
    video.height = size.height();
    video.frameRate = frameRate;
    video.timing = FrameTiming::constant;
    video.averageBitRate = 800000;
    settings.video = video;
    auto writer = MediaFileWriter::create(settings);
    ASSERT_TRUE(writer) << writer.error().description().toStdString();
    std::vector<uint8_t> pixels(size_t(size.width() * size.height() * 4));
    const int bandWidth = size.width() / counterBands;
    const auto frames = int(std::lround(seconds * frameRate));
    for (int frame = 0; frame < frames; ++frame) {
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int band = std::min(x / bandWidth, counterBands - 1);
                const uint8_t value = ((frame - frame % holdFrames) >> band) & 1 ? 255 : darkBandLevel;
                uint8_t* pixel = pixels.data() + (size_t(y) * size_t(size.width()) + size_t(x)) * 4;
                pixel[0] = pixel[1] = pixel[2] = value;
                pixel[3] = 255;
            }
        }
        ASSERT_TRUE((*writer)->writeVideoFrame(VideoFrameView::packed(pixels.data(), size.width() * 4, size.width(),
                                                                      size.height(), VideoPixelFormat::bgra,
                                                                      qint64(std::llround(frame * 1e9 / frameRate)))));
    }
    ASSERT_TRUE((*writer)->finish());
}

void writeCameraVideo(const QString& path, double seconds) {
    MediaWriterSettings settings;
    settings.path = path;
    VideoEncoderSettings video;
    video.width = 160;
    video.height = 120;
    video.frameRate = 30;
    video.timing = FrameTiming::constant;
    video.averageBitRate = 300000;
    settings.video = video;
    auto writer = MediaFileWriter::create(settings);
    ASSERT_TRUE(writer) << writer.error().description().toStdString();
    std::vector<uint8_t> pixels(size_t(160 * 120 * 4));
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 0x16;  // orange, B G R A
        pixels[i + 1] = 0x73;
        pixels[i + 2] = 0xF9;
        pixels[i + 3] = 255;
    }
    for (int frame = 0; frame < int(seconds * 30); ++frame)
        ASSERT_TRUE((*writer)->writeVideoFrame(VideoFrameView::packed(pixels.data(), 160 * 4, 160, 120,
                                                                      VideoPixelFormat::bgra,
                                                                      qint64(std::llround(frame * 1e9 / 30)))));
    ASSERT_TRUE((*writer)->finish());
}

void writeEvents(const QString& directory) {
    const auto arrow = CursorType(CursorType::Kind::Arrow);
    ASSERT_TRUE(saveMouseEvents(directory, {{0.0, QPointF(100, 50), "mouseMoved", arrow},
                                            {2.5, QPointF(200, 120), "mouseMoved", arrow}}));
    ASSERT_TRUE(saveKeyboardEvents(directory, {}));
    const QDir cursors(QDir(directory).filePath(QStringLiteral("cursors")));
    QDir().mkpath(cursors.path());
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    image.save(cursors.filePath(arrow.rawValue() + QStringLiteral(".png")));
    QJsonArray list{CursorInfo{arrow, QPointF(2, 2), QSizeF(32, 32), {}}.toJson()};
    ASSERT_TRUE(writeFileAtomically(QDir(directory).filePath(QStringLiteral("cursors.json")), QJsonDocument(list).toJson()));
}

} // namespace

QString makeExportFixtureProject(const QString& parent, const ExportFixtureOptions& options) {
    static int counter = 0;
    const QDir directory(QDir(parent).filePath(QStringLiteral("Export-%1.qvrx").arg(++counter)));
    QDir().mkpath(directory.path());
    writeCounterVideo(directory.filePath(RecordedFileName::screenVideo), options.size, options.frameRate, options.seconds,
                      options.holdFrames);
    const auto wholeSeconds = size_t(std::ceil(options.seconds));
    if (options.withMicrophone) {
        std::vector<double> levels(wholeSeconds);
        for (size_t i = 0; i < wholeSeconds; ++i)
            levels[i] = microphoneLevels[i % microphoneLevels.size()];
        writeToneFile(directory.filePath(RecordedFileName::microphoneAudio), 440, levels);
    }
    if (options.withSystemAudio)
        writeToneFile(directory.filePath(RecordedFileName::systemAudio), 1000,
                      std::vector<double>(wholeSeconds, systemAudioLevel));
    if (options.withCamera)
        writeCameraVideo(directory.filePath(RecordedFileName::cameraVideo), options.seconds);
    writeEvents(directory.path());

    ProjectInfo info = makeNewProjectInfo(QStringLiteral("Export fixture"));
    info.recordMetaData->recordedTracks =
        RecordedTracks{options.withMicrophone, options.withSystemAudio, options.withCamera};
    info.sceneConfig.scale = 1.0;
    info.sceneConfig.cornerRadius = 0;
    info.sceneConfig.isCursorHidden = true;
    info.sceneConfig.scenes = {};
    info.sceneConfig.showCameraVideo = options.withCamera;
    EXPECT_TRUE(writeProjectInfo(directory.path(), info));
    return directory.path();
}

int readFrameCounter(const VideoFrame& frame) {
    const int bandWidth = frame.width / counterBands;
    const int y = frame.height / 2;
    int value = 0;
    for (int band = 0; band < counterBands; ++band) {
        const uint8_t* pixel = frame.row(y) + size_t(band * bandWidth + bandWidth / 2) * 4;
        const int level = (int(pixel[0]) + pixel[1] + pixel[2]) / 3;
        if (level > 190)
            value |= 1 << band;
        else if (level > 130 || level < 20)
            return -1;
    }
    return value;
}

ExportWatch::ExportWatch(const std::shared_ptr<Renderer>& renderer) : m_run(std::make_shared<ExportRun>()) {
    QObject::connect(renderer.get(), &Renderer::progressChanged, [run = m_run](double p) { run->progress.append(p); });
    QObject::connect(renderer.get(), &Renderer::finished, [run = m_run](const ExportResult& r) {
        run->result = r;
        ++run->finishedCount;
    });
}

ExportRun ExportWatch::wait(std::chrono::milliseconds timeout) const {
    EXPECT_TRUE(waitUntil([&] { return m_run->result.has_value(); }, timeout));
    // A second completion would come right after the first.
    waitUntil([] { return false; }, std::chrono::milliseconds(20));
    return *m_run;
}

ExportRun waitForExport(const std::shared_ptr<Renderer>& renderer) {
    return ExportWatch(renderer).wait();
}

ExportRun runExport(const std::shared_ptr<Renderer>& renderer, const QString& output) {
    renderer->startProcessing(output);
    return waitForExport(renderer);
}

double rootMeanSquare(const AudioSamples& audio, double start, double end) {
    const auto first = qint64(std::llround(start * audio.sampleRate)) * audio.channels;
    const auto last = std::min<qint64>(qint64(std::llround(end * audio.sampleRate)) * audio.channels,
                                       qint64(audio.samples.size()));
    if (last <= first)
        return 0;
    double sum = 0;
    for (qint64 i = first; i < last; ++i)
        sum += double(audio.samples[size_t(i)]) * audio.samples[size_t(i)];
    return std::sqrt(sum / double(last - first));
}

void ExportOutputTest::SetUp() {
    static int counter = 0;
    m_dir = QDir(testHome()).filePath(QStringLiteral("export-%1").arg(++counter));
    QDir().mkpath(m_dir);
    m_output = QDir(m_dir).filePath(QStringLiteral("export.mp4"));
}

void ExportOutputTest::writeOldExport() const {
    QFile file(m_output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the previous export");
}

void ExportOutputTest::expectOldExportUntouched() const {
    QFile file(m_output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the previous export"));
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.mp4")});
}

} // namespace qv::test
