// The scene data of a one-hour 60 fps recording (216,000 frames, about 200,000 input events):
// cursor resampling and smoothing, automatic zoom and camera path, then one frame's update of a
// scene built from that recording, and the camera-path recomputation after one zoom edit.
//
// Baselines measured in the same run: a plain copy pass over the 216,000 samples (the floor of
// any per-sample work), and the recomputation of the camera path from frame 0, which is what
// every edit would cost if it did not start at the edited block.
// Targets: the whole build under 300 ms; one frame's update under 50 µs; an edit's
// recomputation in proportion to the frames from the edit on.
// Headline: scene_data_build_ms.

#include "base/application_identity.h"
#include "platform/media/media_file_writer.h"
#include "project/input_event_files.h"
#include "scene/scene3d.h"
#include "scene/scene_calculator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <random>
#include <algorithm>
#include <cstdlib>

using namespace qv;

namespace {

constexpr double recordingSeconds = 3600;
constexpr double fps = 60;
const QSizeF screen(1920, 1080);

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <class Work>
double timeMilliseconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return millisecondsSince(start);
}

// A working hour: stretches of pointer and typing activity separated by pauses, about 55
// events a second while active.
std::vector<RecordedMouseEvent> syntheticMouseEvents(std::vector<RecordedKeyboardEvent>& keys) {
    std::mt19937 random(7);
    std::exponential_distribution<double> gap(1 / 0.0143);
    std::normal_distribution<double> step(0, 6);
    std::vector<RecordedMouseEvent> events;
    double t = 0, x = 960, y = 540;
    bool pressed = false;
    const auto arrow = CursorType(CursorType::Kind::Arrow);
    while (t < recordingSeconds) {
        const double activeUntil = t + 20 + random() % 40;
        for (; t < activeUntil && t < recordingSeconds; t += gap(random)) {
            x = std::clamp(x + step(random), 0.0, screen.width() - 1);
            y = std::clamp(y + step(random), 0.0, screen.height() - 1);
            const unsigned roll = random() % 400;
            if (roll == 0) {
                pressed = !pressed;
                events.push_back({t, {x, y}, pressed ? "leftMouseDown" : "leftMouseUp", arrow});
            } else if (roll < 6) {
                keys.push_back({t, 4, "a", roll % 2 == 0, {}});
            } else {
                events.push_back({t, {x, y}, pressed ? "leftMouseDragged" : "mouseMoved",
                                  roll % 97 == 0 ? CursorType(CursorType::Kind::IBeam) : arrow});
            }
        }
        t += 5 + random() % 10; // a pause longer than the automatic zoom's gap
    }
    return events;
}

QList<MouseEvent> inMemory(const std::vector<RecordedMouseEvent>& records, const std::vector<RecordedKeyboardEvent>& keys) {
    QList<MouseEvent> events;
    for (const auto& r : records)
        events.append({r.position, r.timestamp, *mouseEventTypeNames.fromText(r.eventType), r.cursorType.rawValue()});
    for (const auto& k : keys)
        events.append({k.position, k.timestamp, MouseEventType::KeyDown, "other"});
    std::stable_sort(events.begin(), events.end(),
                     [](const MouseEvent& a, const MouseEvent& b) { return a.timestamp < b.timestamp; });
    return events;
}

struct BuildTimes {
    double resample = 0, smoothing = 0, autoZoom = 0, cameraPath = 0;
    double total() const { return resample + smoothing + autoZoom + cameraPath; }
};

struct BuildData {
    QList<PointTS> samples;
    std::vector<std::vector<ZoomGroup>> segments;
    QList<TimelineZoomGroup> blocks;
    QList<PointTSWithVelocity> path;
};

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

BuildTimes median(const std::vector<BuildTimes>& runs) {
    const auto of = [&](double BuildTimes::*stage) {
        std::vector<double> values;
        for (const BuildTimes& run : runs)
            values.push_back(run.*stage);
        return medianOf(values);
    };
    return {of(&BuildTimes::resample), of(&BuildTimes::smoothing), of(&BuildTimes::autoZoom),
            of(&BuildTimes::cameraPath)};
}

// The steps a new recording's scene takes: samples per frame, the smoothed cursor, automatic
// zoom blocks and the camera path for them.
BuildTimes buildSceneData(const QList<MouseEvent>& events, const QList<MouseEvent>& mouseOnly, BuildData& data) {
    BuildTimes times;
    times.resample = timeMilliseconds(
        [&] { data.samples = SceneCalculator::resampleEvents(mouseOnly, recordingSeconds * fps, fps); });
    const PlaneMapping mapping{screen.width(), screen.height(), screen.width(), screen.height(), float(16.0 / 9), 1};
    times.smoothing = timeMilliseconds([&] {
        const auto smoothed = SceneCalculator::smoothCursor(data.samples, mapping);
        const auto sampled = SceneCalculator::normalizePoints(data.samples, mapping);
        if (smoothed.positions.size() != sampled.size())
            std::abort();
    });
    times.autoZoom = timeMilliseconds([&] {
        const AutoZoomRanges ranges = SceneCalculator::autoZoomRanges(events, data.samples.size(), 4.3, fps);
        const std::vector<float> zooms(ranges.ranges.size(), 2.0f);
        data.segments = SceneCalculator::cameraFollowSegments(data.samples, ranges.ranges, zooms, screen);
        data.blocks = SceneCalculator::makeZoomGroups(data.samples, ranges.ranges, zooms, recordingSeconds);
    });
    times.cameraPath = timeMilliseconds([&] {
        data.path = QList<PointTSWithVelocity>(data.samples.size());
        SceneCalculator::cameraPath(data.segments, data.samples, data.path, 0, screen);
    });
    return times;
}

bool writeHourLongVideo(const QString& path) {
    MediaWriterSettings settings;
    settings.path = path;
    VideoEncoderSettings video;
    video.width = 16;
    video.height = 16;
    video.frameRate = 1;
    video.averageBitRate = 10000;
    settings.video = video;
    auto writer = MediaFileWriter::create(settings);
    if (!writer)
        return false;
    std::vector<uint8_t> pixels(16 * 16 * 4, 128);
    for (qint64 second = 0; second <= qint64(recordingSeconds); ++second) {
        const auto frame = VideoFrameView::packed(pixels.data(), 16 * 4, 16, 16, VideoPixelFormat::bgra, second * 1000000000);
        if (!(*writer)->writeVideoFrame(frame))
            return false;
    }
    return bool((*writer)->finish());
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    setApplicationIdentity();
    QCoreApplication application(argc, argv);

    std::vector<RecordedKeyboardEvent> keys;
    const std::vector<RecordedMouseEvent> records = syntheticMouseEvents(keys);
    const QList<MouseEvent> events = inMemory(records, keys);
    QList<MouseEvent> mouseOnly;
    for (const MouseEvent& e : events)
        if (e.eventType != MouseEventType::KeyDown)
            mouseOnly.append(e);
    std::printf("events: %zu pointer, %zu key\n", records.size(), keys.size());

    // The pure computations of a scene build, run a few times: the first run also pays for
    // fresh memory pages, which costs far more on some machines than on others.
    std::vector<BuildTimes> runs;
    BuildData data;
    for (int run = 0; run < 5; ++run)
        runs.push_back(buildSceneData(events, mouseOnly, data));
    const BuildTimes build = median(runs);
    std::printf("samples: %lld, zoom blocks: %lld\n", qlonglong(data.samples.size()), qlonglong(data.blocks.size()));

    // What fresh memory costs on this machine: every list of a build is touched for the first time.
    const double freshMemoryMs = timeMilliseconds([] {
        std::vector<char> memory(40 << 20);
        for (size_t i = 0; i < memory.size(); i += 4096)
            memory[i] = 1;
    });

    std::vector<double> plainPasses;
    for (int run = 0; run < 5; ++run) {
        QList<PointTS> copy;
        plainPasses.push_back(timeMilliseconds([&] {
            copy.reserve(data.samples.size());
            for (const PointTS& s : data.samples)
                copy.append(s);
        }));
    }

    // An edit re-springs the camera from its block's first frame on; the frames before stay.
    for (const double share : {0.0, 0.1, 0.5, 0.9}) {
        const auto start = qsizetype(data.samples.size() * share);
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            // As the scene hands it to its worker: kept up to the edit, at rest after it.
            QList<PointTSWithVelocity> edited = data.path;
            for (qsizetype i = start + 1; i < edited.size(); ++i)
                edited[i] = {0, 0, 0, 0, data.samples[i].cursorName, data.samples[i].timestamp, false};
            times.push_back(timeMilliseconds(
                [&] { SceneCalculator::cameraPath(data.segments, data.samples, edited, start, screen); }));
        }
        std::printf("edit recompute from frame %lld (%2.0f%%): %.2f ms\n", qlonglong(start), share * 100,
                    medianOf(times));
    }

    // A scene of that recording, and one frame's update of it. The screen file is a real
    // one-hour video, kept tiny (16 × 16, a frame a second): only its length matters here.
    const QString project = QDir(home.path()).filePath(QStringLiteral("Bench.qvrx"));
    QDir().mkpath(project);
    if (!writeHourLongVideo(QDir(project).filePath(RecordedFileName::screenVideo)))
        return 1;
    saveMouseEvents(project, records);
    saveKeyboardEvents(project, keys);
    std::shared_ptr<Scene3D> scene;
    const double openMs = timeMilliseconds([&] { scene = Scene3D::forNewRecording(project, nullptr); });
    std::mt19937 random(11);
    std::uniform_real_distribution<double> anyTime(0, recordingSeconds);
    constexpr int updates = 20000;
    const double updateMs = timeMilliseconds([&] {
        for (int i = 0; i < updates; ++i)
            scene->update(anyTime(random));
    });

    std::printf("baseline plain pass over the samples: %.2f ms; 40 MB of fresh memory: %.1f ms\n",
                medianOf(plainPasses), freshMemoryMs);
    std::printf("resample %.2f ms, smoothing %.2f ms, automatic zoom %.2f ms, camera path %.2f ms (first run %.1f ms)\n",
                build.resample, build.smoothing, build.autoZoom, build.cameraPath, runs.front().total());
    std::printf("scene opened from its files (events read, background drawn): %.1f ms, %lld zoom blocks\n", openMs,
                qlonglong(scene->scenes().size()));
    std::printf("frame_update_us: %.2f (target < 50)\n", updateMs * 1000 / updates);
    std::printf("scene_data_build_ms: %.1f\n", build.total());
    return 0;
}
