// Playback in the editor's preview: the export benchmark's moving recording (1920 × 1080 at
// 60 fps that changes every frame, a 640 × 360 camera at 30 fps, a pointer always on the move,
// the card at 80 %) in an editor window that fills a 1920 × 1080 screen, played for 10 s from
// the start at the preview rates 40 and 60 (chosen in the editor's rate menu, Play pressed on
// the timeline's view model, the playhead moved by the preview clock). For each rate:
//  - the frames shown (a paint that put the decoded frames of a new playhead time on screen)
//    against the frames the rate asks for in those 10 s, the baseline;
//  - the longest gap between two frames shown (from Play to the first one included), in ms and
//    in frame intervals of the rate;
//  - the longest stall of the window's thread (a 2 ms timer's longest gap);
//  - whether the sound kept its place: the audio player's position less the playhead, its
//    median over the first and over the last second, and their difference.
// Targets: at least 95 % of the frames shown and no gap over three frame intervals, at each
// rate, on the medians of the rounds (each an editor opened in a process of its own and played at
// both rates; three, up to five when their spread is wide); the sound's place moves by at most
// 45 ms, and it is off the picture by at most 45 ms (the position runs ahead of what is heard by
// what the stream holds queued, up to 60 ms), in most rounds. Prints each figure's spread
// (lowest, median, highest) and `preview_playback_shown_ratio: <the lower of the two rates'
// medians>` last.

#include "editing/timeline_view_model.h"
#include "export/preview_audio_mix_player.h"
#include "scene/scene3d.h"
#include "shell/time_updater.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/preview_widget.h"

#include "support/measured_child.h"
#include "support/recorded_project.h"
#include "support/spread.h"
#include "support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace qv;

namespace {

constexpr double playSeconds = 10;
constexpr double shownTarget = 0.95;
constexpr double gapTarget = 3;       // frame intervals
constexpr double soundDriftTarget = 0.045;  // seconds
// The sound is handed to the server up to this far ahead of what is heard (its stream's queue).
constexpr double soundQueued = 0.060;
// One play's frames shown move from half to all on a loaded machine: each round (an editor
// opened and played at both rates) is a process of its own, three rounds, up to five while the
// rounds' frames shown lie more than a fifth apart and the rounds end within three minutes; the
// targets are judged on the medians.
constexpr int playRounds = 3;
constexpr int mostPlayRounds = 5;
constexpr double wideSpread = 1.2;
// Extra rounds only while they would end within this much of the first round's start.
constexpr qint64 extraRoundsBudgetMs = 3 * 60 * 1000;

double median(std::vector<double> values) {
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const char* verdict(bool met) {
    return met ? "met" : "not met";
}

struct PlaybackFigures {
    int shown = 0;
    int asked = 0;
    double longestGapMs = 0;
    double longestGapEndsAt = 0;  // the playhead time of the frame after it
    double longestStallMs = 0;
    std::vector<std::pair<double, double>> soundOffsets;  // (playhead, audio position − playhead)
};

// Chooses the rate in the editor's menu, as a click on its item does.
bool chooseRate(PreviewColumn& column, int rate) {
    QComboBox& menu = column.rateMenu();
    const int index = menu.findData(rate);
    if (index < 0)
        return false;
    menu.setCurrentIndex(index);
    emit menu.activated(index);
    return TimeUpdater::shared().ticksPerPost() == TimeUpdater::ticksPerSecond / rate;
}

PlaybackFigures play(EditorWindow& window, int rate) {
    TimelineViewModel& model = window.timelineViewModel();
    PreviewWidget& preview = *window.editorLayout()->previewColumn().preview();
    auto* sound = dynamic_cast<PreviewAudioMixPlayer*>(window.scene()->mixedAudioPlayer());
    PlaybackFigures figures;
    figures.asked = int(std::lround(playSeconds * rate));

    QElapsedTimer clock;
    double lastShownAt = 0;
    double lastShownTime = -1;
    QMetaObject::Connection shown = QObject::connect(&preview, &PreviewWidget::currentFramesDrawn, [&](double time) {
        if (!model.isPlaying() || time == lastShownTime)
            return;
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (now > playSeconds * 1000)
            return;
        ++figures.shown;
        if (now - lastShownAt > figures.longestGapMs) {
            figures.longestGapMs = now - lastShownAt;
            figures.longestGapEndsAt = time;
        }
        lastShownAt = now;
        lastShownTime = time;
        if (sound)
            figures.soundOffsets.emplace_back(model.currentTime(), sound->position() - model.currentTime());
    });
    QTimer ticks;
    ticks.setInterval(2);
    double lastTick = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        figures.longestStallMs = std::max(figures.longestStallMs, now - lastTick);
        lastTick = now;
    });

    QEventLoop loop;
    // A precise timer: a coarse one (the default) may end a 10 s play up to half a second early,
    // and the time not played would count as a gap after the last frame shown.
    QTimer::singleShot(std::chrono::milliseconds(int(playSeconds * 1000)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    clock.start();
    ticks.start();
    model.play();
    loop.exec();
    model.pause();
    ticks.stop();
    QObject::disconnect(shown);
    // The time after the last frame shown counts as a gap too.
    if (playSeconds * 1000 - lastShownAt > figures.longestGapMs) {
        figures.longestGapMs = playSeconds * 1000 - lastShownAt;
        figures.longestGapEndsAt = model.currentTime();
    }
    return figures;
}

// One round, in a process of its own: opens the editor on `project`, plays at each rate and
// prints the figures.
int playRound(const QString& project) {
    TimeUpdater::shared().start();
    auto owned = std::make_unique<EditorWindow>(project, project, QString());
    EditorWindow& window = *owned;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    const QRect screen = window.screen()->availableGeometry();
    std::printf("screen: %d x %d\n", screen.width(), screen.height());
    window.setGeometry(screen.intersected(QRect(screen.topLeft(), QSize(1920, 1080))));
    window.show();
    if (!test::waitUntil([&] { return window.loadState() == EditorWindow::LoadState::loaded; },
                         std::chrono::seconds(120))) {
        std::fprintf(stderr, "preview_playback_bench: the editor did not load\n");
        return 1;
    }
    PreviewColumn& column = window.editorLayout()->previewColumn();
    PreviewWidget& preview = *column.preview();
    if (!test::waitUntil([&] { return preview.isRendererReady() && preview.isShowingCurrentFrames(); },
                         std::chrono::seconds(60))) {
        std::fprintf(stderr, "preview_playback_bench: the preview did not draw\n");
        return 1;
    }
    const qreal ratio = preview.devicePixelRatioF();
    std::printf("window: %d x %d\n", window.width(), window.height());
    std::printf("preview_pixels: %d x %d\n", qRound(preview.width() * ratio), qRound(preview.height() * ratio));

    double lowest = 1;
    bool allMet = true;
    for (int rate : {40, 60}) {
        if (!chooseRate(column, rate)) {
            std::fprintf(stderr, "preview_playback_bench: the rate menu has no %d\n", rate);
            return 1;
        }
        window.timelineViewModel().seekToStart();
        QTest::qWait(1000);
        const PlaybackFigures figures = play(window, rate);
        const double shownRatio = double(figures.shown) / figures.asked;
        const double gapFrames = figures.longestGapMs * rate / 1000;
        std::printf("rate_%d_frames_shown: %d of %d (%.3f; target >= %.2f: %s)\n", rate, figures.shown, figures.asked,
                    shownRatio, shownTarget, verdict(shownRatio >= shownTarget));
        std::printf("rate_%d_longest_gap: %.1f ms, %.2f frame intervals, ending at %.2f s (target <= %.0f: %s)\n", rate,
                    figures.longestGapMs, gapFrames, figures.longestGapEndsAt, gapTarget, verdict(gapFrames <= gapTarget));
        std::printf("rate_%d_longest_stall_ms: %.1f\n", rate, figures.longestStallMs);
        bool soundMet = true;  // a project without sound has no place to keep
        if (figures.soundOffsets.size() >= 2) {
            const double end = figures.soundOffsets.back().first;
            std::vector<double> first, last;
            for (const auto& [time, offset] : figures.soundOffsets) {
                if (time < figures.soundOffsets.front().first + 1)
                    first.push_back(offset);
                if (time > end - 1)
                    last.push_back(offset);
            }
            const double drift = median(last) - median(first);
            const auto inPlace = [](double offset) {
                return offset >= -soundDriftTarget && offset <= soundQueued + soundDriftTarget;
            };
            soundMet = std::abs(drift) <= soundDriftTarget && inPlace(median(first)) && inPlace(median(last));
            std::printf("rate_%d_sound_ahead_of_playhead_ms: first second %.1f, last second %.1f, moved %.1f "
                        "(target moved within %.0f, each from -%.0f to %.0f: %s)\n",
                        rate, median(first) * 1000, median(last) * 1000, drift * 1000, soundDriftTarget * 1000,
                        soundDriftTarget * 1000, (soundQueued + soundDriftTarget) * 1000, verdict(soundMet));
        } else {
            std::printf("rate_%d_sound_ahead_of_playhead_ms: not measurable\n", rate);
        }
        // For the rounds' medians.
        std::printf("rate_%d_shown_ratio: %.3f\n", rate, shownRatio);
        std::printf("rate_%d_gap_frames: %.2f\n", rate, gapFrames);
        std::printf("rate_%d_sound_met: %d\n", rate, soundMet ? 1 : 0);
        lowest = std::min(lowest, shownRatio);
        allMet = allMet && shownRatio >= shownTarget && gapFrames <= gapTarget && soundMet;
    }
    std::printf("targets: %s\n", verdict(allMet));
    owned.reset();
    TimeUpdater::shared().stop();
    std::printf("preview_playback_shown_ratio: %.3f\n", lowest);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--play")
        return playRound(QString::fromLocal8Bit(argv[2]));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "preview_playback_bench: ffmpeg is not installed\n");
        return 1;
    }
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quorvex-playback-bench-XXXXXX"));
    const QString project = QDir(work.path()).filePath(QStringLiteral("moving.qvrx"));
    QDir().mkpath(project);
    // Long enough for 10 s of playback to end before the recording does.
    if (!bench::makeRecordedProject(ffmpeg, project, bench::movingRecording(int(playSeconds) + 2)))
        return 1;

    std::vector<std::map<QByteArray, double>> rounds;
    const auto figure = [&](int rate, const char* name) {
        std::vector<double> values;
        for (auto& round : rounds)
            values.push_back(round[QStringLiteral("rate_%1_%2").arg(rate).arg(QLatin1String(name)).toLatin1()]);
        return values;
    };
    const auto wide = [&] {
        return bench::spreadOf(figure(40, "shown_ratio")).width() > wideSpread ||
               bench::spreadOf(figure(60, "shown_ratio")).width() > wideSpread;
    };
    QElapsedTimer sinceStart;
    sinceStart.start();
    const auto withinBudget = [&] {
        return sinceStart.elapsed() * qint64(rounds.size() + 1) / qint64(std::max<size_t>(rounds.size(), 1)) <= extraRoundsBudgetMs;
    };
    while (int(rounds.size()) < playRounds || (int(rounds.size()) < mostPlayRounds && wide() && withinBudget())) {
        const bench::ChildResult child =
            bench::runMeasured(QCoreApplication::applicationFilePath(), {QStringLiteral("--play"), project});
        if (!child.ok) {
            std::fprintf(stderr, "preview_playback_bench: round %zu failed\n", rounds.size() + 1);
            return 1;
        }
        rounds.push_back(bench::figuresOf(child.output));
        std::printf("round %zu:\n", rounds.size());
        for (const QByteArray& line : child.output.split('\n'))
            if (line.startsWith("rate_") && !line.contains("_met: ") && !line.contains("_ratio: ") &&
                !line.contains("_frames: "))
                std::printf("  %s\n", line.constData());
    }
    double lowest = 1;
    bool allMet = true;
    for (int rate : {40, 60}) {
        const auto name = [rate](const char* figureName) {
            return QStringLiteral("rate_%1_%2").arg(rate).arg(QLatin1String(figureName)).toLatin1();
        };
        bench::printSpread(name("shown_ratio_spread").constData(), figure(rate, "shown_ratio"), 3);
        bench::printSpread(name("longest_gap_frames_spread").constData(), figure(rate, "gap_frames"), 2);
        bench::printSpread(name("longest_stall_ms_spread").constData(), figure(rate, "longest_stall_ms"), 1);
        const double shown = bench::spreadOf(figure(rate, "shown_ratio")).median;
        const double gap = bench::spreadOf(figure(rate, "gap_frames")).median;
        // The sound's place is judged in each round; met when it is in most of them.
        const bool soundMet = bench::spreadOf(figure(rate, "sound_met")).median >= 0.5;
        std::printf("rate_%d_targets (medians of %zu rounds): frames shown %.3f (>= %.2f: %s), longest gap %.2f frame "
                    "intervals (<= %.0f: %s), sound in place in most rounds: %s\n",
                    rate, rounds.size(), shown, shownTarget, verdict(shown >= shownTarget), gap, gapTarget,
                    verdict(gap <= gapTarget), verdict(soundMet));
        lowest = std::min(lowest, shown);
        allMet = allMet && shown >= shownTarget && gap <= gapTarget && soundMet;
    }
    std::printf("targets: %s\n", verdict(allMet));
    std::printf("preview_playback_shown_ratio: %.3f\n", lowest);
    return 0;
}
