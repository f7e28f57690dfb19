// The export renderer: its size rule, its failures (which never touch an existing file), its
// cancellation, two exports at once, the camera overlay.

#include "export/export_error.h"
#include "export/export_fixture.h"
#include "export/export_options.h"
#include "export/export_request.h"
#include "export/preview_frame_loader.h"
#include "platform/media/media_probe.h"
#include "platform/media/video_frame_reader.h"
#include "project/log_capture.h"
#include "project/project_manager.h"
#include "support/posted_notifications.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

std::shared_ptr<Scene3D> exportScene(const QString& project) {
    auto editor = Scene3D::forOpenedProject(project, ProjectManager::loadVideoConfig(project));
    return Scene3D::forExport(project, editor->makeSceneConfig(), editor->videoConfig());
}

using RendererTest = test::ExportOutputTest;

TEST_F(RendererTest, KeepsTheRecordingsAspectAndRendersEvenSizes) {
    const QString project = test::makeExportFixtureProject(m_dir);
    auto scene = exportScene(project);  // 320 × 180
    struct Case {
        QSizeF asked;
        QSizeF size;
        QSize frame;
    };
    const Case cases[] = {
        {{0, 0}, {320, 180}, {320, 180}},
        {{0, 720}, {320, 180}, {320, 180}},
        {{1280, 720}, {1280, 720}, {1280, 720}},
        {{1000, 99}, {176, 99}, {176, 98}},
        {{1, 101}, {320.0 / 180 * 101, 101}, {178, 100}},
    };
    for (const Case& c : cases) {
        auto renderer = Renderer::create(scene, c.asked, 30, 0.7);
        ASSERT_TRUE(renderer) << renderer.error().description().toStdString();
        EXPECT_DOUBLE_EQ((*renderer)->size().width(), c.size.width());
        EXPECT_DOUBLE_EQ((*renderer)->size().height(), c.size.height());
        EXPECT_EQ((*renderer)->frameSize(), c.frame);
    }
    for (const QSizeF asked : {QSizeF(1, std::nan("")), QSizeF(1, -10), QSizeF(1, 1), QSizeF(1, 1e9)})
        EXPECT_FALSE(Renderer::create(scene, asked, 30, 0.7)) << asked.width() << " × " << asked.height();
    EXPECT_FALSE(Renderer::create(scene, {0, 0}, 0, 0.7));
    EXPECT_FALSE(Renderer::create(nullptr, {0, 0}, 30, 0.7));
}

// The options sheet names the frame the export writes, for every resolution of sources of many
// shapes (those whose width at a fixed height has an odd whole part among them); a real export
// of such a source writes a file of the named size.
TEST_F(RendererTest, TheSheetNamesTheSizeThatIsWritten) {
    test::ExportFixtureOptions options;
    options.seconds = 1;
    options.withMicrophone = false;
    options.withSystemAudio = false;
    const QString project = test::makeExportFixtureProject(m_dir, options);
    // The export's size follows the recording's size as the project's configuration gives it.
    const auto sceneOfSource = [&](QSizeF source) {
        auto scene = exportScene(project);
        scene->videoConfig()->updateInputSize(source.width(), source.height());
        return scene;
    };
    const QSizeF sources[] = {{1920, 1080}, {3024, 1964}, {1470, 956}, {2880, 1800}, {1775, 1080}, {2559, 1079},
                              {1080, 1920}, {1366, 768}, {3440, 1440}, {1001, 1001}, {1471, 957}, {320, 180}};
    const auto labelledSize = [](const QString& text) {
        const QRegularExpression size(QStringLiteral(R"(\((\d+)×(\d+)\)$)"));
        const auto match = size.match(text);
        return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
    };
    int oddWidths = 0;
    for (const QSizeF& source : sources) {
        const auto scene = sceneOfSource(source);
        for (ResolutionOption option : allResolutionOptions()) {
            const QString label = displayText(option, source.width() / source.height(), source);
            SCOPED_TRACE(label.toStdString() + " of " + std::to_string(source.width()) + " × " +
                         std::to_string(source.height()));
            const QSizeF asked = outputSize(option, source.width() / source.height(), source);
            oddWidths += int(asked.width()) % 2;
            auto renderer = Renderer::create(scene, asked, 30, 0.7);
            ASSERT_TRUE(renderer) << renderer.error().description().toStdString();
            EXPECT_EQ(labelledSize(label), (*renderer)->frameSize());
        }
    }
    EXPECT_GT(oddWidths, 4);

    // 1775 × 1080 at 720p: 1183.3 pixels wide, written 1182.
    const QSizeF source(1775, 1080);
    const QString label = displayText(ResolutionOption::p720, source.width() / source.height(), source);
    EXPECT_EQ(label, QStringLiteral("720p (1182×720)"));
    auto renderer = Renderer::create(sceneOfSource(source),
                                     outputSize(ResolutionOption::p720, source.width() / source.height(), source), 15, 0.3);
    ASSERT_TRUE(renderer);
    const test::ExportRun run = test::runExport(*renderer, m_output);
    ASSERT_TRUE(run.result && run.result->succeeded());
    const auto written = MediaProbe::probe(m_output);
    ASSERT_TRUE(written && written->video);
    EXPECT_EQ(QSize(written->video->width, written->video->height), labelledSize(label));
}

TEST_F(RendererTest, AMissingScreenVideoFailsWithoutTouchingAnything) {
    const QString project = test::makeExportFixtureProject(m_dir);
    auto scene = exportScene(project);
    ASSERT_TRUE(QFile::remove(QDir(project).filePath(RecordedFileName::screenVideo)));
    writeOldExport();
    test::PostedNotifications posted(NotificationName::videoProcessingComplete);
    const QList<Notification>& completions = posted.notifications;
    auto renderer = Renderer::create(scene, {0, 0}, 30, 0.7);
    ASSERT_TRUE(renderer);
    bool started = false;
    (*renderer)->startProcessing(m_output, [&] { started = true; });
    const test::ExportRun run = test::waitForExport(*renderer);
    ASSERT_TRUE(run.result);
    ASSERT_FALSE(run.result->succeeded());
    EXPECT_TRUE(isExportError(*run.result->error, ExportErrorCode::missingInput));
    EXPECT_EQ(run.finishedCount, 1);
    EXPECT_FALSE(started);
    expectOldExportUntouched();
    ASSERT_EQ(completions.size(), 1);
    EXPECT_FALSE(completions.first().userInfo.value(QStringLiteral("succeeded")).toBool());
    EXPECT_FALSE(completions.first().userInfo.value(QStringLiteral("error")).toString().isEmpty());

    // A renderer starts once.
    (*renderer)->startProcessing(m_output);
    EXPECT_FALSE((*renderer)->isRunning());
}

TEST_F(RendererTest, NeverExportsOverTheRecording) {
    const QString project = test::makeExportFixtureProject(m_dir);
    const QString screen = QDir(project).filePath(RecordedFileName::screenVideo);
    const qint64 size = QFileInfo(screen).size();
    for (const QString& target : {screen, QDir(project).filePath(QStringLiteral("./") + RecordedFileName::microphoneAudio)}) {
        auto renderer = Renderer::create(exportScene(project), {0, 0}, 30, 0.7);
        ASSERT_TRUE(renderer);
        const test::ExportRun run = test::runExport(*renderer, target);
        ASSERT_TRUE(run.result && run.result->error);
        EXPECT_TRUE(isExportError(*run.result->error, ExportErrorCode::outputIsRecording));
    }
    EXPECT_EQ(QFileInfo(screen).size(), size);
}

TEST_F(RendererTest, ATimelineWhollySkippedHasNothingToExport) {
    const QString project = test::makeExportFixtureProject(m_dir);
    auto scene = exportScene(project);
    QList<TimelineGroup> timeline = scene->timeline();
    for (TimelineGroup& segment : timeline)
        segment.isSkipped = true;
    scene->setTimeline(timeline);
    writeOldExport();
    auto renderer = Renderer::create(scene, {0, 0}, 30, 0.7);
    ASSERT_TRUE(renderer);
    const test::ExportRun run = test::runExport(*renderer, m_output);
    ASSERT_TRUE(run.result && run.result->error);
    EXPECT_TRUE(isExportError(*run.result->error, ExportErrorCode::nothingToExport));
    expectOldExportUntouched();
}

TEST_F(RendererTest, ARecordingOfOneFrameGivesAOneFrameVideo) {
    test::ExportFixtureOptions options;
    options.seconds = 1.0 / 30;
    options.withMicrophone = false;
    options.withSystemAudio = false;
    const QString project = test::makeExportFixtureProject(m_dir, options);
    auto renderer = Renderer::create(exportScene(project), {0, 0}, 30, 0.7);
    ASSERT_TRUE(renderer);
    const test::ExportRun run = test::runExport(*renderer, m_output);
    ASSERT_TRUE(run.result);
    ASSERT_TRUE(run.result->succeeded()) << run.result->error->description().toStdString();
    auto reader = VideoFrameReader::open(m_output);
    ASSERT_TRUE(reader);
    auto frame = (*reader)->readFrame();
    ASSERT_TRUE(frame && *frame);
    EXPECT_EQ(test::readFrameCounter(**frame), 0);
}

// The timing report written when an export ends: its lines in order, the start shown as the
// start line showed it, the job count equal to the frames written, the totals within the
// export's own time and the averages and rate computed from them.
TEST_F(RendererTest, TheTimingReportAccountsForTheWholeExport) {
    test::ExportFixtureOptions options;
    options.seconds = 1;
    options.withMicrophone = false;
    options.withSystemAudio = false;
    const QString project = test::makeExportFixtureProject(m_dir, options);
    const spdlog::level::level_enum level = Logging::core().level();
    Logging::core().set_level(spdlog::level::trace);
    test::LogCapture log;
    QElapsedTimer clock;
    clock.start();
    auto renderer = Renderer::create(exportScene(project), {0, 0}, 30, 0.7);
    ASSERT_TRUE(renderer);
    const test::ExportRun run = test::runExport(*renderer, m_output);
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    Logging::core().set_level(level);
    ASSERT_TRUE(run.result && run.result->succeeded());
    auto written = MediaProbe::probe(m_output);
    ASSERT_TRUE(written && written->video);

    QStringList lines;
    for (const QString& line : log.lines())
        if (line.startsWith(QStringLiteral("VERBOSE ")))
            lines.append(line.mid(8));
    const QString number = QStringLiteral("([0-9]+(?:\\.[0-9]+)?)");
    const QString date = QStringLiteral("([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \\+0000)");
    const QStringList report{
        QStringLiteral("\n=== Final Processing Report ==="),
        QStringLiteral("Processing started at: ") + date,
        QStringLiteral("Processing ended at: ") + date,
        QStringLiteral("Total wall clock time: ") + number + QStringLiteral(" seconds"),
        QStringLiteral("===========================\n"),
        QStringLiteral("Performance Statistics:"),
        QStringLiteral("------------------------"),
        QStringLiteral("Total processed job: ([0-9]+)"),
        QStringLiteral("Total time from start to finish: ") + number + QStringLiteral("s"),
        QStringLiteral("Total f time: ") + number + QStringLiteral("s"),
        QStringLiteral("Total r time: ") + number + QStringLiteral("s"),
        QStringLiteral("Total w time: ") + number + QStringLiteral("s"),
        QStringLiteral("------------------------"),
        QStringLiteral("Average f time: ") + number + QStringLiteral("s"),
        QStringLiteral("Average r time: ") + number + QStringLiteral("s"),
        QStringLiteral("Average w time: ") + number + QStringLiteral("s"),
        QStringLiteral("Average total time per job: ") + number + QStringLiteral("s"),
        QStringLiteral("jps: ") + number,
        QStringLiteral("------------------------"),
    };
    // The start line comes first; the report's lines follow one another in this order.
    const QRegularExpression startLine(QStringLiteral("^Processing started at: ") + date + u'$');
    const qsizetype start = lines.indexOf(startLine);
    ASSERT_GE(start, 0) << lines.join('\n').toStdString();
    const qsizetype first = lines.indexOf(QStringLiteral("\n=== Final Processing Report ==="), start);
    ASSERT_GT(first, start);
    ASSERT_LE(first + report.size(), lines.size());
    QList<QRegularExpressionMatch> found;
    for (qsizetype i = 0; i < report.size(); ++i)
        found.append(QRegularExpression(u'^' + report[i] + u'$').match(lines[first + i]));
    for (qsizetype i = 0; i < report.size(); ++i)
        ASSERT_TRUE(found[i].hasMatch()) << "expected " << report[i].toStdString() << "\ngot " << lines[first + i].toStdString();

    EXPECT_EQ(found[1].captured(1), startLine.match(lines[start]).captured(1));
    EXPECT_LE(found[1].captured(1), found[2].captured(1));
    const qint64 jobs = found[7].captured(1).toLongLong();
    EXPECT_EQ(jobs, written->video->frameCount);
    const double total = found[3].captured(1).toDouble();
    EXPECT_EQ(found[8].captured(1).toDouble(), total);
    EXPECT_GT(total, 0);
    EXPECT_LE(total, elapsed + 0.01);
    const double f = found[9].captured(1).toDouble(), r = found[10].captured(1).toDouble(),
                 w = found[11].captured(1).toDouble();
    for (const double part : {f, r, w})
        EXPECT_GE(part, 0);
    EXPECT_GT(r, 0);
    // Averages from the totals, to the totals' rounding.
    EXPECT_NEAR(found[13].captured(1).toDouble(), f / double(jobs), 0.005 / double(jobs) + 1e-4);
    EXPECT_NEAR(found[14].captured(1).toDouble(), r / double(jobs), 0.005 / double(jobs) + 1e-4);
    EXPECT_NEAR(found[15].captured(1).toDouble(), w / double(jobs), 0.005 / double(jobs) + 1e-4);
    EXPECT_NEAR(found[16].captured(1).toDouble(), total / double(jobs), 0.005 / double(jobs) + 1e-4);
    // The rate comes from the unrounded total: up to half a hundredth of a second either way.
    EXPECT_NEAR(found[17].captured(1).toDouble(), double(jobs) / total, double(jobs) * 0.005 / (total * (total - 0.005)) + 0.01);
}

// The log of an export tells the writer's steps in the order they are taken: the file, its video
// settings and input, then how the audio was set up; the timeline's segments are named only with a mix.
TEST_F(RendererTest, TheLogNamesTheAudioSetUpOnceTheWriterIsMade) {
    const QStringList writerSteps = {"VERBOSE AssetWriter created successfully", "VERBOSE Video encoding settings:",
                                     "VERBOSE Encoder: H.264", "VERBOSE AssetWriterInput created",
                                     "VERBOSE pba created", "VERBOSE Added input to writer"};
    const struct {
        const char* name;
        bool withAudio;
        QStringList steps; // in this order
    } cases[] = {
        {"with audio", true,
         writerSteps + QStringList{"VERBOSE Audio mixing setup completed successfully",
                                   "VERBOSE Final mixed audio duration: ", "VERBOSE Timeline segments processed: 1",
                                   "VERBOSE Starting audio processing..."}},
        {"without audio", false,
         writerSteps + QStringList{"ERROR No audio files found to process",
                                   "ERROR No audio inputs available for processing"}},
    };
    const spdlog::level::level_enum level = Logging::core().level();
    Logging::core().set_level(spdlog::level::trace);
    const auto restoreLevel = qScopeGuard([level] { Logging::core().set_level(level); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExportFixtureOptions options;
        options.seconds = 1;
        options.withMicrophone = c.withAudio;
        options.withSystemAudio = c.withAudio;
        const QString project = test::makeExportFixtureProject(m_dir, options);
        QFile::remove(m_output);
        test::LogCapture log;
        auto renderer = Renderer::create(exportScene(project), {0, 0}, 30, 0.7);
        ASSERT_TRUE(renderer);
        const test::ExportRun run = test::runExport(*renderer, m_output);
        ASSERT_TRUE(run.result && run.result->succeeded());
        const auto written = MediaProbe::probe(m_output);
        ASSERT_TRUE(written);
        EXPECT_EQ(bool(written->audio), c.withAudio);

        const QStringList lines = log.lines();
        qsizetype after = -1;
        for (const QString& step : c.steps) {
            const auto found = std::find_if(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.startsWith(step); });
            const qsizetype at = found == lines.cend() ? -1 : found - lines.cbegin();
            EXPECT_GT(at, after) << step.toStdString() << "\n" << lines.join('\n').toStdString();
            after = std::max(after, at);
        }
        const QStringList mixLines = log.linesStartingWith(QStringLiteral("VERBOSE Timeline segments processed: "));
        EXPECT_EQ(mixLines.size(), c.withAudio ? 1 : 0);
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("VERBOSE Audio mixing setup completed successfully")).size(),
                  c.withAudio ? 1 : 0);
    }
}

// The messages of one level in the project's own log file, in the order written; a message of
// several lines is one.
QStringList projectLogMessages(const QString& project, const QString& level) {
    QStringList messages;
    const QDir logs(QDir(project).filePath(QStringLiteral("log")));
    const QRegularExpression line(QStringLiteral(R"(^\[[^\]]+\] \[([A-Z]+)\] (.*)$)"));
    for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bool ours = false;
        for (const QString& text : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (const auto match = line.match(text); match.hasMatch()) {
                ours = match.captured(1) == level;
                if (ours)
                    messages.append(match.captured(2));
            } else if (ours && !messages.isEmpty()) {
                messages.last() += u'\n' + text;
            }
        }
    }
    return messages;
}

// The project's own log file after a real export: the settings, sizes, rates and the quality
// in their shortest decimal form with a fraction always shown, the bit rate whole; the file
// named and the writer made before the processing's start, and the closing lines after its
// report. An export refused at its start (its recording gone) never ran: it says why, and
// neither starts nor closes.
TEST_F(RendererTest, TheProjectLogNamesTheExportSettingsInDecimals) {
    test::ExportFixtureOptions options;
    options.seconds = 1;
    options.withMicrophone = false;
    options.withSystemAudio = false;
    const spdlog::level::level_enum level = Logging::core().level();
    Logging::core().set_level(spdlog::level::trace);
    const auto restoreLevel = qScopeGuard([level] { Logging::core().set_level(level); });

    const QString project = test::makeExportFixtureProject(m_dir, options);  // 320 × 180
    {
        auto renderer = Renderer::create(exportScene(project), {0, 0}, 30, 0.7);
        ASSERT_TRUE(renderer);
        const test::ExportRun run = test::runExport(*renderer, m_output);
        ASSERT_TRUE(run.result && run.result->succeeded());
    }
    const QStringList messages = projectLogMessages(project, QStringLiteral("VERBOSE"));
    // 600 × 600 pixels at least, at 30 fps: 1 − log10(3.75 × 600) / 5 ≈ 0.33, three times which is
    // held to 0.6; 360,000 × 3.75 × 0.9 × 0.6 bits a second. Each line begins so, in this order.
    const QStringList expected = {
        QStringLiteral("Starting video processing..."),
        QStringLiteral("Target Frame Rate: 30.0"),
        QStringLiteral("Video Quality: 0.7"),
        QStringLiteral("Video will be saved to: ") + m_output,
        QStringLiteral("Initializing VodurArivuDovoredi with size: (320.0, 180.0), FPS: 30.0"),
        QStringLiteral("Video encoding settings:"),
        QStringLiteral("Resolution: 320.0x180.0"),
        QStringLiteral("FPS: 30.0"),
        QStringLiteral("Quality: 0.7"),
        QStringLiteral("Quality Multiplier: 0.6"),
        QStringLiteral("Target bitrate: 729000"),
        QStringLiteral("Encoder: H.264"),
        QStringLiteral("Processing started at: "),
        QStringLiteral("=== Final Processing Report ==="),
        QStringLiteral("Starting video finalization..."),
        QStringLiteral("Video recording completed"),
        QStringLiteral("Total time (including finalization): "),
        QStringLiteral("Video finalization time: "),
    };
    const auto at = [](const QStringList& lines, const QString& start, qsizetype from) {
        for (qsizetype i = std::max<qsizetype>(from, 0); i < lines.size(); ++i)
            if (lines[i].startsWith(start) || lines[i].startsWith(u'\n' + start))
                return i;
        return qsizetype(-1);
    };
    qsizetype after = -1;
    for (const QString& message : expected) {
        const qsizetype found = at(messages, message, after + 1);
        EXPECT_GT(found, after) << message.toStdString() << "\n" << messages.join(QLatin1Char('\n')).toStdString();
        after = std::max(after, found);
    }

    const QString refused = test::makeExportFixtureProject(m_dir, options);
    auto scene = exportScene(refused);
    ASSERT_TRUE(QFile::remove(QDir(refused).filePath(RecordedFileName::screenVideo)));
    {
        auto renderer = Renderer::create(scene, {0, 0}, 30, 0.7);
        ASSERT_TRUE(renderer);
        const test::ExportRun run = test::runExport(*renderer, m_output);
        ASSERT_TRUE(run.result && run.result->error);
        EXPECT_TRUE(isExportError(*run.result->error, ExportErrorCode::missingInput));
    }
    const QStringList errors = projectLogMessages(refused, QStringLiteral("ERROR"));
    EXPECT_GE(at(errors, QStringLiteral("Error: Input video file does not exist at path: "), 0), 0)
        << errors.join(QLatin1Char('\n')).toStdString();
    const QStringList told = projectLogMessages(refused, QStringLiteral("VERBOSE"));
    EXPECT_GE(at(told, QStringLiteral("Video Quality: 0.7"), 0), 0) << told.join(QLatin1Char('\n')).toStdString();
    for (const char* never : {"Video will be saved to: ", "Processing started at: ", "=== Final Processing Report ===",
                              "Starting video finalization...", "Final Statistics:", "Video recording completed",
                              "Total time (including finalization): "})
        EXPECT_EQ(at(told, QString::fromLatin1(never), 0), -1) << never << "\n" << told.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RendererTest, CancellingKeepsTheExistingFile) {
    const QString project = test::makeExportFixtureProject(m_dir);
    writeOldExport();
    auto renderer = Renderer::create(exportScene(project), {0, 0}, 30, 0.7);
    ASSERT_TRUE(renderer);
    QObject::connect(renderer->get(), &Renderer::progressChanged, renderer->get(), &Renderer::cancel);
    const test::ExportRun run = test::runExport(*renderer, m_output);
    ASSERT_TRUE(run.result);
    EXPECT_TRUE(run.result->wasCancelled());
    EXPECT_EQ(run.finishedCount, 1);
    EXPECT_FALSE((*renderer)->isRunning());
    expectOldExportUntouched();
}

TEST_F(RendererTest, TwoExportsAtOnceEachReportOnlyTheirOwnEnd) {
    const QString first = test::makeExportFixtureProject(m_dir);
    const QString second = test::makeExportFixtureProject(m_dir, {QSize(320, 180), 30, 3});
    test::PostedNotifications posted(NotificationName::videoProcessingComplete);
    const QList<Notification>& completions = posted.notifications;
    auto a = Renderer::create(exportScene(first), {0, 0}, 30, 0.3);
    auto b = Renderer::create(exportScene(second), {0, 0}, 15, 0.3);
    ASSERT_TRUE(a && b);
    EXPECT_NE((*a)->exportId(), (*b)->exportId());
    const QString outputA = QDir(m_dir).filePath(QStringLiteral("a.mp4"));
    const QString outputB = QDir(m_dir).filePath(QStringLiteral("b.mp4"));
    (*a)->startProcessing(outputA);
    (*b)->startProcessing(outputB);
    const test::ExportWatch watchA(*a);
    const test::ExportWatch watchB(*b);
    const test::ExportRun runB = watchB.wait();
    const test::ExportRun runA = watchA.wait();
    ASSERT_TRUE(runA.result && runB.result);
    EXPECT_TRUE(runA.result->succeeded());
    EXPECT_TRUE(runB.result->succeeded());
    EXPECT_EQ(runA.finishedCount, 1);
    EXPECT_EQ(runB.finishedCount, 1);
    EXPECT_EQ(runA.result->exportId, (*a)->exportId());
    EXPECT_EQ(runB.result->outputPath, outputB);
    // 6 s at 30 fps and 3 s at 15 fps, each with its repeat.
    EXPECT_EQ(runA.result->framesWritten, 181 + 1);
    EXPECT_EQ(runB.result->framesWritten, 46 + 1);
    EXPECT_EQ(MediaProbe::probe(outputA)->video->frameCount, 182);
    EXPECT_EQ(MediaProbe::probe(outputB)->video->frameCount, 47);
    ASSERT_TRUE(test::waitUntil([&] { return completions.size() == 2; }));
    QSet<quint64> ids;
    for (const Notification& n : completions)
        ids.insert(n.userInfo.value(QStringLiteral("exportId")).toULongLong());
    EXPECT_EQ(ids, (QSet<quint64>{(*a)->exportId(), (*b)->exportId()}));
}

TEST_F(RendererTest, LanesTakeTurnsAndWriteTheFramesInOrder) {
    test::ExportFixtureOptions options;
    options.seconds = 3;
    const QString project = test::makeExportFixtureProject(m_dir, options);
    auto editor = Scene3D::forOpenedProject(project, ProjectManager::loadVideoConfig(project));
    std::vector<std::shared_ptr<Scene3D>> scenes;
    for (int lane = 0; lane < 3; ++lane)
        scenes.push_back(Scene3D::forExport(project, editor->makeSceneConfig(), editor->videoConfig()));
    auto renderer = Renderer::create(std::move(scenes), {0, 0}, 30, 0.7);
    ASSERT_TRUE(renderer);
    const test::ExportRun run = test::runExport(*renderer, m_output);
    ASSERT_TRUE(run.result && run.result->succeeded());
    EXPECT_EQ((*renderer)->pipelineStatistics().renderLanes, 3);
    ASSERT_EQ(run.result->framesWritten, 91 + 1);

    // Frame i shows recorded frame i, whose display interval holds its time (the warm-up takes
    // none away); past the recording's end, and in the repeat, its last frame.
    auto reader = VideoFrameReader::open(m_output);
    ASSERT_TRUE(reader);
    for (int i = 0; i < 92; ++i) {
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_EQ(test::readFrameCounter(**frame), std::min(i, 89)) << "frame " << i;
    }
}

// A recording cut short holds its last picture that decodes from the cut on, as the editor's
// alert says: the export writes that picture to the end of the timeline, and the preview shows
// it at any time past the cut, however the playhead got there.
TEST_F(RendererTest, PastTheCutOfARecordingCutShortItsLastPictureHolds) {
    const QString project = test::makeExportFixtureProject(m_dir);  // 6 s at 30 fps
    const QString video = QDir(project).filePath(RecordedFileName::screenVideo);
    {
        QFile file(video);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    // The pictures that still decode, read from the start.
    int lastCounter = -1;
    double lastTime = -1;
    {
        auto reader = VideoFrameReader::open(video);
        ASSERT_TRUE(reader);
        while (const auto frame = (*reader)->readFrame()) {
            if (!*frame)
                break;
            lastCounter = test::readFrameCounter(**frame);
            lastTime = (**frame).timeSeconds();
        }
    }
    ASSERT_GE(lastCounter, 0) << "the last picture that decodes is whole";
    ASSERT_LT(lastTime, 3.5) << "the cut lies well before the end";

    auto renderer = Renderer::create(exportScene(project), {0, 0}, 30, 0.7);
    ASSERT_TRUE(renderer);
    const test::ExportRun run = test::runExport(*renderer, m_output);
    ASSERT_TRUE(run.result && run.result->succeeded())
        << (run.result && run.result->error ? run.result->error->description().toStdString() : std::string());
    ASSERT_EQ(run.result->framesWritten, 181 + 1);
    auto exported = VideoFrameReader::open(m_output);
    ASSERT_TRUE(exported);
    for (int i = 0; i < 182; ++i) {
        auto frame = (*exported)->readFrame();
        ASSERT_TRUE(frame && *frame);
        if (i > lastCounter) {
            EXPECT_EQ(test::readFrameCounter(**frame), lastCounter) << "frame " << i;
        } else {
            EXPECT_EQ(test::readFrameCounter(**frame), i) << "frame " << i;
        }
    }

    PreviewFrameLoader preview(video, 30);
    const struct {
        double seconds;
        int counter;
    } requests[] = {{0.0, 0}, {5.0, lastCounter}, {0.5, 15}, {5.9, lastCounter}, {4.0, lastCounter}, {1.0, 30}};
    for (const auto& request : requests) {
        SCOPED_TRACE(testing::Message() << request.seconds << " s");
        preview.request(request.seconds);
        ASSERT_TRUE(test::waitUntil([&] { return preview.isCurrent(); }));
        ASSERT_TRUE(preview.frame());
        EXPECT_EQ(test::readFrameCounter(*preview.frame()), request.counter);
    }
}

// A recording of a still screen repeats its picture: a frame whose inputs are those of the frame
// before is neither drawn nor converted again, whichever lane has the frame before, and the file
// still shows every picture in its place.
TEST_F(RendererTest, AFrameShowingThePreviousPictureIsWrittenAgainWithoutDrawing) {
    test::ExportFixtureOptions options;
    options.seconds = 3;
    options.holdFrames = 4;
    const QString project = test::makeExportFixtureProject(m_dir, options);
    auto editor = Scene3D::forOpenedProject(project, ProjectManager::loadVideoConfig(project));
    for (const int lanes : {1, 3}) {
        SCOPED_TRACE(lanes);
        std::vector<std::shared_ptr<Scene3D>> scenes;
        for (int lane = 0; lane < lanes; ++lane)
            scenes.push_back(Scene3D::forExport(project, editor->makeSceneConfig(), editor->videoConfig()));
        auto renderer = Renderer::create(std::move(scenes), {0, 0}, 30, 0.7);
        ASSERT_TRUE(renderer);
        QFile::remove(m_output);
        const test::ExportRun run = test::runExport(*renderer, m_output);
        ASSERT_TRUE(run.result && run.result->succeeded());
        ASSERT_EQ(run.result->framesWritten, 92);
        // 23 pictures (frames 0, 4, …, 88); the rest, the two past the recording's end among
        // them, repeat the one before.
        EXPECT_EQ((*renderer)->pipelineStatistics().writer.framesRepeated, 92 - 23);

        auto reader = VideoFrameReader::open(m_output);
        ASSERT_TRUE(reader);
        for (int i = 0; i < 92; ++i) {
            auto frame = (*reader)->readFrame();
            ASSERT_TRUE(frame && *frame);
            const int recorded = std::min(i, 89);
            EXPECT_EQ(test::readFrameCounter(**frame), recorded - recorded % 4) << "frame " << i;
        }
    }
}

TEST_F(RendererTest, ComposesTheCameraOverlayAndSavesTheWarmUpSnapshot) {
    test::ExportFixtureOptions options;
    options.withCamera = true;
    options.seconds = 2;
    const QString project = test::makeExportFixtureProject(m_dir, options);
    auto scene = exportScene(project);
    ASSERT_TRUE(scene->cameraVideoPlaneNode());
    auto renderer = Renderer::create(scene, {0, 0}, 30, 0.7);
    ASSERT_TRUE(renderer);
    const test::ExportRun run = test::runExport(*renderer, m_output);
    ASSERT_TRUE(run.result && run.result->succeeded());

    auto reader = VideoFrameReader::open(m_output);
    ASSERT_TRUE(reader);
    auto frame = (*reader)->readFrame();
    ASSERT_TRUE(frame && *frame);
    int orange = 0;
    for (int y = 0; y < (*frame)->height; ++y)
        for (int x = 0; x < (*frame)->width; ++x) {
            const uint8_t* p = (*frame)->row(y) + x * 4;  // B, G, R, A
            if (p[2] > 200 && p[1] > 80 && p[1] < 150 && p[0] < 80)
                ++orange;
        }
    EXPECT_GT(orange, 500) << "the camera picture is on the frame";

    const QStringList snapshots =
        QDir(project).entryList({QStringLiteral("screen_capture_*_frame0.png")}, QDir::Files);
    EXPECT_EQ(snapshots.size(), 1);
}

} // namespace
} // namespace qv
