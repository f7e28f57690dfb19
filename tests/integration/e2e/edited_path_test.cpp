// A new user's whole path with edits: an area drawn in the launcher's area mode is recorded with
// system audio, paused and resumed; in the editor a segment is cut out, another sped up, a zoom
// block added and the background made a solid colour, with one undo and redo; the export from
// the title bar is checked against the saved timeline, and a second launch opens the project
// from the recent files with the same edits. Only pointer and key input drive the application.
#include "editor_gestures.h"
#include "typing_window.h"
#include "user_path_fixture.h"

#include "platform/media/audio_file_reader.h"
#include "platform/media/media_probe.h"
#include "platform/media/video_frame_reader.h"
#include "project/file_path_manager.h"
#include "project/input_event_files.h"
#include "project/project_info.h"
#include "project/video_config.h"
#include "recording/support/media_analysis.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineF>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <iostream>
#include <cmath>
#include <cstring>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::AppSession;
using test::EditorGestures;
using test::folderEntries;
using test::tonePower;
using test::toneRate;
using test::UserPathTest;

// Typed into the test's window before and after the pause; neither holds a letter of the
// recording's shortcuts, so their key presses stand apart from the shortcuts' in the key file.
constexpr const char* firstWord = "hello";
constexpr const char* secondWord = "world";

// A Latin-1 letter's keysym is its code.
unsigned long latinKeysym(char letter) {
    return static_cast<unsigned char>(letter);
}

// Before and after the middle of the recording; the middle is cut out.
constexpr double firstToneHz = 440;
constexpr double secondToneHz = 880;
// The speed menu's entries: 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2 …
constexpr int doubleSpeedEntry = 7;
constexpr int secondSwatch = 1;

// The recording time shown at a time of the edited timeline; none in a gap.
std::optional<double> sourceTimeAt(const QList<TimelineGroup>& timeline, double t) {
    for (const TimelineGroup& segment : timeline)
        if (segment.startTime <= t && t <= segment.endTime && segment.endTime > segment.startTime)
            return segment.originalStartTime + (t - segment.startTime) / (segment.endTime - segment.startTime) *
                                                   (segment.originalEndTime - segment.originalStartTime);
    return std::nullopt;
}

bool isNear(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The first decoded frame at or after `seconds` into the file, in BGRA.
std::optional<VideoFrame> readFrameAt(const QString& path, double seconds) {
    auto reader = VideoFrameReader::open(path, VideoPixelFormat::bgra);
    if (!reader)
        return std::nullopt;
    auto frame = (*reader)->readFrame();
    while (frame && *frame && (**frame).timeSeconds() < seconds)
        frame = (*reader)->readFrame();
    if (!frame || !*frame)
        return std::nullopt;
    return std::move(**frame);
}

QColor colourAt(const VideoFrame& picture, QPoint point) {
    const uint8_t* pixel = picture.row(point.y()) + 4 * point.x();
    return QColor(pixel[2], pixel[1], pixel[0]);
}

// The colours of a decoded frame's corners, at `seconds` into the file.
std::optional<std::pair<QColor, QColor>> cornerColours(const QString& path, double seconds) {
    const auto picture = readFrameAt(path, seconds);
    if (!picture)
        return std::nullopt;
    return std::pair(colourAt(*picture, {4, 4}), colourAt(*picture, {picture->width - 5, picture->height - 5}));
}

class EditedPathTest : public UserPathTest {
protected:
    // A word typed as a user types it: a click into the window, then one key after another.
    struct Typing {
        QPoint click;
        double clickedAt = 0;      // seconds of the wall clock after the recording started
        double firstKeyAt = 0;
        double lastKeyAt = 0;
    };
    Typing typeInto(const test::TypingWindow& window, QPoint point, const QElapsedTimer& recording, const char* word) {
        Typing typing{point, recording.elapsed() / 1000.0};
        m_input.click(point);
        // A user waits for the caret before typing.
        EXPECT_TRUE(test::waitUntil([&] { return window.hasFocus(); })) << "the click did not give the window the keyboard";
        for (const char* letter = word; *letter; ++letter) {
            const double pressedAt = recording.elapsed() / 1000.0;
            if (letter == word)
                typing.firstKeyAt = pressedAt;
            typing.lastKeyAt = pressedAt;
            m_input.key(latinKeysym(*letter));
        }
        return typing;
    }

    // The recorded input: each click on the typing window at its place in the video, followed by
    // the word's key presses in order, on the recording's time line (the pause left out). The
    // video shows the typed text in the window.
    void checkRecordedTyping(const QString& project, QRect area, const test::TypingWindow& window,
                             const Typing (&typed)[2], double pausedSeconds, double duration) {
        const auto mouse = readMouseEvents(QDir(project).filePath(RecordedFileName::mouseData));
        ASSERT_TRUE(mouse) << mouse.error().message.toStdString();
        const auto keys = readKeyboardEvents(QDir(project).filePath(RecordedFileName::keyboardData));
        ASSERT_TRUE(keys) << keys.error().message.toStdString();
        const QString words = QString::fromLatin1(firstWord) + QString::fromLatin1(secondWord);
        QList<unsigned> typedCodes;
        for (QChar letter : words)
            typedCodes.append(m_input.keyCode(latinKeysym(letter.toLatin1())));

        // The typed letters' presses, in order, with the text they typed; releases follow them.
        std::vector<RecordedKeyboardEvent> presses;
        int releases = 0;
        for (const RecordedKeyboardEvent& key : *keys) {
            EXPECT_GE(key.timestamp, 0.0);
            EXPECT_LE(key.timestamp, duration + 0.1) << "a key after the end of the video";
            if (!typedCodes.contains(unsigned(key.keyCode)))
                continue;
            if (key.isPressed)
                presses.push_back(key);
            else
                ++releases;
        }
        QString recordedText;
        for (const RecordedKeyboardEvent& press : presses)
            recordedText += press.characters;
        EXPECT_EQ(recordedText, words);
        EXPECT_EQ(releases, int(words.size()));
        ASSERT_EQ(presses.size(), size_t(words.size()));
        for (size_t i = 1; i < presses.size(); ++i)
            EXPECT_GE(presses[i].timestamp, presses[i - 1].timestamp) << "key " << i << " out of order";

        // Each click at its place in the video, a little before its word's first key.
        const size_t firstOfWord[2] = {0, std::strlen(firstWord)};
        for (int word = 0; word < 2; ++word) {
            const QPointF place = typed[word].click - area.topLeft();
            const auto click = std::find_if(mouse->cbegin(), mouse->cend(), [&](const RecordedMouseEvent& event) {
                return event.eventType == QStringLiteral("leftMouseDown") &&
                       QLineF(event.position, place).length() <= 1.5;
            });
            ASSERT_NE(click, mouse->cend()) << "no click recorded at " << place.x() << ", " << place.y();
            const double keyTime = presses[firstOfWord[word]].timestamp;
            EXPECT_LE(click->timestamp, keyTime);
            EXPECT_NEAR(keyTime - click->timestamp, typed[word].firstKeyAt - typed[word].clickedAt, 0.5);
        }
        // The pause between the words is left out of their recorded times.
        const double recordedGap = presses[firstOfWord[1]].timestamp - presses[firstOfWord[1] - 1].timestamp;
        const double wallGap = typed[1].firstKeyAt - typed[0].lastKeyAt;
        EXPECT_NEAR(recordedGap, wallGap - pausedSeconds, pausedSeconds / 2) << "wall " << wallGap << " s";

        // The video's last frame shows the window with the text typed into it.
        auto reader = VideoFrameReader::open(QDir(project).filePath(RecordedFileName::screenVideo), VideoPixelFormat::bgra);
        ASSERT_TRUE(reader);
        std::optional<VideoFrame> last;
        for (auto frame = (*reader)->readFrame(); frame && *frame; frame = (*reader)->readFrame())
            last = std::move(**frame);
        ASSERT_TRUE(last);
        const auto brightness = [&](QPoint root) {
            const QPoint p = root - area.topLeft();
            const uint8_t* pixel = last->row(p.y()) + 4 * p.x();
            return (pixel[0] + pixel[1] + pixel[2]) / 3;
        };
        EXPECT_GT(brightness(window.frame().bottomRight() - QPoint(4, 4)), 200) << "the window is not in the recording";
        int ink = 0;
        const QRect line = window.textLine();
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x)
                ink += brightness({x, y}) < 80 ? 1 : 0;
        EXPECT_GT(ink, 40 * int(words.size())) << "the typed text is not in the recording";
    }

    // How long after the editor window appears its preview shows the first frame (the wallpaper
    // beside the card), with the editor's own log line on its load. A figure for the record, not
    // a pass mark.
    void reportFirstPreviewFrame(QRect editor) {
        QElapsedTimer shown;
        shown.start();
        const QPoint wallpaper = EditorGestures(m_input, editor).previewBackground();
        const bool drawn = test::waitUntil(
            [&] {
                const QColor colour = EditorGestures::pixel(AppSession::grabDisplay(), wallpaper);
                return colour.hsvSaturation() > 80 && colour.value() > 60;
            },
            60s);
        const qint64 elapsed = shown.elapsed();
        QString ready;
        const QString logs = QDir(qEnvironmentVariable("XDG_STATE_HOME")).filePath(QStringLiteral("Quorvex/logs"));
        for (const QString& name : folderEntries(logs, {QStringLiteral("quorvex_*.log")})) {
            QFile log(QDir(logs).filePath(name));
            if (log.open(QIODevice::ReadOnly))
                for (const QByteArray& line : log.readAll().split('\n'))
                    if (line.contains("The editor is ready"))
                        ready = QString::fromUtf8(line.trimmed());
        }
        std::cout << "first preview frame: " << (drawn ? QString::number(elapsed).toStdString() : std::string("none"))
                  << " ms after the editor window appeared; " << ready.toStdString() << std::endl;
    }

    // Pointer work inside the area for about `milliseconds`.
    void workInside(QRect area, int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        for (int step = 0; timer.elapsed() < milliseconds; ++step) {
            m_input.moveTo(area.topLeft() + QPoint(40 + (step * 37) % (area.width() - 80), 40 + (step * 23) % (area.height() - 80)));
            if (step % 5 == 4)
                m_input.click(area.center());
            QTest::qWait(150);
        }
    }
};

TEST_F(EditedPathTest, AnAreaRecordingEditedInTheWindowsExportsAsEditedAndReopens) {
    playTone(firstToneHz);
    const QString projects = FilePathManager::shared().projectsDirectory();
    const QStringList before = folderEntries(projects);
    // 16:9, so the export is 1920 × 1080. Other widths work as well: the decoder pads its rows
    // to whole blocks of the colour conversion.
    const QRect area(300, 200, 640, 360);
    QString project;
    QString exported;
    {
        AppSession app;
        ASSERT_TRUE(app.start());
        startAnAreaRecording(area, QStringLiteral("e2e_area_selection"));
        if (HasFatalFailure())
            return;
        QElapsedTimer recording;
        recording.start();
        Typing typed[2];
        double pausedSeconds = 0;
        // Another application's window on the recorded area, where the user clicks and types.
        std::optional<test::TypingWindow> typing(std::in_place, QRect(area.topLeft() + QPoint(140, 40), QSize(360, 90)));
        ASSERT_TRUE(typing->isOpen());
        QTest::qWait(300);
        AppSession::saveDisplayScreenshot(QStringLiteral("e2e_area_recording"));

        // Recording: work and typing, a pause, work and typing again with the second tone.
        workInside(area, 1500);
        typed[0] = typeInto(*typing, typing->frame().topLeft() + QPoint(40, 60), recording, firstWord);
        workInside(area, 1400);
        m_input.pressKeys({XK_Control_L, XK_Alt_L, XK_p});
        QElapsedTimer paused;
        paused.start();
        QTest::qWait(1500);
        AppSession::saveDisplayScreenshot(QStringLiteral("e2e_area_paused"));
        m_input.pressKeys({XK_Control_L, XK_Alt_L, XK_p});
        pausedSeconds = paused.elapsed() / 1000.0;
        QTest::qWait(300);
        playTone(secondToneHz);
        workInside(area, 1500);
        typed[1] = typeInto(*typing, typing->frame().topLeft() + QPoint(300, 30), recording, secondWord);
        workInside(area, 1900);
        m_input.pressKeys({XK_Control_L, XK_Alt_L, XK_s});
        const double wallSeconds = recording.elapsed() / 1000.0;

        // The editor opens the new project.
        const auto editor = AppSession::waitForWindow(QStringLiteral("\\.qvrx$"), 60s);
        ASSERT_TRUE(editor) << "no editor after stopping";
        reportFirstPreviewFrame(*editor);
        QStringList added = folderEntries(projects);
        for (const QString& earlier : before)
            added.removeAll(earlier);
        ASSERT_EQ(added.size(), 1);
        project = QDir(projects).filePath(added.first());
        const auto recorded = MediaProbe::probe(QDir(project).filePath(RecordedFileName::screenVideo));
        ASSERT_TRUE(recorded && recorded->video);
        EXPECT_EQ(recorded->video->width, area.width());
        EXPECT_EQ(recorded->video->height, area.height());
        // The pause is left out: about 8 s of work in 9.5 s.
        EXPECT_GT(recorded->duration, 5.0);
        EXPECT_LT(recorded->duration, wallSeconds - pausedSeconds / 2) << "the pause was recorded";
        // The other application got what was typed; the recording saw it.
        EXPECT_EQ(typing->text(), QString::fromLatin1(firstWord) + QString::fromLatin1(secondWord));
        EXPECT_EQ(typing->clicks(), QList<QPoint>({typed[0].click, typed[1].click}));
        checkRecordedTyping(project, area, *typing, typed, pausedSeconds, recorded->duration);
        typing.reset();

        EditorGestures gestures(m_input, *editor);
        ASSERT_TRUE(test::waitUntil(
            [&] { return EditorGestures::isPlainSegment(EditorGestures::pixel(AppSession::grabDisplay(), gestures.videoRow(0.5))); },
            20s))
            << "the timeline shows no recording";
        ASSERT_TRUE(AppSession::focusNewestWindow(QStringLiteral("\\.qvrx$")));
        AppSession::saveDisplayScreenshot(QStringLiteral("e2e_area_editor"));

        // The middle third goes, the last third plays twice as fast; each edit refits the
        // timeline to the width.
        ASSERT_EQ(gestures.segmentCount(AppSession::grabDisplay()), 1);
        ASSERT_TRUE(gestures.splitVideoAt(0.3)) << "no split";
        ASSERT_TRUE(gestures.splitVideoAt(0.65)) << "no second split";
        ASSERT_TRUE(gestures.removeSegmentAt(0.47)) << "the middle segment stayed";
        ASSERT_TRUE(gestures.changeSpeedAt(0.85, doubleSpeedEntry)) << "the last segment kept its speed";
        ASSERT_TRUE(gestures.clearZoomRow()) << "the automatic zoom blocks stayed";
        gestures.addZoomBlockAt(0.05);
        ASSERT_TRUE(gestures.dragFocusPointToBottomRight(0.1)) << "the zoom block's focus point did not move";
        // The colour is watched in the preview past the zoom block, where the card is small.
        gestures.seekTo(0.95);
        gestures.moveAway();
        const QColor wallpaper = EditorGestures::pixel(AppSession::grabDisplay(), gestures.previewBackground());
        const QColor defaultColour(defaultSolidColorName);
        const auto previewShows = [&](QColor colour) {
            return test::waitUntil(
                [&] { return isNear(EditorGestures::pixel(AppSession::grabDisplay(), gestures.previewBackground()), colour, 24); });
        };
        gestures.chooseSolidColour(secondSwatch);
        gestures.moveAway();
        ASSERT_TRUE(test::waitUntil(
            [&] {
                const QColor now = EditorGestures::pixel(AppSession::grabDisplay(), gestures.previewBackground());
                return !isNear(now, wallpaper, 24) && !isNear(now, defaultColour, 24);
            }))
            << "the preview kept its background";
        QTest::qWait(300);
        const QColor chosenOnScreen = EditorGestures::pixel(AppSession::grabDisplay(), gestures.previewBackground());
        gestures.undo();
        EXPECT_TRUE(previewShows(defaultColour)) << "the undo did not go back to the first colour the choice set";
        gestures.redo();
        EXPECT_TRUE(previewShows(chosenOnScreen)) << "the redo did not bring the chosen colour back";
        gestures.moveAway();
        const QImage edited = AppSession::grabDisplay();
        AppSession::saveDisplayScreenshot(QStringLiteral("e2e_edited"));
        EXPECT_TRUE(EditorGestures::isPlainSegment(EditorGestures::pixel(edited, gestures.videoRow(0.1))));
        EXPECT_TRUE(EditorGestures::isChangedSpeed(EditorGestures::pixel(edited, gestures.videoRow(0.9))));
        EXPECT_TRUE(EditorGestures::isZoomBlock(EditorGestures::pixel(edited, gestures.zoomRow(0.1))));

        exportFromTheTitleBar(gestures.exportButton(), exported);
        if (HasFatalFailure())
            return;

        // Quit, keeping the project.
        closeEditorByQuitting(QStringLiteral("^Save this recording\\?$"));
        if (HasFatalFailure())
            return;
        // The quit goes on once the question is answered.
        ASSERT_TRUE(app.waitForExit(20s)) << "the application did not quit";
    }

    // The saved edits: two segments with the middle of the recording between them, the second
    // at double speed; the zoom block added by a click; the second solid colour.
    const auto saved = readProjectInfo(project);
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    const SceneConfig& config = saved->sceneConfig;
    ASSERT_EQ(config.timeline.size(), 2);
    const TimelineGroup& first = config.timeline[0];
    const TimelineGroup& second = config.timeline[1];
    EXPECT_FLOAT_EQ(first.speed, 1.0f);
    EXPECT_FLOAT_EQ(second.speed, 2.0f);
    EXPECT_GT(second.originalStartTime - first.originalEndTime, 0.5) << "no segment was cut out";
    EXPECT_NEAR(second.startTime, first.endTime, 1e-6);
    EXPECT_NEAR(second.endTime - second.startTime, (second.originalEndTime - second.originalStartTime) / 2, 1e-3);
    // The automatic blocks were removed; the one left is the block the click made.
    ASSERT_EQ(config.scenes.size(), 1);
    EXPECT_LT(config.scenes[0].startTime, 0.5);
    EXPECT_FLOAT_EQ(config.scenes[0].zoom, 2.0f);
    EXPECT_FALSE(config.scenes[0].isDisabled);
    // Its focus point was dragged past the bottom-right corner: the recording's corner pixel.
    EXPECT_TRUE(config.scenes[0].isManual);
    ASSERT_TRUE(config.scenes[0].scalePoint);
    EXPECT_EQ(*config.scenes[0].scalePoint, QPointF(area.width(), area.height()));
    EXPECT_EQ(config.backgroundType, BackgroundType::Color);
    EXPECT_NE(config.solidColorName, defaultSolidColorName) << "the redo did not restore the chosen colour";

    // The export: H.264 and AAC, as long as the edited timeline, each tone where the edits put it,
    // the chosen colour around the card.
    const auto info = MediaProbe::probe(exported);
    ASSERT_TRUE(info && info->video && info->audio);
    EXPECT_EQ(info->video->codec, "h264");
    EXPECT_EQ(info->audio->codec, "aac");
    const double timelineDuration = second.endTime;
    ASSERT_GT(info->video->frameRate, 0);
    EXPECT_NEAR(info->video->duration, timelineDuration, 3 / info->video->frameRate);
    EXPECT_NEAR(info->duration, timelineDuration, 0.15);

    const auto switchedAt = test::toneChangeTime(QDir(project).filePath(RecordedFileName::systemAudio), firstToneHz, secondToneHz);
    ASSERT_TRUE(switchedAt) << "the recorded system audio has no change of tone";
    const auto audio = AudioFileReader::decode(exported, toneRate, 1);
    ASSERT_TRUE(audio);
    const double window = 0.3;
    const double margin = 0.2;
    int checked[2] = {0, 0};
    int loud = 0;
    QString powers;
    for (double t = 0.1; t + window < timelineDuration - 0.1; t += 0.2) {
        const auto from = sourceTimeAt(config.timeline, t);
        const auto to = sourceTimeAt(config.timeline, t + window);
        const bool oneSegment = (t + window <= first.endTime) || (t >= second.startTime);
        if (!from || !to || !oneSegment || (*from < *switchedAt + margin && *to > *switchedAt - margin))
            continue;
        const auto start = qsizetype(t * toneRate);
        const auto count = qsizetype(window * toneRate);
        if (start + count > qsizetype(audio->samples.size()))
            break;
        const std::vector<float> part(audio->samples.begin() + start, audio->samples.begin() + start + count);
        const bool expectSecond = *from >= *switchedAt;
        const double wanted = tonePower(part, toneRate, expectSecond ? secondToneHz : firstToneHz);
        const double other = tonePower(part, toneRate, expectSecond ? firstToneHz : secondToneHz);
        EXPECT_GT(wanted, 20 * other) << "the wrong tone at " << t << " s of the export (recorded at " << *from << " s)";
        loud += wanted > 0.001 ? 1 : 0;
        powers += QStringLiteral(" %1:%2").arg(t, 0, 'f', 1).arg(wanted, 0, 'g', 2);
        ++checked[expectSecond ? 1 : 0];
    }
    const int windows = checked[0] + checked[1];
    EXPECT_GE(windows, 6) << "tone switched at " << *switchedAt << " s of the recording";
    // A window may catch a short drop-out of the captured sound; the tone holds in the others.
    EXPECT_GE(loud, windows * 3 / 4) << "the tone is missing:" << powers.toStdString();

    // The chosen colour around the card once the zoom block is over; inside the block the zoomed
    // card fills the frame.
    const QColor chosen(config.solidColorName);
    const TimelineZoomGroup& zoom = config.scenes[0];
    const double unzoomed = zoom.endTime + 0.5;
    ASSERT_LT(unzoomed, timelineDuration - 0.1) << "no time after the zoom block to look at the background";
    const auto corners = cornerColours(exported, unzoomed);
    ASSERT_TRUE(corners);
    EXPECT_TRUE(isNear(corners->first, chosen, 16)) << corners->first.name().toStdString() << " for " << chosen.name().toStdString();
    EXPECT_TRUE(isNear(corners->second, chosen, 16)) << corners->second.name().toStdString() << " for " << chosen.name().toStdString();
    const auto zoomed = cornerColours(exported, zoom.startTime + 0.6);
    ASSERT_TRUE(zoomed);
    // The zoom follows the pointer, so the corner nearest it may still show the background.
    EXPECT_FALSE(isNear(zoomed->first, chosen, 48) && isNear(zoomed->second, chosen, 48))
        << "the zoom block does not zoom the export";

    // The focus point at the corner: a second into the block the export shows the recording's
    // bottom-right quarter enlarged twice, its middle the middle of that quarter. The card's
    // size is measured where the zoom is over, from its left edge on the chosen colour.
    {
        auto unzoomedFrame = readFrameAt(exported, unzoomed);
        ASSERT_TRUE(unzoomedFrame);
        const int middleRow = unzoomedFrame->height / 2;
        int cardLeft = 0;
        while (cardLeft < unzoomedFrame->width / 2 && isNear(colourAt(*unzoomedFrame, {cardLeft, middleRow}), chosen, 24))
            ++cardLeft;
        ASSERT_GT(cardLeft, 0) << "no background beside the card";
        const double cardPixel = (unzoomedFrame->width / 2.0 - cardLeft) / (area.width() / 2.0);

        const double held = zoom.startTime + 0.95;
        const auto source = sourceTimeAt(config.timeline, held);
        ASSERT_TRUE(source);
        auto zoomedFrame = readFrameAt(exported, held);
        auto recordedFrame = readFrameAt(QDir(project).filePath(RecordedFileName::screenVideo), *source);
        ASSERT_TRUE(zoomedFrame && recordedFrame);
        const QPointF focus(area.width() * 0.75, area.height() * 0.75);
        const QPointF middle(zoomedFrame->width / 2.0, zoomedFrame->height / 2.0);
        // Points of the quarter, and where the export must show them.
        const auto matches = [&](QPointF recordedFocus) {
            int same = 0;
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) {
                    const QPointF p(area.width() * (0.55 + 0.1 * i), area.height() * (0.55 + 0.1 * j));
                    const QPointF shown = middle + (p - focus) * 2 * cardPixel;
                    const QPointF recorded = p - focus + recordedFocus;
                    same += isNear(colourAt(*zoomedFrame, shown.toPoint()), colourAt(*recordedFrame, recorded.toPoint()), 40);
                }
            return same;
        };
        const int atCorner = matches(focus);
        EXPECT_GE(atCorner, 20) << "of 25 points of the recording's bottom-right quarter, " << atCorner
                                << " show where the zoom on that corner puts them";
        // Where the old fault put the point (the top-left corner), the recording shows otherwise.
        std::cout << "focus point: " << atCorner << " of 25 match the bottom-right quarter, "
                  << matches(QPointF(area.width() * 0.25, area.height() * 0.25)) << " the top-left" << std::endl;
    }

    // A second launch: File ▸ Recent Files ▸ the project shows the same edits.
    AppSession next;
    ASSERT_TRUE(next.start());
    const auto launcher = AppSession::waitForWindow(QStringLiteral("^Quorvex$"));
    ASSERT_TRUE(launcher);
    QTest::qWait(500);
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_launcher_again"));
    openFirstRecentProject(*launcher, QStringLiteral("e2e_recent_files"));
    const auto reopened = AppSession::waitForWindow(QStringLiteral("\\.qvrx$"), 30s);
    ASSERT_TRUE(reopened) << "the project did not open from the recent files";
    EditorGestures shown(m_input, *reopened);
    const auto showsEdits = [&] {
        const QImage display = AppSession::grabDisplay();
        return EditorGestures::isPlainSegment(EditorGestures::pixel(display, shown.videoRow(0.1))) &&
               EditorGestures::isChangedSpeed(EditorGestures::pixel(display, shown.videoRow(0.9))) &&
               EditorGestures::isZoomBlock(EditorGestures::pixel(display, shown.zoomRow(0.1)));
    };
    EXPECT_TRUE(test::waitUntil(showsEdits, 20s)) << "the reopened timeline lacks the edits";
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_reopened"));
    // Quit from the keyboard: an editor always asks on closing; saving the unchanged project
    // keeps it as it was.
    closeEditorByQuitting(QStringLiteral("^Save your changes\\?$"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(next.waitForExit(20s)) << "the application did not quit";
    const auto again = readProjectInfo(project);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sceneConfig.timeline, config.timeline);
    EXPECT_EQ(again->sceneConfig.scenes, config.scenes);
    EXPECT_EQ(again->sceneConfig.solidColorName, config.solidColorName);
}

} // namespace
} // namespace qv
