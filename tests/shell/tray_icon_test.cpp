// The tray icon on a real tray host (trayer) of a light and of a dark panel: its glyph stands out
// from the panel behind it, and follows a tray host that is replaced by one of another colour;
// recordings keep it, as they keep the panel that holds it.
#include "shell/menu_manager.h"
#include "shell/window_manager.h"
#include "support/test_support.h"

#include <QColor>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {
namespace {

using namespace std::chrono_literals;

Display* display() {
    static Display* const opened = [] {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        return XOpenDisplay(nullptr);
    }();
    return opened;
}

bool trayHostIsUp() {
    return XGetSelectionOwner(display(), XInternAtom(display(), "_NET_SYSTEM_TRAY_S0", False)) != None;
}

// The WCAG contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& color) {
        const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of the window has with the panel's colour: that of the
// glyph's body, where the window is embedded and shown.
double strongestContrast(unsigned long window, const QColor& panel) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display(), window, &attributes) || attributes.map_state != IsViewable)
        return 0;
    XImage* image = XGetImage(display(), window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return 0;
    double strongest = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const QColor color(int((pixel >> 16) & 0xff), int((pixel >> 8) & 0xff), int(pixel & 0xff));
            strongest = std::max(strongest, contrast(color, panel));
        }
    }
    XDestroyImage(image);
    return strongest;
}

TEST(TrayIcon, TheGlyphStandsOutFromLightAndDarkPanels) {
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs trayer (scripts/install-deps)";
    ASSERT_TRUE(display());
    ASSERT_FALSE(trayHostIsUp());
    MenuManager menus;
    bool made = false;
    for (const QRgb tint : {QRgb(0xf2f2f2), QRgb(0x202020), QRgb(0xf2f2f2)}) {
        const QColor panel(tint);
        SCOPED_TRACE(panel.name().toStdString());
        QProcess tray;
        tray.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("left"),
                    QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("24"),
                    QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("false"),
                    QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--alpha"), QStringLiteral("0"),
                    QStringLiteral("--tint"), QStringLiteral("0x%1").arg(tint & 0xffffff, 6, 16, QLatin1Char('0'))});
        ASSERT_TRUE(tray.waitForStarted());
        ASSERT_TRUE(test::waitUntil(trayHostIsUp, 10s));
        // Made once, on the first tray; the later ones take the same icon.
        if (!std::exchange(made, true))
            menus.setupStatusBarIcon();
        ASSERT_TRUE(menus.statusItem());
        double strongest = 0;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                QWidget* window = menus.statusItemWindow();
                strongest = window ? strongestContrast(window->winId(), panel) : 0;
                return strongest >= 4.5;
            },
            10s))
            << "the glyph's strongest contrast with the panel: " << strongest;
        // The tray host holds the icon: a recording that left it out would leave out the panel.
        if (QWidget* icon = menus.statusItemWindow())
            EXPECT_FALSE(WindowManager::shared().registeredWindowNumbers().contains(quint32(icon->winId())));
        tray.kill();
        tray.waitForFinished(5000);
        ASSERT_TRUE(test::waitUntil([] { return !trayHostIsUp(); }, 10s));
    }
}

// With a tray, Start Recording lives in the tray's menu only, which the keyboard cannot open: its
// keys work in every window of ours, and no key is given to a window twice (both would fail).
TEST(TrayIcon, TheTrayMenusKeysWorkInEveryWindow) {
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs trayer (scripts/install-deps)";
    ASSERT_TRUE(display());
    QProcess tray;
    tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--SetDockType"),
                                          QStringLiteral("false")});
    ASSERT_TRUE(tray.waitForStarted());
    const auto stopTray = qScopeGuard([&] {
        tray.kill();
        tray.waitForFinished(5000);
    });
    ASSERT_TRUE(test::waitUntil(trayHostIsUp, 10s));
    ASSERT_TRUE(test::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    MenuManager menus;
    menus.setupStatusBarIcon();
    menus.setupMainMenu();
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAction* start = menus.statusMenuItem(MenuManager::MenuItemIdentifier::startRecording);
    ASSERT_TRUE(start);
    EXPECT_TRUE(window.actions().contains(start));
    QList<QKeySequence> keys;
    for (const QAction* item : window.actions()) {
        if (item->shortcut().isEmpty())
            continue;
        EXPECT_FALSE(keys.contains(item->shortcut())) << item->shortcut().toString().toStdString() << " twice";
        keys << item->shortcut();
    }
    QSignalSpy triggered(start, &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
}

} // namespace
} // namespace qv
