// Opening the editor, in a window that fills a 1920 × 1080 screen, on a 640 × 360, 30 fps
// recording of 8 s (made here with the project's own writer), as after a recording stops:
//  - when the editor is loaded, when the preview's renderer is ready (its GL context and programs
//    are made on the preview's render thread, started with the window) and when the first
//    preview frame is on screen, from show();
//  - the longest the window's thread went without handling its events meanwhile (a 2 ms timer's
//    longest gap), in each phase, and apart from them the longest gap holding a paint of the
//    preview, for the first frame and for four playhead jumps after it.
// The application loads the graphics driver at its start (EglContext::loadDriver): here too,
// before the editor opens, as it would after a recording; and the desktop has been drawn.
// Baseline, measured in the same run: opening the recording and decoding its first frame with
// VideoFrameReader. Targets: the window's thread never stalls longer than 50 ms, from show() to
// the first frame and in the later paints; the first frame is on screen within 400 ms of show().
// Each opening is a process of its own, five in a row: the targets are judged on the medians of
// the openings, whose spread (lowest, median, highest) is printed, and
// `first_frame_vs_first_decode: <median of the openings' ratios>` last.

#include "platform/gl/egl_context.h"
#include "platform/media/video_frame_reader.h"
#include "editing/timeline_view_model.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/preview_widget.h"

#include "export/export_fixture.h"
#include "support/measured_child.h"
#include "support/spread.h"

#include <QApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

using namespace qv;

namespace {
constexpr double stallTarget = 50;        // ms
constexpr double firstFrameTarget = 400;  // ms after show()
// One opening's first frame moves by hundreds of milliseconds on a loaded machine: the targets
// are judged on the median of this many, each in a fresh process.
constexpr int openings = 5;

// The desktop as a recording leaves it: drawn. A fresh Xvfb has not yet written its screen's
// memory, so the first window to cover the screen pays, in the server, for the first write of
// every page under it (40–140 ms for full HD here, against 1 ms for the same copy again), and the
// window's next round trip to the server waits for that; a desktop's screen was drawn long before.
void drawDesktop() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t black = screen->black_pixel;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXEL, &black);
    xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// One round, in a process of its own as the application's first editor is: opens the editor on
// `project` and prints its figures.
int openEditor(const QString& project) {
    EglContext::loadDriver();
    drawDesktop();

    QElapsedTimer decode;
    decode.start();
    auto reader = VideoFrameReader::open(QDir(project).filePath(QStringLiteral("recorded_output.mp4")));
    if (!reader || !(*reader)->readFrame()) {
        std::fprintf(stderr, "cannot decode the fixture\n");
        return 1;
    }
    const double decodeMs = double(decode.nsecsElapsed()) / 1e6;

    enum Phase { loading, startingRenderer, drawing, previewPaint, phaseCount };
    const std::array<const char*, phaseCount> phaseNames{"loading", "starting_renderer", "first_drawing",
                                                         "preview_paint"};
    Phase phase = loading;
    std::array<double, phaseCount> endsAt{};
    std::array<double, phaseCount> longestStall{};

    QElapsedTimer clock;
    auto window = std::make_unique<EditorWindow>(project, project, QString());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // As large as a full-HD desktop lets it be (scripts/run-benchmarks gives one).
    const QRect screen = window->screen()->availableGeometry();
    window->setGeometry(screen.intersected(QRect(screen.topLeft(), QSize(1920, 1080))));

    QEventLoop loop;
    QTimer::singleShot(std::chrono::seconds(60), &loop, [&] { loop.exit(1); });
    QTimer ticks;
    ticks.setInterval(2);
    double lastTick = 0;
    // Whether the preview painted since the last tick.
    struct PaintWatch : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override {
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        const Phase stalled = std::exchange(paints.painted, false) ? previewPaint : phase;
        longestStall[stalled] = std::max(longestStall[stalled], now - lastTick);
        lastTick = now;
        PreviewWidget* preview = window->editorLayout() ? window->editorLayout()->previewColumn().preview() : nullptr;
        if (phase == loading && window->loadState() == EditorWindow::LoadState::loaded && preview) {
            endsAt[loading] = now;
            phase = startingRenderer;
            preview->installEventFilter(&paints);
            QObject::connect(preview, &PreviewWidget::currentFramesDrawn, &loop, [&] {
                // The first one only: the connection outlives this loop, into the jumps below.
                if (endsAt[drawing] > 0)
                    return;
                endsAt[drawing] = double(clock.nsecsElapsed()) / 1e6;
                loop.quit();
            });
        }
        if (phase == startingRenderer && preview->isRendererReady()) {
            endsAt[startingRenderer] = now;
            phase = drawing;
        }
    });
    clock.start();
    ticks.start();
    window->show();
    if (loop.exec() != 0) {
        std::fprintf(stderr, "no preview frame within a minute\n");
        return 1;
    }

    // Later frames, for comparison with the first: a few playhead jumps, each waited for.
    const double firstPaintStall = std::exchange(longestStall[previewPaint], 0.0);
    for (double time : {1.0, 3.5, 6.0, 2.0}) {
        QEventLoop frame;
        QTimer::singleShot(std::chrono::seconds(20), &frame, [&] { frame.exit(1); });
        QObject::connect(window->editorLayout()->previewColumn().preview(), &PreviewWidget::currentFramesDrawn, &frame,
                         [&](double drawn) {
                             if (drawn == time)
                                 frame.quit();
                         });
        window->timelineViewModel().setCurrentTime(time);
        if (frame.exec() != 0) {
            std::fprintf(stderr, "no frame drawn for %.1f s\n", time);
            return 1;
        }
    }
    ticks.stop();
    std::printf("later_preview_paint_longest_stall_ms: %.1f\n", longestStall[previewPaint]);

    const double laterPaintStall = longestStall[previewPaint];
    longestStall[previewPaint] = firstPaintStall;
    int worst = 0;
    for (int i = 0; i < phaseCount; ++i) {
        if (i != previewPaint)
            std::printf("%s_ends_ms: %.1f\n", phaseNames[size_t(i)], endsAt[size_t(i)]);
        std::printf("%s_longest_stall_ms: %.1f\n", phaseNames[size_t(i)], longestStall[size_t(i)]);
        if (longestStall[size_t(i)] > longestStall[size_t(worst)])
            worst = i;
    }
    std::printf("first_decode_ms: %.1f\n", decodeMs);
    std::printf("longest_stall_in: %s\n", phaseNames[size_t(worst)]);
    const double longest = std::max(longestStall[size_t(worst)], laterPaintStall);
    std::printf("target_longest_stall_50_ms: %.1f, %s\n", longest, longest <= stallTarget ? "met" : "not met");
    std::printf("target_first_frame_400_ms: %.1f, %s\n", endsAt[drawing],
                endsAt[drawing] <= firstFrameTarget ? "met" : "not met");
    window.reset();
    std::printf("first_frame_vs_first_decode: %.2f\n", endsAt[drawing] / decodeMs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--open")
        return openEditor(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir work;
    test::ExportFixtureOptions options;
    options.size = QSize(640, 360);
    options.seconds = 8;
    const QString project = test::makeExportFixtureProject(work.path(), options);

    std::vector<std::map<QByteArray, double>> rounds;
    for (int round = 1; round <= openings; ++round) {
        const bench::ChildResult child =
            bench::runMeasured(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), project});
        if (!child.ok) {
            std::fprintf(stderr, "editor_open_bench: opening %d failed\n", round);
            return 1;
        }
        rounds.push_back(bench::figuresOf(child.output));
        std::printf("opening %d: loaded %.1f ms, renderer ready %.1f ms, first frame %.1f ms, longest stall %.1f ms (in %s), "
                    "first decode %.1f ms\n",
                    round, rounds.back()["loading_ends_ms"], rounds.back()["starting_renderer_ends_ms"],
                    rounds.back()["first_drawing_ends_ms"], rounds.back()["target_longest_stall_50_ms"],
                    child.output.mid(child.output.indexOf("longest_stall_in: ") + 18).split('\n').value(0).constData(),
                    rounds.back()["first_decode_ms"]);
    }
    const auto figure = [&](const char* name) {
        std::vector<double> values;
        for (auto& round : rounds)
            values.push_back(round[name]);
        return values;
    };
    bench::printSpread("loaded_ms", figure("loading_ends_ms"), 1);
    bench::printSpread("renderer_ready_ms", figure("starting_renderer_ends_ms"), 1);
    bench::printSpread("first_frame_ms", figure("first_drawing_ends_ms"), 1);
    bench::printSpread("longest_stall_ms", figure("target_longest_stall_50_ms"), 1);
    bench::printSpread("later_preview_paint_longest_stall_ms", figure("later_preview_paint_longest_stall_ms"), 1);
    bench::printSpread("first_decode_ms", figure("first_decode_ms"), 1);
    bench::printSpread("first_frame_vs_first_decode_spread", figure("first_frame_vs_first_decode"), 2);
    const double longest = bench::spreadOf(figure("target_longest_stall_50_ms")).median;
    const double firstFrame = bench::spreadOf(figure("first_drawing_ends_ms")).median;
    std::printf("target_longest_stall_50_ms: %.1f (median of %d openings), %s\n", longest, openings,
                longest <= stallTarget ? "met" : "not met");
    std::printf("target_first_frame_400_ms: %.1f (median of %d openings), %s\n", firstFrame, openings,
                firstFrame <= firstFrameTarget ? "met" : "not met");
    std::printf("first_frame_vs_first_decode: %.2f\n", bench::spreadOf(figure("first_frame_vs_first_decode")).median);
    return 0;
}
