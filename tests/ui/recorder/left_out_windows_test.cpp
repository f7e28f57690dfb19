// Every window of ours shown during a recording is in none of its frames, wherever it comes from:
// a list, a menu, a tool tip, the shortcut popover, an alert, a drag picture. A real capture of the
// display follows the registry as a recording does, over a plain window that stands for another
// application's: where ours stand, the frames show that window.
#include "platform/x11/x11_screen_source.h"
#include "recorder_windows.h"
#include "shell/window_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"
#include "ui/common/shortcut_hover_popover.h"
#include "ui/recorder/launcher_panels.h"
#include "ui/recorder/launcher_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QEnterEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace qv {
namespace {

using namespace std::chrono_literals;

const QColor beneath(20, 160, 60);

// The shown top-level window that is no widget's: Qt's drag picture.
QWindow* shownPlainWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->handle() && !QWidget::find(window->winId()))
            return window;
    return nullptr;
}

QWindow* shownToolTip() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowType() == Qt::ToolTip && widget->isVisible() && widget->inherits("QTipLabel"))
            return widget->windowHandle();
    return nullptr;
}

class LeftOutWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (scripts/test-env)";
        test::installRecorderWindows(m_openedProjects);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Inside the display: a window manager lifts one that covers it above the others.
        m_backdrop.setWindowFlag(Qt::FramelessWindowHint);
        QPalette palette = m_backdrop.palette();
        palette.setColor(QPalette::Window, beneath);
        m_backdrop.setPalette(palette);
        m_backdrop.setAutoFillBackground(true);
        m_backdrop.setGeometry(screen.adjusted(40, 40, -40, -40));
        test::keepInRecordings(m_backdrop);
        m_backdrop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_backdrop));
        ASSERT_TRUE(m_input.isOpen());
        m_input.moveTo(screen.center());

        WindowManager& windows = WindowManager::shared();
        ScreenCaptureSettings settings;
        settings.frameRate = 30;
        settings.excludedWindows = windows.registeredWindowNumbers();
        ASSERT_TRUE(m_capture.start(
            settings,
            [this](const ScreenFramePtr& frame) {
                std::lock_guard lock(m_mutex);
                ++m_frames;
                // An idle tick records the last complete frame again.
                if (frame->pixels)
                    m_lastFrame = QImage(frame->pixels, frame->size.width(), frame->size.height(), frame->bytesPerLine,
                                         QImage::Format_RGB32)
                                      .copy();
            },
            [](const Error&) {}));
        // As a recording follows them.
        windows.setBlockedWindowsObserver(
            [this] { m_capture.setExcludedWindows(WindowManager::shared().registeredWindowNumbers()); });
    }

    void TearDown() override {
        WindowManager::shared().setBlockedWindowsObserver(nullptr);
        m_capture.stop();
        test::closeRegisteredWindows();
    }

    int frames() {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

    // The window stands on the display over the backdrop, and the frames captured from then on show
    // the backdrop there. `stayed` tells whether the window stayed open until they were taken: Qt
    // closes a menu or a tool tip of its own accord when another window comes forward meanwhile.
    void expectLeftOut(QWindow* shown, bool& stayed) {
        stayed = false;
        const QPointer<QWindow> window(shown);
        ASSERT_NE(window, nullptr) << "the window did not come";
        const auto open = [&] { return window && window->isVisible(); };
        const qreal scale = window->devicePixelRatio();
        const QRect onScreen(window->geometry().topLeft() * scale, window->geometry().size() * scale);
        ASSERT_TRUE(test::waitUntil([&] {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return !open() || test::shareNotNear(screen, onScreen, beneath) > 0.5;
        })) << "the window is not on the display";
        const int from = frames();
        ASSERT_TRUE(test::waitUntil([&] { return frames() >= from + 5; })) << "the capture takes no frames";
        QImage frame;
        {
            std::lock_guard lock(m_mutex);
            frame = m_lastFrame;
        }
        if (!open())
            return;
        stayed = true;
        ASSERT_FALSE(frame.isNull());
        EXPECT_LT(test::shareNotNear(frame, onScreen, beneath), 0.01) << "the window is in the recorded frame";
    }

    QStringList m_openedProjects;
    QWidget m_backdrop;
    test::XTestInput m_input;
    X11ScreenSource m_capture;
    std::mutex m_mutex;
    QImage m_lastFrame;
    int m_frames = 0;
};

// A window of ours to open things from, itself left out as every window of ours that is registered
// under no identifier.
struct Host : QWidget {
    Host() {
        setGeometry(QGuiApplication::primaryScreen()->geometry().center().x() - 150, 200, 300, 120);
        button = new QToolButton(this);
        button->setGeometry(120, 40, 60, 30);
        show();
    }
    QToolButton* button;
};

TEST_F(LeftOutWindowsTest, EveryKindOfWindowOfOursIsLeftOutOfTheFrames) {
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // Each case opens its window, finds it and closes it again; one whose opening waits for it
    // to close (a button's menu, a drag) is checked meanwhile.
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<QWindow*()> shown;
        std::function<void()> close;
    };
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    QComboBox* resolutions = launcher->panels()->resolutionMenu();
    QMenu context;
    for (const char* item : {"Cut", "Copy", "Paste", "Delete", "Select All"})
        context.addAction(QString::fromLatin1(item));
    Host host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Without a window manager no window holds the keyboard (the server's focus follows the
    // pointer): when a popup's grab ends Qt sees none of ours take it back and deactivates the
    // application a moment later, closing the next popup if it is open by then. A window manager
    // gives the keyboard to a window; so does the test.
    host.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return host.isActiveWindow(); }));
    auto* buttonMenu = new QMenu(host.button);
    for (const char* item : {"Original", "720p", "1080p", "2K", "4K"})
        buttonMenu->addAction(QString::fromLatin1(item));
    host.button->setMenu(buttonMenu);
    auto* popover = new ShortcutHoverPopover(*host.button, QKeySequence(Qt::CTRL | Qt::Key_Z));
    popover->setDescription(QStringLiteral("Undo"));
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Quorvex"), QStringLiteral("A question of ours"));
    QDrag* drag = nullptr;

    const Case cases[] = {
        {"a tool tip",
         [&] { QToolTip::showText(centre, QStringLiteral("A tip of ours, long enough to see"), nullptr, {}, 60000); },
         shownToolTip, [] { QToolTip::hideText(); }},
        {"the launcher's Resolution list", [&] { resolutions->showPopup(); },
         [&] { return resolutions->view()->window()->windowHandle(); }, [&] { resolutions->hidePopup(); }},
        {"a context menu", [&] { context.popup(centre); }, [&] { return context.windowHandle(); },
         [&] { context.hide(); }},
        {"a button's menu", [&] { host.button->showMenu(); }, [&] { return buttonMenu->windowHandle(); },
         [&] { buttonMenu->hide(); }},
        {"the shortcut popover",
         [&] {
             const QPointF inside(host.button->rect().center());
             QEnterEvent enter(inside, inside, host.button->mapToGlobal(inside));
             QCoreApplication::sendEvent(host.button, &enter);
         },
         [&] { return test::waitUntil([&] { return popover->isVisible(); }) ? popover->windowHandle() : nullptr; },
         [&] {
             QEvent leave(QEvent::Leave);
             QCoreApplication::sendEvent(host.button, &leave);
         }},
        {"an alert", [&] { alert.show(); }, [&] { return alert.windowHandle(); }, [&] { alert.hide(); }},
        {"a drag picture",
         [&] {
             QPixmap picture(120, 80);
             picture.fill(Qt::red);
             drag = new QDrag(&host);
             drag->setMimeData(new QMimeData);
             drag->mimeData()->setText(QStringLiteral("dragged"));
             drag->setPixmap(picture);
             drag->exec(Qt::CopyAction);
         },
         [] { return test::waitUntil([] { return shownPlainWindow() != nullptr; }) ? shownPlainWindow() : nullptr; },
         [] { QDrag::cancel(); }},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        bool stayed = false;
        for (int attempt = 0; attempt < 3 && !stayed && !HasFatalFailure(); ++attempt) {
            bool checked = false;
            // Runs once the window is open, also inside an opening that waits.
            QTimer::singleShot(0, &host, [&] {
                expectLeftOut(kind.shown(), stayed);
                kind.close();
                checked = true;
            });
            kind.open();
            ASSERT_TRUE(test::waitUntil([&] { return checked; }, 20s));
            QApplication::processEvents();
        }
        EXPECT_TRUE(stayed) << "the window never stayed open until the frames were taken";
    }
}

} // namespace
} // namespace qv
