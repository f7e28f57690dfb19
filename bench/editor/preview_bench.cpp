// The editor's live preview on a 1920 × 1080, 60 fps recording (4 s, made here with the
// project's own writer):
//  - redraws of an idle editor over 2 s, once the first second's refreshes are over (must be 0);
//  - the median time from a playhead change to the new frame on screen, over 24 jumps to
//    scattered times (seek, decode, upload, render, read back, paint, flush to the window).
// Baseline, measured in the same run: a plain libavformat seek-and-decode of the same frames
// (VideoFrameReader: seek to the key frame before, decode forward, convert to BGRA).
// Target: preview_seek_vs_decode ≤ 1.5. Prints `preview_seek_vs_decode: <ratio>` last.

#include "editing/timeline_view_model.h"
#include "platform/media/video_frame_reader.h"
#include "project/project_info.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/preview_widget.h"

#include "export/export_fixture.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qv;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> jumpTimes() {
    std::vector<double> times;
    for (int i = 0; i < 24; ++i)
        times.push_back(double((i * 37) % 220) / 60.0 + 0.1);  // scattered over the 4 s
    return times;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTemporaryDir work;
    test::ExportFixtureOptions options;
    options.size = QSize(1920, 1080);
    options.frameRate = 60;
    options.seconds = 4;
    options.withMicrophone = false;
    options.withSystemAudio = false;
    const QString project = test::makeExportFixtureProject(work.path(), options);

    auto reader = VideoFrameReader::open(QDir(project).filePath(QStringLiteral("recorded_output.mp4")));
    if (!reader) {
        std::fprintf(stderr, "cannot open the fixture: %s\n", qPrintable(reader.error().description()));
        return 1;
    }

    auto owned = std::make_unique<EditorWindow>(project, project, QString());
    EditorWindow& window = *owned;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1600, 1000);
    window.show();
    if (!test::waitUntil([&] { return window.loadState() == EditorWindow::LoadState::loaded; },
                         std::chrono::seconds(120)))
        return 1;
    PreviewWidget& preview = *window.editorLayout()->previewColumn().preview();

    // The renderer's programs compile on a worker: the idle time starts once it has drawn.
    if (!test::waitUntil([&] { return preview.isRendererReady() && preview.isShowingCurrentFrames(); },
                         std::chrono::seconds(60)))
        return 1;
    QTest::qWait(1500);
    const quint64 paintsBefore = preview.paintCount();
    QTest::qWait(2000);
    const quint64 idleRedraws = preview.paintCount() - paintsBefore;

    // Each jump is measured both ways one after the other, so both see the same machine load.
    std::vector<double> decodeTimes;
    std::vector<double> previewTimes;
    for (double time : jumpTimes()) {
        QElapsedTimer timer;
        timer.start();
        (void)(*reader)->seek(time);
        auto frame = (*reader)->readFrame();
        decodeTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!frame || !*frame)
            return 1;

        // Waiting in an event loop, not polling: the figure is the editor's, not the poll's.
        QEventLoop loop;
        QTimer::singleShot(std::chrono::seconds(20), &loop, [&] { loop.exit(1); });
        QObject::connect(&preview, &PreviewWidget::currentFramesDrawn, &loop, [&](double drawn) {
            if (drawn == time)
                loop.quit();
        });
        timer.restart();
        window.timelineViewModel().setCurrentTime(time);
        if (loop.exec() != 0)
            return 1;
        previewTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double decodeMedian = median(decodeTimes);
    const double previewMedian = median(previewTimes);
    std::printf("idle_redraws_2s: %llu\n", static_cast<unsigned long long>(idleRedraws));
    std::printf("decode_seek_median_ms: %.2f\n", decodeMedian);
    std::printf("preview_seek_median_ms: %.2f\n", previewMedian);
    owned.reset();
    std::printf("preview_seek_vs_decode: %.3f\n", previewMedian / decodeMedian);
    return idleRedraws == 0 ? 0 : 1;
}
