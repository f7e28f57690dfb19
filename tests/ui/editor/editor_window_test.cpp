#include "editing/edit_history_manager.h"
#include "base/notification_center.h"
#include "editing/timeline_view_model.h"
#include "export/preview_audio_mix_player.h"
#include "export/preview_frame_renderer.h"
#include "export/renderer.h"
#include "library/background_manager.h"
#include "library/watermark_manager.h"
#include "project/app_language.h"
#include "project/file_path_manager.h"
#include "project/localized_text.h"
#include "project/project_deletion.h"
#include "project/project_assets.h"
#include "platform/media/video_frame_reader.h"
#include "project/project_info.h"
#include "project/project_manager.h"
#include "project/video_config.h"
#include "project/log_capture.h"
#include "render/offscreen_renderer.h"
#include "shell/menu_manager.h"
#include "shell/recent_files_manager.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_overlays.h"
#include "ui/editor/scene_load_error.h"
#include "ui/editor/editor_title_bar.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/export_button.h"
#include "ui/editor/export_options_sheet.h"
#include "ui/editor/preview_widget.h"
#include "ui/editor/project_name_editor.h"
#include "ui/library/custom_background_selector.h"
#include "ui/library/custom_watermarks_panel.h"
#include "ui/library/scene_library_adapters.h"
#include "ui/sidebar/audio_panel.h"
#include "ui/sidebar/edit_sidebar.h"
#include "ui/sidebar/sidebar_switch_row.h"
#include "ui/common/own_keys.h"
#include "ui/timeline/playback_controls.h"

#include "export/export_fixture.h"
#include "support/screenshots.h"
#include "ui/editor/output_capture.h"
#include "support/test_support.h"
#include "support/x11_stacking.h"
#include "support/xtest_input.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <complex>
#include <numbers>
#include <optional>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// Whether the alert's Copy Path button puts the path itself on the clipboard.
bool copiesPath(const QMessageBox& alert, const QString& path) {
    for (QAbstractButton* button : alert.buttons()) {
        if (button->text() != localizedText("copy_path"))
            continue;
        QGuiApplication::clipboard()->clear();
        button->click();
        return QGuiApplication::clipboard()->text() == QDir::toNativeSeparators(path);
    }
    return false;
}

// Receives the file manager fallback's folder openings.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Where the played sound starts in a capture of the output; none while it is silent.
std::optional<qsizetype> soundOnset(const std::vector<float>& samples) {
    const auto onset = std::find_if(samples.begin(), samples.end(), [](float v) { return std::abs(v) > 0.02f; });
    if (onset == samples.end())
        return std::nullopt;
    return onset - samples.begin();
}

// The samples of the played sound that the tone levels are measured in: half a second, from
// 0.2 s after it starts.
constexpr qsizetype measuredFrom = 48000 / 5;
constexpr qsizetype measuredCount = 48000 / 2;

bool holdsTheMeasuredSound(const std::vector<float>& samples) {
    const std::optional<qsizetype> onset = soundOnset(samples);
    return onset && *onset + measuredFrom + measuredCount <= qsizetype(samples.size());
}

// The amplitude of a sine of `frequency` in the measured half second, as heard: the median of
// its amplitudes in 50 ms blocks, which hold whole periods of both tones. A busy machine can
// let the stream run dry for a moment or skip it ahead to the picture; the block of that gap or
// jump of phase is one of ten, where a single sum over the half second would lose a share of
// the tone to it.
double toneAmplitude(const std::vector<float>& samples, double frequency) {
    if (!holdsTheMeasuredSound(samples))
        return -1;
    const qsizetype start = *soundOnset(samples) + measuredFrom;
    constexpr qsizetype block = 48000 / 20;
    std::vector<double> amplitudes;
    for (qsizetype from = start; from + block <= start + measuredCount; from += block) {
        std::complex<double> sum;
        for (qsizetype i = 0; i < block; ++i)
            sum += double(samples[size_t(from + i)]) * std::polar(1.0, -2 * std::numbers::pi * frequency * double(i) / 48000);
        amplitudes.push_back(2 * std::abs(sum) / double(block));
    }
    std::nth_element(amplitudes.begin(), amplitudes.begin() + qsizetype(amplitudes.size() / 2), amplitudes.end());
    return amplitudes[amplitudes.size() / 2];
}

// The key presses the application reads, by X11 key code: which Qt key each gave.
class KeyPresses : public QObject {
public:
    KeyPresses() { qApp->installEventFilter(this); }
    void clear() { m_keys.clear(); }
    std::optional<int> keyAt(unsigned code) const {
        const auto found = m_keys.constFind(code);
        return found == m_keys.cend() ? std::nullopt : std::optional<int>(*found);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            m_keys.insert(key->nativeScanCode(), key->key());
        }
        return false;
    }

private:
    QHash<unsigned, int> m_keys;
};

// The test display's keyboard layout, switched with setxkbmap as a user does; the layout it
// found is set again when it goes.
class KeyboardLayout {
public:
    explicit KeyboardLayout(test::XTestInput& keyboard) : m_keyboard(keyboard) {
        QProcess query;
        query.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
        query.waitForFinished();
        for (const QString& line : QString::fromLatin1(query.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("layout:")))
                m_original = line.mid(7).trimmed();
        m_originalProbe = keyAt(probe);
    }
    ~KeyboardLayout() {
        if (!m_original.isEmpty())
            use(m_original, probe, m_originalProbe.value_or(0));
    }
    bool isKnown() const { return !m_original.isEmpty() && m_originalProbe.has_value(); }

    // Switches to `layout` and waits until the application reads keys with it: the key at X11
    // key code `probeCode` gives `expected` (a key the editor leaves alone).
    bool use(const QString& layout, unsigned probeCode, int expected) {
        if (QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout}) != 0)
            return false;
        return waitUntil([&] { return keyAt(probeCode) == expected; }, 10s);
    }

    // Presses the keys (modifiers first) and waits until the application has read the last one.
    bool press(std::initializer_list<unsigned> codes) {
        m_presses.clear();
        m_keyboard.pressKeyCodes(codes);
        return waitUntil([&] { return m_presses.keyAt(*std::prev(codes.end())).has_value(); });
    }
    // The key code that carries `keysym` on the present layout.
    unsigned code(unsigned long keysym) const { return m_keyboard.keyCode(keysym); }

    // The key at Z's place on a US keyboard: Y on a German one, W on a French one.
    static constexpr unsigned probe = 52;

private:
    std::optional<int> keyAt(unsigned code) {
        return press({code}) ? m_presses.keyAt(code) : std::nullopt;
    }

    test::XTestInput& m_keyboard;
    KeyPresses m_presses;
    QString m_original;
    std::optional<int> m_originalProbe;
};

class EditorWindowTest : public ::testing::Test {
protected:
    // The windows show their texts, not their keys.
    static void SetUpTestSuite() { LanguageManager::shared().setSelectedLanguage(AppLanguage::English); }

    void TearDown() override {
        for (const QPointer<EditorWindow>& window : m_windows)
            if (window) {
                window->markForceClosed();
                window->close();
            }
        QApplication::processEvents();
    }

    // A fixture project; each gets its own recording date, so its own window identifier.
    static QString makeProject(const QString& parent, test::ExportFixtureOptions options = {}) {
        static int count = 0;
        const QString directory = test::makeExportFixtureProject(parent, options);
        auto info = readProjectInfo(directory);
        EXPECT_TRUE(info);
        info->recordingDate = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0), Qt::UTC).addSecs(++count);
        EXPECT_TRUE(writeProjectInfo(directory, *info));
        return directory;
    }

    // The key of the cause a locked folder gives: immutable (root) or without write permission.
    static const char* lockCause(const test::LockedFolder& locked) {
        return locked.error() == EPERM ? "failure_cause_not_permitted" : "failure_cause_permission_denied";
    }

    static QString workDirectory() {
        static int count = 0;
        const QString path = QDir(test::testHome()).filePath(QStringLiteral("work-%1").arg(++count));
        QDir().mkpath(path);
        return path;
    }

    // A picture of one colour added to the user's watermark library and to the background
    // library, in `folder`; the ids of the two entries.
    struct LibraryImages {
        QString watermark;
        QString background;
    };
    static std::optional<LibraryImages> addLibraryImages(const QString& folder, const QColor& color) {
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(color);
        const QString mark = QDir(folder).filePath(QStringLiteral("mark.png"));
        const QString backdrop = QDir(folder).filePath(QStringLiteral("backdrop.png"));
        if (!picture.save(mark) || !picture.save(backdrop))
            return std::nullopt;
        std::optional<QString> watermark, background;
        WatermarkManager::shared().uploadWatermark(mark, [&](const Expected<CustomWatermark>& added) {
            if (added)
                watermark = added->id;
        });
        BackgroundManager::shared().addBackground(backdrop, std::nullopt, [&](const Expected<CustomBackground>& added) {
            if (added)
                background = added->id;
        });
        if (!waitUntil([&] { return watermark && background; }))
            return std::nullopt;
        return LibraryImages{*watermark, *background};
    }

    EditorWindow* open(const QString& directory, const std::optional<QString>& originalFile) {
        auto* window = new EditorWindow(directory, originalFile, QString());
        m_windows.append(window);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(waitUntil([&] { return window->loadState() == EditorWindow::LoadState::loaded; }, 60s));
        return window;
    }

    static PreviewWidget& preview(EditorWindow& window) {
        return *window.editorLayout()->previewColumn().preview();
    }

    // Moves the playhead and returns the frame number the preview then shows.
    static int shownFrameAt(EditorWindow& window, double time) {
        PreviewWidget& view = preview(window);
        QSignalSpy drawn(&view, &PreviewWidget::currentFramesDrawn);
        window.timelineViewModel().setCurrentTime(time);
        EXPECT_TRUE(waitUntil([&] {
            for (const auto& arguments : drawn)
                if (arguments.at(0).toDouble() == time)
                    return true;
            return false;
        }, 20s)) << "no frame drawn for " << time;
        return shownFrame(view);
    }

    // What the preview shows now, read from the screen.
    static QImage screenImage(PreviewWidget& view) {
        QApplication::processEvents();
        const QPoint origin = view.mapToGlobal(QPoint());
        return view.screen()
            ->grabWindow(0, origin.x(), origin.y(), view.width(), view.height())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }

    // The frame number the preview shows now.
    static int shownFrame(PreviewWidget& view) {
        const QImage image = screenImage(view);
        VideoFrame frame;
        frame.width = image.width();
        frame.height = image.height();
        frame.stride = int(image.bytesPerLine());
        frame.pixels.assign(image.constBits(), image.constBits() + image.sizeInBytes());
        return test::readFrameCounter(frame);
    }

    static void clickButton(QMessageBox* box, const QString& objectName) {
        ASSERT_NE(box, nullptr);
        auto* button = box->findChild<QPushButton*>(objectName);
        ASSERT_NE(button, nullptr) << objectName.toStdString();
        button->click();
    }

    QList<QPointer<EditorWindow>> m_windows;
};

TEST_F(EditorWindowTest, OpensBehindTheLoadingOverlayAndPreviewsTheMappedFrame) {
    const QString project = makeProject(workDirectory());
    auto* window = new EditorWindow(project, project, QString());
    m_windows.append(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->findChild<LoadingOverlay*>()->isVisible());
    EXPECT_EQ(window->editorLayout(), nullptr);
    test::saveScreenshot(*window, QStringLiteral("editor_loading"));
    ASSERT_TRUE(waitUntil([&] { return window->loadState() == EditorWindow::LoadState::loaded; }, 60s));
    EXPECT_FALSE(window->findChild<LoadingOverlay*>()->isVisible());

    // The recording's frames, 30 per second; at the time of a frame's stamp that frame shows.
    for (double time : {0.5, 2.0, 4.3, 1.0 / 3})
        EXPECT_EQ(shownFrameAt(*window, time), int(std::floor(time * 30 + 1e-6))) << time;

    // Skipping the first two seconds: the timeline's 0.5 s shows the recording's 2.5 s.
    TimelineViewModel& model = window->timelineViewModel();
    model.cutTimeline(2.0);
    ASSERT_EQ(window->scene()->timeline().size(), 2);
    model.toggleTimelineSkip(window->scene()->timeline().first().id);
    EXPECT_EQ(shownFrameAt(*window, 0.5), 75);
    // The card with its corners and shadow on the wallpaper, on screen as the export draws it:
    // the export's renderer, given the same scene and recording frame, makes the same pixels.
    const auto scene = window->scene();
    scene->setScale(0.8);
    scene->setCornerRadius(24);
    PreviewWidget& view = preview(*window);
    // Any paint of the old frame (an expose, a frame still on its way) comes before the one of
    // the changed scene: wait for that one.
    ASSERT_FALSE(view.isShowingCurrentFrames()) << "the change asks for a new frame";
    ASSERT_TRUE(waitUntil([&] { return view.isShowingCurrentFrames(); }, 20s));
    const QImage shown = screenImage(view);
    test::saveScreenshot(*window, QStringLiteral("editor_window"));

    auto reader = VideoFrameReader::open(scene->videoConfig()->filePaths.videoPath(), VideoPixelFormat::rgba);
    ASSERT_TRUE(reader);
    ASSERT_TRUE((*reader)->seek(view.sourceTime()));
    auto frame = (*reader)->readFrame();
    ASSERT_TRUE(frame && *frame);
    const VideoFrame& picture = **frame;
    const PixelView pixels{picture.pixels.data(), picture.stride, QSize(picture.width, picture.height), 1,
                           PixelView::Order::rgba};
    auto exporter = OffscreenRenderer::create(QSizeF(shown.size()), 1);
    ASSERT_TRUE(exporter);
    scene->update(view.currentTime());
    const QImage exported =
        (*exporter)
            ->renderImage(scene->nodeTree(), FrameInputs{pixels, {}}, QVector4D(0, 0, 0, 0)) // the export's clear
            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(exported.size(), shown.size());
    int largest = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = exported.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(largest, 2);
}

// A project's video parameters are read once per run: the editor keeps them in the project
// manager's cache and an editor opened again uses that very object.
TEST_F(EditorWindowTest, OpeningAgainUsesTheCachedVideoParameters) {
    const QString project = makeProject(workDirectory());
    ProjectManager& projects = ProjectManager::shared();
    projects.removeVideoConfig(project);
    EditorWindow* first = open(project, project);
    const VideoConfigPtr config = first->scene()->videoConfig();
    ASSERT_TRUE(projects.hasCachedVideoConfig(project));
    EXPECT_EQ(projects.videoConfig(project), config);
    EXPECT_EQ(config->inputWidth, 320);
    first->markForceClosed();
    first->close();
    QApplication::processEvents();

    EditorWindow* again = open(project, project);
    EXPECT_EQ(again->scene()->videoConfig(), config);
    EXPECT_NEAR(again->timelineViewModel().duration(), 6.0, 0.05);
}

// A recording that cannot be read opens an editor that says so, naming the file, and shows
// what it can: the project's length when the file was cut short. The log tells what happened.
TEST_F(EditorWindowTest, AnUnreadableRecordingIsNamedToTheUser) {
    struct Case {
        const char* name;
        std::function<void(const QString& video)> damage;
        QString reason;
        std::optional<double> duration;
    };
    const Case cases[] = {
        {"random bytes",
         [](const QString& video) {
             QFile file(video);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             QByteArray noise(200 * 1024, Qt::Uninitialized);
             for (qsizetype i = 0; i < noise.size(); ++i)
                 noise[i] = char((quint32(i) * 2654435761u) >> 13);
             file.write(noise);
         },
         QStringLiteral("The file cannot be read."), std::nullopt},
        {"cut short",
         [](const QString& video) {
             QFile file(video);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.resize(file.size() / 3));
         },
         QStringLiteral("The file ends early: the rest of the recording shows its last readable picture."), 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString project = makeProject(workDirectory());
        const QString video = QDir(project).filePath(RecordedFileName::screenVideo);
        c.damage(video);
        const QByteArray damaged = [&] {
            QFile file(video);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        test::LogCapture log;
        EditorWindow* window = open(project, project);
        ASSERT_TRUE(waitUntil([&] { return window->mediaProblemAlert() && window->mediaProblemAlert()->isVisible(); }));
        QMessageBox& alert = *window->mediaProblemAlert();
        EXPECT_EQ(alert.text(), QStringLiteral("recorded_output.mp4: ") + c.reason);
        EXPECT_EQ(alert.windowTitle(), QStringLiteral("Part of the recording cannot be read"));
        test::saveScreenshot(alert, QStringLiteral("editor_media_problem_") + QString::fromLatin1(c.name).replace(' ', '_'));
        if (c.duration) {
            EXPECT_NEAR(window->timelineViewModel().duration(), *c.duration, 0.05);
        }
        EXPECT_TRUE(log.lines().filter(QStringLiteral("Main video file does not exist")).isEmpty());
        EXPECT_FALSE(log.lines().filter(video).isEmpty()) << log.lines().join('\n').toStdString();
        // Nothing of the damaged file is lost.
        QFile file(video);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), damaged);
        alert.close();
    }
}

// In Chinese the damaged-recording alert and its details are Chinese, but for the file names and
// the decoder's own words: where a cut-short recording's pictures stop is told in the language.
TEST_F(EditorWindowTest, TheDamagedRecordingAlertSpeaksTheInterfacesLanguage) {
    const auto restore = qScopeGuard([] {
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
        QApplication::processEvents();
    });
    for (const AppLanguage language : {AppLanguage::Chinese, AppLanguage::TraditionalChinese}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        const QDir project(makeProject(workDirectory()));
        const QString video = project.filePath(RecordedFileName::screenVideo);
        {
            QFile file(video);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(file.size() / 3));
        }
        {
            QFile file(project.filePath(RecordedFileName::microphoneAudio));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, '\x5a'));
        }
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        EditorWindow* window = open(project.path(), project.path());
        ASSERT_TRUE(waitUntil([&] { return window->mediaProblemAlert() && window->mediaProblemAlert()->isVisible(); }));
        QMessageBox& alert = *window->mediaProblemAlert();
        const QString shown = alert.windowTitle() + '\n' + alert.text() + '\n' + alert.detailedText();
        const QString cutShort = localizedText("media_detail_cut_short").section(QStringLiteral("%1"), 0, 0);
        EXPECT_TRUE(alert.detailedText().contains(video + QStringLiteral(": ") + cutShort)) << shown.toStdString();
        // FFmpeg's words for the unreadable sound file are the system's own, and stay as they are.
        const QStringList paths{project.path(), RecordedFileName::screenVideo, RecordedFileName::microphoneAudio,
                                QStringLiteral("Invalid data found when processing input")};
        EXPECT_TRUE(test::latinWords(shown, paths).isEmpty()) << shown.toStdString();
        alert.close();
    }
}

// A file of the recording that is missing or cannot be read is named in the same one alert, with
// what the project goes without, under a title that says whether files are missing; the audio
// page says what became of a recorded sound track rather than that no audio was recorded.
TEST_F(EditorWindowTest, DamagedRecordedFilesAreNamedWithWhatTheProjectGoesWithout) {
    const QString lostSystem = QStringLiteral(
        "recorded_output_system.m4a: The file is missing. The system sound is left out of the preview and the export.");
    const QString unreadable = QStringLiteral("Part of the recording cannot be read");
    struct Case {
        const char* name;
        QStringList removed;
        QStringList garbled;
        QString title; // missing files are told as missing
        QString alert;
        bool microphoneRow;
        bool systemRow;
        QString lostAudio;
    };
    const Case cases[] = {
        {"system sound missing", {RecordedFileName::systemAudio}, {}, QStringLiteral("Part of the recording is missing"),
         lostSystem, true, false, QStringLiteral("System audio was recorded, but its file is missing.")},
        {"both sound files lost",
         {RecordedFileName::systemAudio},
         {RecordedFileName::microphoneAudio},
         QStringLiteral("Part of the recording is missing or cannot be read"),
         QStringLiteral("recorded_output_mic.m4a: The file cannot be read. The microphone sound is left out of the "
                        "preview and the export.\n") +
             lostSystem,
         false, false,
         QStringLiteral("The microphone was recorded, but its file cannot be read.\n"
                        "System audio was recorded, but its file is missing.")},
        {"pointer file unreadable", {}, {RecordedFileName::mouseData}, unreadable,
         QStringLiteral("recorded_output_mouse.json: The file cannot be read. The video shows no cursor and has no "
                        "automatic zoom."),
         true, true, {}},
        {"cursor shapes unreadable", {}, {ProjectAssetName::cursorsFile}, unreadable,
         QStringLiteral("cursors.json: The file cannot be read. The video shows no cursor."), true, true, {}},
        {"screen video missing", {RecordedFileName::screenVideo}, {}, QStringLiteral("The screen recording is missing"),
         QStringLiteral("recorded_output.mp4: The file is missing."), true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir project(makeProject(workDirectory()));
        for (const QString& name : c.removed)
            ASSERT_TRUE(QFile::remove(project.filePath(name)));
        for (const QString& name : c.garbled) {
            QFile file(project.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, '\x5a'));
        }
        EditorWindow* window = open(project.path(), project.path());
        ASSERT_TRUE(waitUntil([&] { return window->mediaProblemAlert() && window->mediaProblemAlert()->isVisible(); }));
        QMessageBox& alert = *window->mediaProblemAlert();
        EXPECT_EQ(alert.windowTitle(), c.title);
        EXPECT_EQ(alert.text(), c.alert);

        auto* sidebar = window->findChild<EditSidebar*>();
        ASSERT_TRUE(sidebar);
        sidebar->selectTab(SidebarTab::Audio);
        auto* panel = qobject_cast<AudioPanel*>(sidebar->page());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->microphoneRow()->isVisibleTo(panel), c.microphoneRow);
        EXPECT_EQ(panel->systemAudioRow()->isVisibleTo(panel), c.systemRow);
        EXPECT_EQ(panel->lostAudioNote()->isVisibleTo(panel), !c.lostAudio.isEmpty());
        if (!c.lostAudio.isEmpty()) {
            EXPECT_EQ(panel->lostAudioNote()->text(), c.lostAudio);
        }
        EXPECT_FALSE(panel->noAudioNote()->isVisibleTo(panel)) << "sound was recorded";
        alert.close();
    }
}

// "The recording stopped" told before the editor has read its recording stands alone: the
// editor's own alert on the unreadable part waits for it to close, then comes as the one modal
// window, in front, taking its clicks.
TEST_F(EditorWindowTest, TheEditorsAlertWaitsForAnAlertShownBeforeIt) {
    const QString project = makeProject(workDirectory());
    {
        QFile file(QDir(project).filePath(RecordedFileName::screenVideo));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 3));
    }
    // As the end of a failed recording is told: floating, modal, in front.
    QPointer<QMessageBox> stopped = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvex"),
                                                    QStringLiteral("The recording stopped"));
    stopped->setAttribute(Qt::WA_DeleteOnClose);
    stopped->setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* window = new EditorWindow(project, std::nullopt, QString());
    m_windows.append(window);
    window->show();
    WindowManager::shared().showInFront(stopped);
    ASSERT_TRUE(waitUntil([&] { return window->loadState() == EditorWindow::LoadState::loaded && window->mediaProblemAlert(); }, 60s));
    QTest::qWait(300);
    EXPECT_TRUE(stopped->isVisible());
    EXPECT_FALSE(window->mediaProblemAlert()->isVisible()) << "two alerts at once";
    EXPECT_EQ(QApplication::activeModalWidget(), stopped.data());
    stopped->close();
    ASSERT_TRUE(waitUntil([&] { return window->mediaProblemAlert() && window->mediaProblemAlert()->isVisible(); }));
    EXPECT_EQ(QApplication::activeModalWidget(), window->mediaProblemAlert());
    window->mediaProblemAlert()->close();
}

// Removing the segment under the playhead, or speeding it up, leaves a shorter timeline: the
// playhead moves to its new end and the preview shows the frame there, the recording's last.
TEST_F(EditorWindowTest, APlayheadPastTheNewEndMovesToItWithThePreview) {
    EditorWindow* window = open(makeProject(workDirectory()), std::nullopt);
    TimelineViewModel& model = window->timelineViewModel();
    model.cutTimeline(3.0);
    ASSERT_EQ(window->scene()->timeline().size(), 2);
    EXPECT_EQ(shownFrameAt(*window, 5.0), 150);
    PreviewWidget& view = preview(*window);
    QSignalSpy drawn(&view, &PreviewWidget::currentFramesDrawn);
    // The first three seconds removed: the timeline's [0, 3] shows the recording's [3, 6].
    model.toggleTimelineSkip(window->scene()->timeline().first().id);
    EXPECT_NEAR(model.duration(), 3.0, 1e-9);
    EXPECT_NEAR(model.currentTime(), 3.0, 1e-9);
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& arguments : drawn)
            if (arguments.at(0).toDouble() == model.currentTime())
                return true;
        return false;
    }, 20s)) << "no frame drawn at the new end";
    EXPECT_EQ(shownFrame(view), 179);
}

// Show Original File, where nothing on the desktop can show the file, says so with its path, as
// the export's reveal does.
TEST_F(EditorWindowTest, ShowOriginalFileSaysSoWhereNothingCanShowIt) {
    test::FakePrograms nothing; // no file manager, no opener
    const QString project = makeProject(workDirectory());
    EditorWindow* window = open(project, project);
    auto* source = window->findChild<QPushButton*>(QStringLiteral("sourceFileButton"));
    ASSERT_NE(source, nullptr);
    source->click();
    QPointer<QMessageBox> note;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("notOpenedAlert") && widget->isVisible())
                note = qobject_cast<QMessageBox*>(widget);
        return note != nullptr;
    }, 20s)) << "no word that the file could not be shown";
    EXPECT_EQ(note->text(), localizedText("location_not_opened_title"));
    EXPECT_TRUE(copiesPath(*note, project));
    note->close();
}

TEST_F(EditorWindowTest, TextsFollowTheInAppLanguageLive) {
    const QString project = makeProject(workDirectory());
    EditorWindow* window = open(project, project);
    auto* source = window->findChild<QPushButton*>(QStringLiteral("sourceFileButton"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->text(), localizedText("view_original_file"));
    EXPECT_NE(source->text(), QStringLiteral("view_original_file"));
    // The pictures show the preview's frame, not the dark area before the renderer is made.
    PreviewWidget& view = preview(*window);
    ASSERT_TRUE(waitUntil([&] { return view.isRendererReady() && view.isShowingCurrentFrames(); }, 60s));
    test::saveScreenshot(*window, QStringLiteral("editor_window_en"));

    LanguageManager::shared().setSelectedLanguage(AppLanguage::Chinese);
    QApplication::processEvents();
    const QString chinese = localizedText("view_original_file");
    EXPECT_EQ(source->text(), chinese);
    EXPECT_NE(chinese, QStringLiteral("view_original_file"));
    test::saveScreenshot(*window, QStringLiteral("editor_window_zh_hans"));
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    QApplication::processEvents();
    EXPECT_NE(source->text(), chinese);
}

TEST_F(EditorWindowTest, PlaybackSoundsWithTheSegmentsVolumesAndMutes) {
    const QString project = makeProject(workDirectory());
    EditorWindow* window = open(project, project);
    TimelineViewModel& model = window->timelineViewModel();
    const auto scene = window->scene();
    ASSERT_NE(scene->mixedAudioPlayer(), nullptr);

    // Plays from the start until the output has played the measured sound.
    const auto playFromStart = [&] {
        test::OutputCapture capture;
        model.seekToStart();
        model.play();
        EXPECT_TRUE(waitUntil([&] { return holdsTheMeasuredSound(capture.samples()); }, 20s)) << "the sound did not play";
        model.pause();
        return capture.samples();
    };
    // Playback moves the playhead on the preview clock's ticks, and the preview follows it.
    PreviewWidget& view = preview(*window);
    model.seekToStart();
    model.play();
    EXPECT_TRUE(waitUntil([&] {
        NotificationCenter::defaultCenter().post(NotificationName::timeUpdate);
        return model.currentTime() > 0.2;
    }, 20s));
    EXPECT_TRUE(waitUntil([&] { return view.currentTime() == model.currentTime() && view.isShowingCurrentFrames(); }, 30s));
    model.pause();

    // The first second of the fixture: the microphone's 440 Hz at 0.10, the system's 1000 Hz at 0.3.
    const std::vector<float> recorded = playFromStart();
    EXPECT_NEAR(toneAmplitude(recorded, 440), test::microphoneLevels[0], 0.03);
    EXPECT_NEAR(toneAmplitude(recorded, 1000), test::systemAudioLevel, 0.06);

    // The segment's own volume, and a muted microphone.
    model.changeTimelineSystemVolume(scene->timeline().first().id, 0.5f);
    scene->setIsMicrophoneMuted(true);
    const std::vector<float> changed = playFromStart();
    EXPECT_NEAR(toneAmplitude(changed, 440), 0, 0.01);
    EXPECT_NEAR(toneAmplitude(changed, 1000), test::systemAudioLevel * 0.5, 0.03);
}

// A sound server that starts playing late (a sink waking from suspension) does not leave the
// sound behind the picture for the rest of the play: it skips what the picture has shown.
TEST_F(EditorWindowTest, SoundThatStartsLateCatchesUpWithThePicture) {
    const QString project = makeProject(workDirectory());
    EditorWindow* window = open(project, project);
    TimelineViewModel& model = window->timelineViewModel();
    auto* sound = dynamic_cast<PreviewAudioMixPlayer*>(window->scene()->mixedAudioPlayer());
    ASSERT_NE(sound, nullptr);
    const auto suspendSink = [](bool suspended) {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("suspend-sink"), QStringLiteral("@DEFAULT_SINK@"),
                                              suspended ? QStringLiteral("1") : QStringLiteral("0")});
        return pactl.waitForFinished(10000) && pactl.exitCode() == 0;
    };
    model.seekToStart();
    ASSERT_TRUE(suspendSink(true));
    model.play();
    QTest::qWait(600);
    ASSERT_TRUE(suspendSink(false));
    // Ahead by what the stream holds queued (60 ms), never behind by the 0.6 s it waited: a
    // sound that trails keeps trailing, however long the test waits.
    double ahead = 0;
    EXPECT_TRUE(waitUntil([&] {
        NotificationCenter::defaultCenter().post(NotificationName::timeUpdate);
        ahead = sound->position() - model.currentTime();
        return model.currentTime() > 0.6 && ahead > -0.05;
    }, 10s)) << "the sound trails the picture by " << -ahead << " s";
    model.pause();
    EXPECT_LT(ahead, 0.25);
}

// The first frame the preview draws is the one it keeps showing: at its laid-out size, with the
// recording's first picture, never a frame drawn before the picture was decoded or the preview
// was placed.
TEST_F(EditorWindowTest, FirstPreviewFrameHoldsTheDecodedPictureAtTheShownSize) {
    const QString project = makeProject(workDirectory());
    auto* window = new EditorWindow(project, project, QString());
    m_windows.append(window);
    auto* renderer = window->findChild<PreviewFrameRenderer*>();
    ASSERT_NE(renderer, nullptr);
    QSignalSpy rendered(renderer, &PreviewFrameRenderer::frameRendered);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->loadState() == EditorWindow::LoadState::loaded; }, 60s));
    PreviewWidget& view = preview(*window);
    ASSERT_TRUE(waitUntil([&] { return view.isRendererReady() && view.isShowingCurrentFrames(); }, 60s));
    ASSERT_FALSE(rendered.isEmpty());
    const QImage first = rendered.first().at(1).value<QImage>();
    test::saveScreenshot(first, QStringLiteral("editor_preview_first_frame"));
    const qreal ratio = view.devicePixelRatioF();
    EXPECT_EQ(first.size(), QSize(qRound(view.width() * ratio), qRound(view.height() * ratio)));
    const QImage pixels = first.convertToFormat(QImage::Format_ARGB32);
    VideoFrame frame;
    frame.width = pixels.width();
    frame.height = pixels.height();
    frame.stride = int(pixels.bytesPerLine());
    frame.pixels.assign(pixels.constBits(), pixels.constBits() + pixels.sizeInBytes());
    EXPECT_EQ(test::readFrameCounter(frame), 0);
}

TEST_F(EditorWindowTest, IdlePreviewDoesNotRedraw) {
    const QString project = makeProject(workDirectory());
    EditorWindow* window = open(project, project);
    PreviewWidget& view = preview(*window);
    // Once the renderer is made and the first frame drawn: the scheduled refreshes of the
    // first second (later on a busy machine), then nothing.
    ASSERT_TRUE(waitUntil([&] { return view.isRendererReady() && view.isShowingCurrentFrames(); }, 60s));
    QElapsedTimer unchanged;
    unchanged.start();
    quint64 painted = view.paintCount();
    ASSERT_TRUE(waitUntil([&] {
        if (view.paintCount() != painted) {
            painted = view.paintCount();
            unchanged.restart();
        }
        return unchanged.elapsed() >= 1000;
    }, 30s)) << "the idle preview keeps redrawing";
    const quint64 before = view.paintCount();
    QTest::qWait(1000);
    EXPECT_EQ(view.paintCount(), before);
}

TEST_F(EditorWindowTest, KeysEditTheSelectionAndLeaveTextFieldsAlone) {
    const QString project = makeProject(workDirectory());
    EditorWindow* window = open(project, project);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    TimelineViewModel& model = window->timelineViewModel();
    const auto scene = window->scene();

    // Pressed on the keyboard (XTest, by key code): C cuts the segment under the playhead;
    // Ctrl+Z and Ctrl+Shift+Z undo and redo it; Z alone does nothing.
    constexpr unsigned cKey = 54, zKey = 52, controlKey = 37, shiftKey = 50;
    test::XTestInput keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    model.setSelectedVideoGroupId(scene->timeline().first().id);
    model.setCurrentTime(3.0);
    keyboard.pressKeyCodes({cKey});
    EXPECT_TRUE(waitUntil([&] { return scene->timeline().size() == 2; }));
    keyboard.pressKeyCodes({controlKey, zKey});
    EXPECT_TRUE(waitUntil([&] { return scene->timeline().size() == 1; }));
    keyboard.pressKeyCodes({controlKey, shiftKey, zKey});
    EXPECT_TRUE(waitUntil([&] { return scene->timeline().size() == 2; }));
    keyboard.pressKeyCodes({zKey});
    QTest::qWait(100);
    EXPECT_EQ(window->editHistory().undoStack().size(), 1);

    // A digit sets the selected zoom block's level, D disables it, Backspace removes it.
    const QString zoomId = scene->addScene(1.0, 1.5f, 2.0);
    model.setSelectedZoomGroupId(zoomId);
    QTest::keyClick(window, Qt::Key_9);
    EXPECT_FLOAT_EQ(scene->scenes().first().zoom, 2.6f);
    QTest::keyClick(window, Qt::Key_0);
    EXPECT_FLOAT_EQ(scene->scenes().first().zoom, 3.0f);
    QTest::keyClick(window, Qt::Key_D);
    EXPECT_TRUE(scene->scenes().first().isDisabled);
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_TRUE(scene->scenes().isEmpty());
    EXPECT_TRUE(model.selectedZoomGroupId().isEmpty());

    // While a text field has the focus, the keys are the field's.
    const qsizetype steps = window->editHistory().undoStack().size();
    auto* field = new QLineEdit(window->editorLayout());
    field->show();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    model.setSelectedVideoGroupId(scene->timeline().first().id);
    QTest::keyClick(field, Qt::Key_C);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QString());
    QTest::keyClick(field, Qt::Key_D);
    EXPECT_EQ(field->text(), QStringLiteral("d"));
    EXPECT_EQ(window->editHistory().undoStack().size(), steps);
    EXPECT_EQ(scene->timeline().size(), 2);
}

// A German (QWERTZ) or French (AZERTY) keyboard: Ctrl with the key labelled Z undoes and with
// Shift redoes, as the undo button's popover says, and Ctrl with the key at Z's US place does
// nothing; D is the key labelled D; the number row gives the zoom levels without Shift, where
// AZERTY's digits need it; Delete removes the block.
TEST_F(EditorWindowTest, KeysFollowTheirLabelsOnGermanAndFrenchKeyboards) {
    const QString project = makeProject(workDirectory());
    EditorWindow* window = open(project, project);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    TimelineViewModel& model = window->timelineViewModel();
    EditHistoryManager& history = window->editHistory();
    const auto scene = window->scene();
    test::XTestInput keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    KeyboardLayout layout(keyboard);
    ASSERT_TRUE(layout.isKnown());

    constexpr unsigned controlKey = 37, shiftKey = 50, oneKey = 10, zeroKey = 19;
    const std::pair<const char*, int> layouts[] = {{"de", Qt::Key_Y}, {"fr", Qt::Key_W}};
    for (const auto& [name, keyAtUsZ] : layouts) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(layout.use(QString::fromLatin1(name), KeyboardLayout::probe, keyAtUsZ));
        const unsigned zKey = layout.code(XK_z), dKey = layout.code(XK_d);
        ASSERT_NE(zKey, KeyboardLayout::probe);
        history.clearHistory();
        model.setSelectedZoomGroupId(scene->addScene(1.0, 1.5f, 2.0));

        ASSERT_TRUE(layout.press({oneKey}));
        EXPECT_FLOAT_EQ(scene->scenes().first().zoom, 1.0f);
        ASSERT_TRUE(layout.press({zeroKey}));
        EXPECT_FLOAT_EQ(scene->scenes().first().zoom, 3.0f);
        ASSERT_TRUE(layout.press({dKey}));
        EXPECT_TRUE(scene->scenes().first().isDisabled);
        ASSERT_EQ(history.undoStack().size(), 3);

        ASSERT_TRUE(layout.press({controlKey, KeyboardLayout::probe}));
        EXPECT_EQ(history.undoStack().size(), 3) << "Ctrl with the key at Z's US place undid";
        ASSERT_TRUE(layout.press({controlKey, zKey}));
        EXPECT_FALSE(scene->scenes().first().isDisabled) << "Ctrl with the key labelled Z did not undo";
        EXPECT_EQ(history.undoStack().size(), 2);
        ASSERT_TRUE(layout.press({controlKey, shiftKey, zKey}));
        EXPECT_TRUE(scene->scenes().first().isDisabled) << "Ctrl+Shift with the key labelled Z did not redo";

        ASSERT_TRUE(layout.press({layout.code(XK_Delete)}));
        EXPECT_TRUE(scene->scenes().isEmpty());
    }
}

// However it was opened, the editor starts with the keyboard on Play, its ring shown.
TEST_F(EditorWindowTest, OpensWithTheFocusOnItsFirstControl) {
    const auto focusedClass = [] {
        const QWidget* focus = QApplication::focusWidget();
        return focus ? focus->metaObject()->className() : "no focus";
    };
    const struct {
        const char* opened;
        bool newRecording;
    } cases[] = {{"a recording just made", true}, {"a project opened from a file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        const QString project = makeProject(workDirectory());
        EditorWindow* window = open(project, c.newRecording ? std::nullopt : std::optional(project));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto* playback = window->findChild<PlaybackControls*>();
        ASSERT_TRUE(playback);
        QWidget* play = &playback->playPauseButton();
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == play; })) << focusedClass();
        // The ring is drawn from the start, not only once Tab was pressed.
        EXPECT_TRUE(window->testAttribute(Qt::WA_KeyboardFocusChange));
        EXPECT_FALSE(hasKeyboardFocus(*play)) << "Space would press the button, not toggle playback";
        window->markForceClosed();
        window->close();
    }

}

TEST_F(EditorWindowTest, SpaceRightAfterOpeningPlaysWhateverTookTheFocus) {
    const QString project = makeProject(workDirectory());
    EditorWindow* window = open(project, project);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The window hands its focus to a first widget of its own; Space is still playback's.
    constexpr unsigned spaceKey = 65;
    test::XTestInput keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    const QWidget* focus = QApplication::focusWidget();
    keyboard.pressKeyCodes({spaceKey});
    EXPECT_TRUE(waitUntil([&] { return window->timelineViewModel().isPlaying(); }))
        << (focus ? focus->metaObject()->className() : "no focus");
    keyboard.pressKeyCodes({spaceKey});
    EXPECT_TRUE(waitUntil([&] { return !window->timelineViewModel().isPlaying(); }));
}

TEST_F(EditorWindowTest, CloseRequestsAskOnlyTheirWindowAndNeverDuringASave) {
    const QString work = workDirectory();
    const QString first = makeProject(work);
    const QString second = makeProject(work);
    EditorWindow* one = open(first, first);
    EditorWindow* two = open(second, second);
    ASSERT_NE(one->identifier(), two->identifier());

    one->close();  // the close button
    QApplication::processEvents();
    EXPECT_TRUE(one->isVisible());
    ASSERT_NE(one->exitConfirmation(), nullptr);
    EXPECT_EQ(two->exitConfirmation(), nullptr);
    test::saveScreenshot(*one->exitConfirmation(), QStringLiteral("editor_exit_confirmation"));
    clickButton(one->exitConfirmation(), QStringLiteral("cancelButton"));
    QApplication::processEvents();
    EXPECT_TRUE(one->isVisible());

    // A save in progress ignores further close requests.
    QPointer<EditorWindow> saving(two);
    two->saveAndClose();
    ASSERT_TRUE(two->isProcessingFileOperation());
    test::saveScreenshot(*two, QStringLiteral("editor_saving"));
    two->requestClose();
    EXPECT_EQ(two->exitConfirmation(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return saving.isNull(); }, 30s));
}

TEST_F(EditorWindowTest, RenameThenSaveMovesTheProjectToAFreePackageName) {
    const QString project = makeProject(workDirectory());
    const QDir projects(FilePathManager::shared().projectsDirectory());
    // Another project already has the name: it must stay as it is.
    QDir().mkpath(projects.filePath(QStringLiteral("Intro.qvrx")));
    QFile marker(projects.filePath(QStringLiteral("Intro.qvrx/keep")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    RecentFilesManager::shared().addRecentFile(project);
    // Opened as the application opens it: through the registry, with the editor's maker.
    WindowManager::shared().setProjectWindowMaker(&EditorWindow::make);
    WindowManager::shared().openProjectWindow(project, std::nullopt);
    QPointer<EditorWindow> window = qobject_cast<EditorWindow*>(
        WindowManager::shared().window(WindowManager::projectIdentifier(project)));
    ASSERT_NE(window, nullptr);
    m_windows.append(window);
    ASSERT_TRUE(waitUntil([&] { return window->loadState() == EditorWindow::LoadState::loaded; }, 60s));
    EditorTitleBar& titleBar = window->editorLayout()->titleBar();
    titleBar.nameEditor().openDialog();
    titleBar.nameEditor().dialog()->field().setText(QStringLiteral(" Intro "));
    titleBar.nameEditor().dialog()->accept();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Intro.qvrx"));
    PreviewWidget& view = preview(*window);
    ASSERT_TRUE(waitUntil([&] { return view.isRendererReady() && view.isShowingCurrentFrames(); }, 60s));
    test::saveScreenshot(*window, QStringLiteral("editor_new_recording"));
    EXPECT_EQ(window->projectName(), QStringLiteral("Intro"));

    window->requestClose();
    clickButton(window->exitConfirmation(), QStringLiteral("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return window.isNull(); }, 30s));
    EXPECT_FALSE(WindowManager::shared().hasWindow(WindowManager::projectIdentifier(project)));
    EXPECT_FALSE(QFileInfo::exists(project));
    EXPECT_TRUE(QFileInfo::exists(projects.filePath(QStringLiteral("Intro.qvrx/keep"))));
    const QString saved = projects.filePath(QStringLiteral("Intro-2.qvrx"));
    ASSERT_TRUE(QFileInfo::exists(QDir(saved).filePath(QStringLiteral("project.json"))));
    EXPECT_EQ(readProjectInfo(saved)->name, QStringLiteral("Intro"));
    // The folder it left is no longer offered among the recent projects.
    EXPECT_TRUE(waitUntil([&] {
        const QList<RecentFile>& listed = RecentFilesManager::shared().recentFiles();
        return std::none_of(listed.begin(), listed.end(),
                            [&](const RecentFile& entry) { return entry.url == QUrl::fromLocalFile(project); });
    }));
}

// A name of an emoji and 190 letters: the title bar shows its start with the whole emoji, "…",
// and its end with the extension, within the width the label is given; the whole name is its
// tooltip. The window keeps its minimum width.
TEST_F(EditorWindowTest, ALongNameIsShortenedInItsMiddleInTheTitleBar) {
    QPointer<EditorWindow> window = open(makeProject(workDirectory()), std::nullopt);
    EditorTitleBar& titleBar = window->editorLayout()->titleBar();
    const QString emoji = QString::fromUtf8("🎬");
    QString name = emoji;
    for (int i = 0; i < 190; ++i)
        name += QChar(u'a' + i % 26);
    titleBar.nameEditor().openDialog();
    titleBar.nameEditor().dialog()->field().setText(name);
    titleBar.nameEditor().dialog()->accept();
    for (const int width : {EditorMetrics::minimumWidth, 1280}) {
        SCOPED_TRACE(width);
        window->resize(width, window->height());
        const auto* label = titleBar.nameEditor().findChild<QLabel*>(QStringLiteral("projectNameLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(waitUntil([&] { return window->width() == width && label->width() > 0; }));
        QApplication::processEvents();
        const QString shown = label->text();
        EXPECT_TRUE(shown.startsWith(emoji)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral(".qvrx"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
        EXPECT_GE(label->mapTo(&titleBar, QPoint()).x(), 0);
        EXPECT_LE(label->mapTo(&titleBar, QPoint(label->width(), 0)).x(), titleBar.width());
        EXPECT_EQ(label->toolTip(), name + QStringLiteral(".qvrx"));
    }
    EXPECT_EQ(window->windowTitle(), name + QStringLiteral(".qvrx"));
}

TEST_F(EditorWindowTest, DiscardRemovesOnlyANewRecording) {
    struct Case {
        bool openedFromFile;
        bool folderRemains;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        const QString project = makeProject(workDirectory());
        QPointer<EditorWindow> window = open(project, c.openedFromFile ? std::optional(project) : std::nullopt);
        window->requestClose();
        clickButton(window->exitConfirmation(), QStringLiteral("discardButton"));
        ASSERT_TRUE(waitUntil([&] { return window.isNull(); }, 30s));
        EXPECT_EQ(QFileInfo::exists(project), c.folderRemains) << c.openedFromFile;
    }
}

TEST_F(EditorWindowTest, DeleteAndRecordAgainRemovesTheProjectAndShowsTheLauncher) {
    const QString project = makeProject(workDirectory());
    QPointer<EditorWindow> window = open(project, std::nullopt);
    EditorTitleBar& titleBar = window->editorLayout()->titleBar();
    titleBar.deleteButton().click();
    ASSERT_NE(titleBar.deleteConfirmation(), nullptr);
    const auto buttons = titleBar.deleteConfirmation()->buttons();
    const auto remove = std::find_if(buttons.begin(), buttons.end(), [&](QAbstractButton* button) {
        return titleBar.deleteConfirmation()->buttonRole(button) == QMessageBox::DestructiveRole;
    });
    ASSERT_NE(remove, buttons.end());
    (*remove)->click();
    ASSERT_TRUE(waitUntil([&] { return window.isNull(); }, 30s));
    EXPECT_FALSE(QFileInfo::exists(project));
    EXPECT_TRUE(WindowManager::shared().isWindowVisible(WindowRegistry::mainWindow));
    WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
}

// A deletion that fails says why in the interface's language: our sentence, the folder it kept
// and the system's own words. The window and its project stay.
TEST_F(EditorWindowTest, AFailedDeletionSaysWhyInTheInterfacesLanguage) {
    const auto restore = qScopeGuard([] {
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
        QApplication::processEvents();
    });
    enum class Step { discard, deleteAndRecordAgain };
    struct Case {
        const char* name;
        Step step;
    };
    const Case cases[] = {
        {"discard, the folder is locked", Step::discard},
        {"delete and record again, the folder is locked", Step::deleteAndRecordAgain},
    };
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Chinese}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(rawValue(language).toStdString() + ": " + c.name);
            LanguageManager::shared().setSelectedLanguage(language);
            QApplication::processEvents();
            const QString project = makeProject(workDirectory());
            QPointer<EditorWindow> window = open(project, std::nullopt);
            ASSERT_TRUE(window->scene());
            // A deletion cannot take the project out of a locked folder.
            test::LockedFolder locked(QFileInfo(project).path());
            if (!locked.isLocked())
                GTEST_SKIP() << "this file system cannot keep a folder's entries";
            switch (c.step) {
            case Step::discard: window->discardAndClose(); break;
            case Step::deleteAndRecordAgain: {
                EditorTitleBar& titleBar = window->editorLayout()->titleBar();
                titleBar.deleteButton().click();
                ASSERT_NE(titleBar.deleteConfirmation(), nullptr);
                for (QAbstractButton* button : titleBar.deleteConfirmation()->buttons())
                    if (titleBar.deleteConfirmation()->buttonRole(button) == QMessageBox::DestructiveRole)
                        button->click();
                break;
            }
            }
            ASSERT_TRUE(waitUntil([&] {
                return window && window->fileOperationAlert() && window->fileOperationAlert()->isVisible();
            }, 30s));
            const QMessageBox& alert = *window->fileOperationAlert();
            // A folder's path may break anywhere inside the alert; it reads as it is.
            const QString text = alert.text().remove(QChar(0x200B));
            // The cause in the interface's language, never the system's English.
            const QString systemWords = QString::fromLocal8Bit(std::strerror(locked.error()));
            EXPECT_EQ(text, localizedFormat("project_deletion_kept", {project, localizedText(lockCause(locked))}));
            EXPECT_FALSE(text.contains(systemWords)) << text.toStdString();
            if (language == AppLanguage::Chinese) {
                EXPECT_TRUE(test::latinWords(alert.windowTitle() + text, {project}).isEmpty()) << text.toStdString();
            }
            locked.unlock();
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(QFileInfo::exists(QDir(project).filePath(QStringLiteral("project.json"))));
            // The project stayed, and its editor still writes its log.
            EXPECT_EQ(test::openFilesUnder(QDir(project).filePath(QStringLiteral("log"))), 1);
            // Copy Path copies the folder and closes the alert, as its OK does.
            EXPECT_TRUE(copiesPath(*window->fileOperationAlert(), project));
            window->markForceClosed();
            window->close();
        }
    }
}

// A save that stops at one of its steps says, in the interface's language, what it saved and
// where, what it could not do, and why: a cause the program knows in a sentence of its own, else
// the system's own words. Copy Path copies the project's folder; the window and its project stay,
// with what was saved written.
TEST_F(EditorWindowTest, ASaveThatStopsSaysWhatItSavedAndWhere) {
    const auto restore = qScopeGuard([] {
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
        QApplication::processEvents();
        ProjectSettingsKeys::customRecordingDirectory.reset();
    });
    const QString work = workDirectory();
    ProjectSettingsKeys::customRecordingDirectory.write(QDir(work).filePath(QStringLiteral("root")));
    const QString projects = FilePathManager::shared().projectsDirectory();
    ASSERT_TRUE(FilePathManager::shared().ensureProjectsDirectory());
    WatermarkManager& watermarks = WatermarkManager::shared();
    BackgroundManager& backgrounds = BackgroundManager::shared();
    ProjectManager::shared().setImageLibraries(&watermarks, &backgrounds);
    const SceneEnvironment previous = EditorWindow::defaultSceneEnvironment();
    EditorWindow::setDefaultSceneEnvironment(librarySceneEnvironment(backgrounds, watermarks));
    const auto restoreEnvironment = qScopeGuard([&] { EditorWindow::setDefaultSceneEnvironment(previous); });
    const std::optional<LibraryImages> images = addLibraryImages(work, Qt::darkGreen);
    ASSERT_TRUE(images);
    const QString stamp = images->watermark;
    const QString field = images->background;
    const auto forgetImages = qScopeGuard([&] {
        watermarks.deleteWatermark(stamp);
        backgrounds.deleteBackground(field);
    });

    enum class Lock { projectFolder, watermarksFolder, backgroundsFolder, projectsFolder, none };
    enum class Images { library, watermarkGone, backgroundGone };
    enum class Place { workFolder, projectsFolder };
    struct Case {
        const char* name;
        Place place;       // where the project lies, a new recording
        Images images;
        Lock lock;
        const char* key;
        const char* reasonKey; // none: the system's words
        bool settingsSaved;
        bool watermarkCopied;
        bool backgroundCopied;
    };
    const Case cases[] = {
        {"the project's folder is locked", Place::workFolder, Images::library, Lock::projectFolder,
         "file_save_nothing_saved", nullptr, false, false, false},
        {"the watermark cannot be copied", Place::workFolder, Images::library, Lock::watermarksFolder,
         "file_save_watermark_not_copied", nullptr, true, false, false},
        {"the watermark is gone", Place::workFolder, Images::watermarkGone, Lock::none, "file_save_watermark_not_copied",
         "file_save_reason_watermark_missing", true, false, false},
        {"the background image cannot be copied", Place::workFolder, Images::library, Lock::backgroundsFolder,
         "file_save_background_not_copied", nullptr, true, true, false},
        {"the background image is gone", Place::workFolder, Images::backgroundGone, Lock::none,
         "file_save_background_not_copied", "file_save_reason_background_missing", true, true, false},
        {"renamed in a locked projects folder", Place::projectsFolder, Images::library, Lock::projectsFolder,
         "file_save_folder_not_renamed", nullptr, true, true, true},
        {"moved into a locked projects folder", Place::workFolder, Images::library, Lock::projectsFolder,
         "file_save_folder_not_moved", nullptr, true, true, true},
    };
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Chinese}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(rawValue(language).toStdString() + ": " + c.name);
            LanguageManager::shared().setSelectedLanguage(language);
            QApplication::processEvents();
            const QString project = makeProject(c.place == Place::projectsFolder ? projects : workDirectory());
            const QDir folder(project);
            QPointer<EditorWindow> window = open(project, std::nullopt);
            const std::shared_ptr<Scene3D> scene = window->scene();
            ASSERT_TRUE(scene);
            scene->setMemberWatermarkEnabled(true);
            // Chosen in another window, then deleted from the library there: the project has no copy.
            scene->setSelectedCustomWatermarkId(c.images == Images::watermarkGone ? QStringLiteral("deleted-elsewhere")
                                                                                  : stamp);
            scene->setBackgroundType(BackgroundType::Custom);
            scene->setCustomBackgroundId(c.images == Images::backgroundGone ? QStringLiteral("deleted-elsewhere")
                                                                            : field);
            const bool renamed = c.place == Place::projectsFolder;
            if (renamed) {
                ProjectNameEditor& names = window->editorLayout()->titleBar().nameEditor();
                names.openDialog();
                names.dialog()->field().setText(QStringLiteral("Renamed"));
                names.dialog()->accept();
            }
            // Where its folder is to go: named after the project, in "projects".
            const QString target = QDir(projects).filePath(FilePathManager::packageFolderName(window->projectName()));
            const QByteArray before = [&] {
                QFile file(folder.filePath(QStringLiteral("project.json")));
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }();
            const QString lockedPath = c.lock == Lock::projectFolder      ? project
                                       : c.lock == Lock::watermarksFolder ? folder.filePath(QStringLiteral("watermarks"))
                                       : c.lock == Lock::backgroundsFolder ? folder.filePath(QStringLiteral("backgrounds"))
                                                                           : projects;
            std::optional<test::LockedFolder> locked;
            if (c.lock != Lock::none) {
                QDir().mkpath(lockedPath);
                locked.emplace(lockedPath);
                if (!locked->isLocked())
                    GTEST_SKIP() << "this file system cannot keep a folder's entries";
            }
            window->saveAndClose();
            ASSERT_TRUE(waitUntil([&] {
                return window && window->fileOperationAlert() && window->fileOperationAlert()->isVisible();
            }, 30s));
            const QMessageBox& alert = *window->fileOperationAlert();
            // A folder's path may break anywhere inside the alert; it reads as it is.
            const QString text = alert.text().remove(QChar(0x200B));
            const QString systemWords = locked ? QString::fromLocal8Bit(std::strerror(locked->error())) : QString();
            // The lock's cause in the interface's language, never the system's English.
            const QString cause = localizedText(c.reasonKey ? c.reasonKey : lockCause(*locked));
            if (locked) {
                EXPECT_FALSE(text.contains(systemWords)) << text.toStdString();
            }
            const QStringList arguments = c.lock != Lock::projectsFolder ? QStringList{project, cause}
                                          : renamed ? QStringList{project, QFileInfo(target).fileName(), cause}
                                                    : QStringList{project, target, cause};
            EXPECT_EQ(text, localizedFormat(c.key, arguments));
            if (language == AppLanguage::Chinese) {
                EXPECT_TRUE(test::latinWords(alert.windowTitle() + text, {project, target, QFileInfo(target).fileName()})
                                .isEmpty())
                    << text.toStdString();
            }
            if (locked)
                locked->unlock();

            // What was saved is written; the project stays where it was, its window open.
            EXPECT_TRUE(window->isVisible());
            const auto info = readProjectInfo(project);
            ASSERT_TRUE(info);
            if (c.settingsSaved) {
                EXPECT_EQ(info->sceneConfig.customBackgroundId, scene->customBackgroundId());
                if (renamed) {
                    EXPECT_EQ(info->name, QStringLiteral("Renamed"));
                }
            } else {
                QFile file(folder.filePath(QStringLiteral("project.json")));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), before);
            }
            EXPECT_EQ(findUsedImageCopy(folder.filePath(ProjectAssetName::usedWatermarksFolder), stamp).has_value(),
                      c.watermarkCopied);
            EXPECT_EQ(findUsedImageCopy(folder.filePath(ProjectAssetName::usedBackgroundsFolder), field).has_value(),
                      c.backgroundCopied);
            if (renamed && language == AppLanguage::English)
                test::saveScreenshot(*window->fileOperationAlert(), QStringLiteral("editor_save_folder_not_renamed"));
            // Copy Path copies the project's folder and closes the alert, as its OK does.
            EXPECT_TRUE(copiesPath(*window->fileOperationAlert(), project));
            // A recording whose settings were saved is the user's project now: closing it again asks
            // about changes, and leaving them keeps the folder.
            window->requestClose();
            ASSERT_TRUE(window->exitConfirmation());
            EXPECT_EQ(window->exitConfirmation()->text(),
                      localizedText(c.settingsSaved ? "exit_existing_file_message" : "exit_new_project_message"));
            if (c.settingsSaved) {
                clickButton(window->exitConfirmation(), QStringLiteral("discardButton"));
                ASSERT_TRUE(waitUntil([&] { return window.isNull(); }, 30s));
                EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("project.json"))));
            } else {
                clickButton(window->exitConfirmation(), QStringLiteral("cancelButton"));
                window->markForceClosed();
                window->close();
            }
        }
    }
}

// A save that has put the project whole in its new place on another disk, but cannot remove it
// from where it was, has saved it: the editor closes, and a note says where the earlier copy
// lies, with Copy Path for it.
TEST_F(EditorWindowTest, ASaveThatLeavesTheEarlierCopyClosesAndSaysWhereItLies) {
    const auto restore = qScopeGuard([] { ProjectSettingsKeys::customRecordingDirectory.reset(); });
    ProjectSettingsKeys::customRecordingDirectory.write(QDir(workDirectory()).filePath(QStringLiteral("root")));
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/quorvex-test-XXXXXX"));
    if (!otherDisk.isValid() || QStorageInfo(otherDisk.path()).device() == QStorageInfo(test::testHome()).device())
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QString project = makeProject(otherDisk.path());
    QPointer<EditorWindow> window = open(project, std::nullopt);
    test::LockedFolder locked(otherDisk.path());
    if (!locked.isLocked())
        GTEST_SKIP() << "/dev/shm cannot keep a folder's entries";
    window->saveAndClose();
    ASSERT_TRUE(waitUntil([&] { return window.isNull(); }, 30s)) << "the save failed";
    QPointer<QMessageBox> note;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("earlierCopyLeftNote") && widget->isVisible())
                note = qobject_cast<QMessageBox*>(widget);
        return !note.isNull();
    }));
    const QString package = QDir(FilePathManager::shared().projectsDirectory()).filePath(QStringLiteral("Export fixture.qvrx"));
    EXPECT_TRUE(QFileInfo::exists(QDir(package).filePath(QStringLiteral("project.json"))));
    EXPECT_EQ(note->text().remove(QChar(0x200B)),
              localizedFormat("file_save_earlier_copy_left", {package, project, localizedText(lockCause(locked))}));
    EXPECT_TRUE(copiesPath(*note, project));
    EXPECT_TRUE(waitUntil([&] { return note.isNull(); }));
}

TEST_F(EditorWindowTest, LoadFailureViewOffersRetry) {
    LoadFailureView view;
    view.resize(900, 600);
    view.setFailure(sceneLoadErrorOf(std::runtime_error("The recording could not be read")));
    QSignalSpy retry(&view, &LoadFailureView::retryRequested);
    view.show();
    test::saveScreenshot(view, QStringLiteral("editor_load_failure"));
    view.retryButton().click();
    EXPECT_EQ(retry.count(), 1);
}

TEST_F(EditorWindowTest, ExportFromTheTitleBarWritesAndRevealsItsOwnFile) {
    qRegisterMetaType<ExportResult>();
    OpenedUrls opened;
    const QString work = workDirectory();
    const QString project = makeProject(work);
    EditorWindow* window = open(project, project);
    EditorTitleBar& titleBar = window->editorLayout()->titleBar();
    QSignalSpy exporting(&titleBar, &EditorTitleBar::exportingChanged);
    QSignalSpy finished(&titleBar, &EditorTitleBar::exportFinished);

    const QString output = QDir(work).filePath(QStringLiteral("demo.mp4"));
    titleBar.exportButton().exportTo(output, ExportOptions{ResolutionOption::original, FrameRateOption::fps15,
                                                           VideoQuality::low});
    EXPECT_TRUE(titleBar.exportButton().isPreparing());
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 120s));
    const auto result = finished.first().at(0).value<ExportResult>();
    ASSERT_TRUE(result.succeeded()) << result.error->description().toStdString();
    ASSERT_GE(exporting.count(), 2);
    EXPECT_TRUE(exporting.first().at(0).toBool());
    EXPECT_FALSE(exporting.last().at(0).toBool());
    EXPECT_FALSE(titleBar.isRendering());
    EXPECT_TRUE(QFileInfo(output).size() > 0);
    // The sheet names the file, whether or not a file manager shows it.
    ASSERT_TRUE(titleBar.exportButton().sheet());
    EXPECT_TRUE(titleBar.exportButton().sheet()->finishedText().endsWith(output));
    // Revealed once, in its folder.
    ASSERT_TRUE(waitUntil([&] { return !opened.urls.isEmpty(); }, 10s));
    QTest::qWait(200);
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first().toLocalFile(), QFileInfo(output).absolutePath());

    // A failed export shows its error, naming the folder that is not there and the file chosen
    // in it, and reveals nothing.
    titleBar.exportButton().exportTo(QStringLiteral("/nonexistent-folder/demo.mp4"), ExportOptions{});
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, 60s));
    EXPECT_TRUE(waitUntil([&] { return titleBar.findChild<QMessageBox*>(QStringLiteral("exportFailedAlert")); }));
    if (auto* alert = titleBar.findChild<QMessageBox*>(QStringLiteral("exportFailedAlert"))) {
        EXPECT_EQ(alert->windowTitle(), QStringLiteral("Export Failed"));
        EXPECT_EQ(alert->text(), QStringLiteral("The folder /nonexistent-folder no longer exists, so demo.mp4 was not saved."));
    }
    EXPECT_FALSE(titleBar.exportButton().isPreparing());
    EXPECT_TRUE(titleBar.exportButton().isEnabled());
    QTest::qWait(200);
    EXPECT_EQ(opened.urls.size(), 1);
}

// The options sheet sits on the editor: while it is open the editor takes no click and no close.
// From the moment a file is chosen the export reads the project's folder, so until it has ended
// the project can be neither deleted nor closed, also with the sheet closed while it prepares.
TEST_F(EditorWindowTest, TheExportSheetHoldsTheEditorAndAnExportHoldsItsProject) {
    qRegisterMetaType<ExportResult>();
    OpenedUrls opened;
    test::XTestInput pointer;
    ASSERT_TRUE(pointer.isOpen());
    const QString work = workDirectory();
    const QString project = makeProject(work);
    QPointer<EditorWindow> window = open(project, project);
    EditorTitleBar& titleBar = window->editorLayout()->titleBar();
    QToolButton& remove = titleBar.deleteButton();
    const QPoint removeAt = remove.mapToGlobal(remove.rect().center());

    titleBar.exportButton().click();
    ExportOptionsSheet* sheet = titleBar.exportButton().sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    ASSERT_FALSE(sheet->frameGeometry().contains(removeAt));
    pointer.click(removeAt);
    pointer.closeWindow(window->winId());
    QTest::qWait(200);
    EXPECT_EQ(titleBar.deleteConfirmation(), nullptr) << "the editor took a click under its sheet";
    EXPECT_EQ(window->exitConfirmation(), nullptr) << "the editor took a close under its sheet";
    // The application's own keys still work on the sheet.
    int quits = 0;
    MenuManager::shared().setQuitHandler([&] { ++quits; });
    const auto noQuitHandler = qScopeGuard([] { MenuManager::shared().setQuitHandler({}); });
    sheet->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == sheet; }));
    pointer.pressKeys({XK_Control_L, XK_q});
    EXPECT_TRUE(waitUntil([&] { return quits == 1; })) << "Ctrl+Q did nothing under the sheet";

    // A file chosen: the export prepares (its scenes are built, its first picture awaited).
    QSignalSpy finished(&titleBar, &EditorTitleBar::exportFinished);
    titleBar.exportButton().exportTo(QDir(work).filePath(QStringLiteral("held.mp4")),
                                     ExportOptions{ResolutionOption::original, FrameRateOption::fps15, VideoQuality::low});
    sheet->cancelButton()->click();
    ASSERT_FALSE(sheet->isVisible());
    ASSERT_TRUE(titleBar.exportButton().isPreparing());
    EXPECT_FALSE(remove.isEnabled());
    window->close();
    EXPECT_EQ(window->exitConfirmation(), nullptr) << "closing asked while the export prepared";
    // A quit names the project whose export keeps the window open.
    EXPECT_EQ(window->exportKeepingOpen(), window->projectName());
    pointer.click(removeAt);
    EXPECT_EQ(titleBar.deleteConfirmation(), nullptr);

    // Once it has ended, both are there again.
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 120s));
    EXPECT_TRUE(finished.first().at(0).value<ExportResult>().succeeded());
    ASSERT_TRUE(window);
    EXPECT_TRUE(remove.isEnabled());
    EXPECT_TRUE(window->exportKeepingOpen().isEmpty());
    window->scene()->setCornerRadius(window->scene()->cornerRadius() + 4); // something to save
    window->close();
    ASSERT_NE(window->exitConfirmation(), nullptr);
    clickButton(window->exitConfirmation(), QStringLiteral("cancelButton"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EditorWindowTest, PreviewKeepsShowingTheMappedFrameAfterAnExport) {
    qRegisterMetaType<ExportResult>();
    OpenedUrls opened;
    const QString work = workDirectory();
    const QString project = makeProject(work);
    EditorWindow* window = open(project, project);
    ASSERT_EQ(shownFrameAt(*window, 1.0), 30);

    EditorTitleBar& titleBar = window->editorLayout()->titleBar();
    QSignalSpy finished(&titleBar, &EditorTitleBar::exportFinished);
    titleBar.exportButton().exportTo(QDir(work).filePath(QStringLiteral("after.mp4")),
                                     ExportOptions{ResolutionOption::original, FrameRateOption::fps15, VideoQuality::low});
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 120s));
    ASSERT_TRUE(finished.first().at(0).value<ExportResult>().succeeded());
    // The options sheet stays open over the preview until it is closed.
    for (auto* sheet : window->findChildren<ExportOptionsSheet*>())
        sheet->close();

    // Both a new playhead time and a plain redraw of the same one show real frames.
    for (double time : {2.0, 3.5})
        EXPECT_EQ(shownFrameAt(*window, time), int(std::floor(time * 30 + 1e-6))) << time;
    PreviewWidget& view = preview(*window);
    const quint64 paints = view.paintCount();
    view.update();
    ASSERT_TRUE(waitUntil([&] { return view.paintCount() > paints; }));
    EXPECT_EQ(shownFrame(view), 105);
}

// Two editors use one watermark and one background of the user's libraries, and the second
// project already holds its own copies. Deleted from the libraries (as the first editor's panels
// do), they leave both editors' videos, and the second editor saves and closes as usual.
TEST_F(EditorWindowTest, AnImageDeletedInOneEditorLeavesTheOtherAndItSaves) {
    WatermarkManager& watermarks = WatermarkManager::shared();
    BackgroundManager& backgrounds = BackgroundManager::shared();
    ProjectManager::shared().setImageLibraries(&watermarks, &backgrounds);
    const SceneEnvironment previous = EditorWindow::defaultSceneEnvironment();
    EditorWindow::setDefaultSceneEnvironment(librarySceneEnvironment(backgrounds, watermarks));
    const QString work = workDirectory();
    const QString logoFile = QDir(work).filePath(QStringLiteral("logo.png"));
    const QString skyFile = QDir(work).filePath(QStringLiteral("sky.png"));
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::magenta);
    ASSERT_TRUE(picture.save(logoFile));
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(skyFile));
    std::optional<QString> logo, sky;
    watermarks.uploadWatermark(logoFile, [&](const Expected<CustomWatermark>& added) {
        if (added)
            logo = added->id;
    });
    backgrounds.addBackground(skyFile, std::nullopt, [&](const Expected<CustomBackground>& added) {
        if (added)
            sky = added->id;
    });
    ASSERT_TRUE(waitUntil([&] { return logo && sky; }));

    EditorWindow* first = open(makeProject(work), std::nullopt);
    const QString secondProject = makeProject(work);
    QPointer<EditorWindow> second = open(secondProject, std::nullopt);
    EditorWindow::setDefaultSceneEnvironment(previous);
    for (EditorWindow* window : {first, second.data()}) {
        const std::shared_ptr<Scene3D> scene = window->scene();
        scene->setMemberWatermarkEnabled(true);
        scene->setSelectedCustomWatermarkId(logo);
        scene->setBackgroundType(BackgroundType::Custom);
        scene->setCustomBackgroundId(sky);
        ASSERT_TRUE(scene->customWatermarkNode());
    }
    ASSERT_TRUE(ProjectManager::shared().saveSceneConfig(second->scene()->makeSceneConfig(), secondProject));

    ASSERT_TRUE(watermarks.deleteWatermark(*logo));
    ASSERT_TRUE(backgrounds.deleteBackground(*sky));
    for (EditorWindow* window : {first, second.data()}) {
        const std::shared_ptr<Scene3D> scene = window->scene();
        EXPECT_FALSE(scene->selectedCustomWatermarkId().has_value());
        EXPECT_FALSE(scene->customWatermarkNode());
        EXPECT_FALSE(scene->customBackgroundId().has_value());
        EXPECT_EQ(scene->backgroundType(), BackgroundType::Wallpaper);
    }

    second->requestClose();
    clickButton(second->exitConfirmation(), QStringLiteral("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return second.isNull(); }, 30s)) << "the save failed";
    EXPECT_FALSE(QFileInfo::exists(secondProject)); // moved to its package
}

// A deletion that took the project out of its place but could not remove all of it closes the
// editor as a deletion does; a note, in the interface's language, says where the rest lies.
TEST_F(EditorWindowTest, ADeletionThatLeavesARestClosesTheEditorAndSaysWhereItLies) {
    const auto restore = qScopeGuard([] {
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
        QApplication::processEvents();
    });
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Chinese}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        const QString project = makeProject(workDirectory());
        QPointer<EditorWindow> window = open(project, std::nullopt);
        QDir().mkpath(QDir(project).filePath(QStringLiteral("stuck")));
        QFile stuck(QDir(project).filePath(QStringLiteral("stuck/file")));
        ASSERT_TRUE(stuck.open(QIODevice::WriteOnly));
        stuck.close();
        test::LockedFolder locked(QDir(project).filePath(QStringLiteral("stuck")));
        if (!locked.isLocked())
            GTEST_SKIP() << "this file system cannot keep a folder's entries";
        const QString rest = QFileInfo(project).dir().filePath(QLatin1Char('.') + QFileInfo(project).fileName() +
                                                               QStringLiteral(".deleting"));
        const auto unlock = qScopeGuard([&] { test::LockedFolder(rest + QStringLiteral("/stuck")).unlock(); });

        EditorTitleBar& titleBar = window->editorLayout()->titleBar();
        titleBar.deleteButton().click();
        ASSERT_NE(titleBar.deleteConfirmation(), nullptr);
        for (QAbstractButton* button : titleBar.deleteConfirmation()->buttons())
            if (titleBar.deleteConfirmation()->buttonRole(button) == QMessageBox::DestructiveRole)
                button->click();
        ASSERT_TRUE(waitUntil([&] { return window.isNull(); }, 30s));
        QPointer<QMessageBox> note;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QStringLiteral("deletionLeftOverNote") && widget->isVisible())
                    note = qobject_cast<QMessageBox*>(widget);
            return !note.isNull();
        }));
        const QString text = note->text().remove(QChar(0x200B));
        EXPECT_EQ(text, localizedFormat("project_deletion_left_over", {rest, localizedText(lockCause(locked))}));
        if (language == AppLanguage::Chinese) {
            EXPECT_TRUE(test::latinWords(note->windowTitle() + text, {rest}).isEmpty()) << text.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(project));
        EXPECT_TRUE(QFileInfo::exists(rest + QStringLiteral("/stuck/file")));
        EXPECT_TRUE(WindowManager::shared().isWindowVisible(WindowRegistry::mainWindow));
        // The launcher that comes back once the editor has gone does not cover the note.
        QWidget* launcher = WindowManager::shared().window(WindowRegistry::mainWindow);
        ASSERT_TRUE(launcher);
        EXPECT_TRUE(test::standsAboveAndStays(*note, *launcher));
        // Copy Path copies where the rest lies and closes the note.
        EXPECT_TRUE(copiesPath(*note, rest));
        EXPECT_TRUE(waitUntil([&] { return note.isNull(); }));
        WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
    }
}

// Every question whose answer destroys data takes Return as its safe answer, in every language,
// also once the focus has been moved onto the destructive button: that one takes its own click.
TEST_F(EditorWindowTest, ReturnNeverGivesTheDestructiveAnswer) {
    const auto restore = qScopeGuard([] {
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
        QApplication::processEvents();
    });
    WatermarkManager& watermarks = WatermarkManager::shared();
    BackgroundManager& backgrounds = BackgroundManager::shared();
    const QString work = workDirectory();
    const std::optional<LibraryImages> images = addLibraryImages(work, Qt::darkCyan);
    ASSERT_TRUE(images);
    const std::optional<QString> mark = images->watermark, backdrop = images->background;
    const auto backdropRecord = [&] {
        for (const CustomBackground& background : backgrounds.backgrounds())
            if (background.id == *backdrop)
                return std::optional(background);
        return std::optional<CustomBackground>();
    };

    struct Question {
        const char* name;
        bool openedFromFile;
        bool answerClosesTheEditor; // the safe answer saves, and the editor closes
        std::function<QMessageBox*(EditorWindow& editor, QWidget& host)> ask;
        const char* safeAnswer;
    };
    const Question questions[] = {
        {"delete the project", false, false,
         [](EditorWindow& editor, QWidget&) {
             EditorTitleBar& titleBar = editor.editorLayout()->titleBar();
             titleBar.deleteButton().click();
             return titleBar.deleteConfirmation();
         },
         "cancel"},
        {"save the new recording, or throw it away", false, true,
         [](EditorWindow& editor, QWidget&) {
             editor.requestClose();
             return editor.exitConfirmation();
         },
         "save_project"},
        {"save the changes, or discard them", true, true,
         [](EditorWindow& editor, QWidget&) {
             editor.scene()->setCornerRadius(editor.scene()->cornerRadius() + 4); // something to save
             editor.requestClose();
             return editor.exitConfirmation();
         },
         "save_changes"},
        {"delete a watermark", false, false,
         [&](EditorWindow& editor, QWidget& host) {
             auto* panel = new CustomWatermarksPanel(editor.timelineViewModel(), watermarks, &host);
             panel->show();
             panel->requestDelete(*mark);
             return panel->deleteConfirmation();
         },
         "cancel"},
        {"delete a background", false, false,
         [&](EditorWindow& editor, QWidget& host) {
             auto* selector = new CustomBackgroundSelector(editor.timelineViewModel(), backgrounds, &host);
             selector->show();
             selector->requestDelete(*backdropRecord());
             return selector->deleteConfirmation();
         },
         "cancel"},
    };
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Chinese, AppLanguage::TraditionalChinese}) {
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        for (const Question& question : questions) {
            for (const bool focusOnDestructive : {false, true}) {
                SCOPED_TRACE(rawValue(language).toStdString() + ": " + question.name +
                             (focusOnDestructive ? ", focus on the destructive button" : ""));
                const QString project = makeProject(workDirectory());
                QPointer<EditorWindow> editor =
                    open(project, question.openedFromFile ? std::optional(project) : std::nullopt);
                QWidget host;
                host.resize(320, 480);
                host.show();
                QPointer<QMessageBox> box = question.ask(*editor, host);
                ASSERT_FALSE(box.isNull());
                box->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(box));
                QAbstractButton* destructive = nullptr;
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::DestructiveRole)
                        destructive = button;
                ASSERT_NE(destructive, nullptr);
                QString answer;
                QObject::connect(box, &QMessageBox::buttonClicked, box, [&](QAbstractButton* button) { answer = button->text(); });
                // Tab, as a user would, until the destructive button has the focus.
                for (int presses = 0; focusOnDestructive && QApplication::focusWidget() != destructive && presses < 8;
                     ++presses)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (focusOnDestructive) {
                    ASSERT_EQ(QApplication::focusWidget(), destructive);
                }
                ASSERT_NE(QApplication::focusWidget(), nullptr);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                ASSERT_TRUE(waitUntil([&] { return !answer.isEmpty(); }));
                EXPECT_EQ(answer.toStdString(), localizedText(question.safeAnswer).toStdString());
                if (question.answerClosesTheEditor) {
                    ASSERT_TRUE(waitUntil([&] { return editor.isNull(); }, 30s)) << "the save did not end";
                } else {
                    EXPECT_TRUE(QFileInfo::exists(QDir(project).filePath(QStringLiteral("project.json"))));
                    const QList<CustomWatermark> kept = watermarks.sortedWatermarks();
                    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const CustomWatermark& w) { return w.id == *mark; }));
                    EXPECT_TRUE(backdropRecord().has_value());
                    editor->markForceClosed();
                    editor->close();
                }
            }
        }
    }
    ASSERT_TRUE(watermarks.deleteWatermark(*mark));
    ASSERT_TRUE(backgrounds.deleteBackground(*backdrop));
}

} // namespace
} // namespace qv

#include "editor_window_test.moc"
