// Painting the timeline of a one-hour recording while it scrolls and zooms: 120 segments of
// mixed speeds and volumes, 400 zoom blocks and 60 layout blocks, in a 1280-point wide panel.
// Each frame is one paint of the timeline's viewport (ruler, tracks, blocks, playheads).
//
// Baseline measured in the same run: the same frames of a ten-second timeline, whose whole
// content is always in view; painting only the exposed range should make the hour cost about
// the same. Target: no frame slower than 16 ms (one frame at 60 Hz).
// Headline: timeline_hour_max_frame_ms.

#include "base/application_identity.h"
#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace qv;

namespace {

// A timeline of `seconds` cut into segments, zoom blocks and layout blocks at fixed strides.
std::shared_ptr<Scene3D> makeScene(const QString& folder, int seconds, int segments, int zooms, int layouts) {
    const QString project = QDir(folder).filePath(QStringLiteral("Bench%1.qvrx").arg(seconds));
    // No recording in it: the timeline draws the segments, zoom and layout blocks set below.
    QDir().mkpath(project);
    auto scene = Scene3D::forNewRecording(project, nullptr);
    if (!scene)
        return nullptr;
    QList<TimelineGroup> timeline;
    const double segmentLength = double(seconds) / segments;
    for (int i = 0; i < segments; ++i) {
        TimelineGroup segment;
        segment.startTime = segment.originalStartTime = i * segmentLength;
        segment.endTime = segment.originalEndTime = (i + 1) * segmentLength;
        segment.id = QStringLiteral("S%1").arg(i);
        segment.speed = i % 3 == 0 ? 1.5f : 1.0f;
        segment.systemVolume = i % 4 == 0 ? 0.0f : 0.8f;
        timeline.append(segment);
    }
    scene->setTimeline(timeline);
    QList<TimelineZoomGroup> blocks;
    const double zoomStride = double(seconds) / zooms;
    for (int i = 0; i < zooms; ++i) {
        TimelineZoomGroup block;
        block.startTime = i * zoomStride + 0.1 * zoomStride;
        block.endTime = (i + 1) * zoomStride - 0.1 * zoomStride;
        block.zoom = 2.0f;
        block.isManual = i % 5 == 0;
        block.id = QStringLiteral("Z%1").arg(i);
        blocks.append(block);
    }
    scene->setScenes(blocks);
    QList<LayoutGroup> groups;
    const double layoutStride = double(seconds) / layouts;
    for (int i = 0; i < layouts; ++i) {
        LayoutGroup group;
        group.startTime = i * layoutStride + 0.2 * layoutStride;
        group.endTime = (i + 1) * layoutStride - 0.2 * layoutStride;
        group.layoutType = i % 2 ? LayoutGroupType::Normal : LayoutGroupType::Closed;
        group.id = QStringLiteral("L%1").arg(i);
        groups.append(group);
    }
    scene->setLayoutGroups(groups);
    return scene;
}

struct FrameTimes {
    std::vector<double> milliseconds;
    double max() const { return *std::max_element(milliseconds.begin(), milliseconds.end()); }
    double mean() const {
        return std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0) / double(milliseconds.size());
    }
};

// Scrolls across the whole content at a few scales, then zooms in and out step by step,
// painting one frame after each change.
FrameTimes paintFrames(const std::shared_ptr<Scene3D>& scene, double duration) {
    TimelineViewModel model(duration, scene, QStringLiteral("bench"), QString(), std::nullopt);
    EditHistoryManager history;
    model.setEditHistoryManager(&history);
    TimelinePanel panel(model);
    panel.resize(1280, int(model.totalTimelineHeight()) + 24);
    panel.show();
    QApplication::processEvents();
    TimelineView& view = *panel.timelineView();
    model.setCurrentTime(duration / 3);
    model.setLastTime(duration / 3);
    model.select(1, TrackType::Zoom);
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QElapsedTimer timer;
        timer.start();
        view.viewport()->render(&frame);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    paint(); // icons and fonts are made on first use

    FrameTimes times;
    for (const double scale : {panel.minimumScale(), 1.0, 4.0, panel.maximumScale()}) {
        model.setScale(scale);
        QScrollBar* bar = view.horizontalScrollBar();
        constexpr int positions = 60;
        double slowest = 0;
        for (int i = 0; i <= positions; ++i) {
            bar->setValue(int(double(bar->maximum()) * i / positions));
            times.milliseconds.push_back(paint());
            slowest = std::max(slowest, times.milliseconds.back());
        }
        std::printf("  %.0f s at scale %.3f: slowest scroll frame %.2f ms\n", duration, scale, slowest);
    }
    for (int step = 0; step < 40; ++step) {
        view.pinchChanged(1.0 + 0.05 * step);
        QApplication::processEvents();
        times.milliseconds.push_back(paint());
    }
    view.pinchEnded();
    for (int step = 0; step < 40; ++step) {
        view.pinchChanged(1.0 - 0.02 * step);
        QApplication::processEvents();
        times.milliseconds.push_back(paint());
    }
    view.pinchEnded();
    return times;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    setApplicationIdentity();
    QApplication application(argc, argv);

    const auto shortScene = makeScene(home.path(), 10, 4, 3, 2);
    const auto hourScene = makeScene(home.path(), 3600, 120, 400, 60);
    if (!shortScene || !hourScene) {
        std::fprintf(stderr, "could not make the bench projects\n");
        return 1;
    }
    const FrameTimes baseline = paintFrames(shortScene, shortScene->timelineDuration());
    const FrameTimes hour = paintFrames(hourScene, hourScene->timelineDuration());
    std::printf("ten seconds (baseline): %zu frames, mean %.2f ms, max %.2f ms\n", baseline.milliseconds.size(),
                baseline.mean(), baseline.max());
    std::printf("one hour: %zu frames, mean %.2f ms, max %.2f ms (target: max under 16 ms)\n",
                hour.milliseconds.size(), hour.mean(), hour.max());
    std::printf("hour / baseline mean: %.2f\n", hour.mean() / baseline.mean());
    std::printf("timeline_hour_max_frame_ms: %.2f\n", hour.max());
    return 0;
}
