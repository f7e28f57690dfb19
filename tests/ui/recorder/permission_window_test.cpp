#include "ui/recorder/permission_window.h"

#include "project/localization_tables.h"
#include "recording/permission_manager.h"
#include "shell/application_delegate.h"
#include "shell/global_shortcuts.h"
#include "shell/window_manager.h"
#include "support/readable_texts.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv;

namespace {

const char* const relaunchReport = "QUORVEX_TEST_RELAUNCH_REPORT";

// What a server offering frame reads (or not) and input (or not) answers.
PermissionManager::Probe offering(bool screen, bool accessibility) {
    return [=] {
        return X11Capabilities{.connected = true, .getImage = screen, .xinput2 = accessibility, .xtest = accessibility};
    };
}

// The application's scale (QT_SCALE_FACTOR), part of the screenshots' names.
QString scaleSuffix() {
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    return scale.isEmpty() || scale == "1" ? QString() : QStringLiteral("-x") + QString::fromLatin1(scale);
}

// A global shortcut the application holds when it restarts.
const QKeySequence heldShortcut(Qt::CTRL | Qt::ALT | Qt::Key_F9);

// The copy of this executable that the restart started: it writes down who it is and whether it
// could take the global shortcut the first one held, and ends.
bool reportAsTheRelaunchedCopy() {
    const QString report = qEnvironmentVariable(relaunchReport);
    if (report.isEmpty())
        return false;
    const bool grabbed = bool(GlobalShortcuts::shared().bind(GlobalShortcuts::stop, heldShortcut));
    QFile file(report);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringList{QString::number(QCoreApplication::applicationPid()), QCoreApplication::applicationFilePath(),
                               QString::number(QCoreApplication::arguments().size()),
                               grabbed ? QStringLiteral("grabbed") : QStringLiteral("taken")}
                       .join(QLatin1Char('\n'))
                       .toUtf8());
    return true;
}

TEST(PermissionWindowTest, ShowsEachPermissionsStateReadablyAndRestartsTheApplication) {
    if (reportAsTheRelaunchedCopy())
        return;

    // Each state: a grant button for what is missing, the restart always.
    struct State {
        bool screen;
        bool accessibility;
        const char* screenshot;
    };
    for (const State& c : {State{false, false, "recorder-permission-window-missing"},
                           State{true, false, "recorder-permission-window-accessibility-missing"},
                           State{true, true, "recorder-permission-window-granted"}}) {
        SCOPED_TRACE(c.screenshot);
        PermissionManager permissions(offering(c.screen, c.accessibility));
        PermissionWindow window(permissions);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(window.accessibilityCard().grant->isVisible(), !c.accessibility);
        EXPECT_EQ(window.screenRecordingCard().grant->isVisible(), !c.screen);
        EXPECT_TRUE(window.restartButton()->isVisible());
        // A symbol takes the size of the text style it is set in: the restart symbol the
        // title 2's, a status mark the headline's beside it, a grant symbol the body's.
        const auto square = [](TextStyle style) { return QSize(textStyleSize(style), textStyleSize(style)); };
        EXPECT_EQ(window.restartButton()->iconSize(), square(TextStyle::Title2));
        // The restart symbol is drawn in the button's text colour, not in the frame's green.
        const QImage restartSymbol =
            window.restartButton()->icon().pixmap(window.restartButton()->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < restartSymbol.height(); ++y)
            for (int x = 0; x < restartSymbol.width(); ++x)
                if (const QColor pixel = restartSymbol.pixelColor(x, y); pixel.alpha() == 255) {
                    ++opaque;
                    EXPECT_EQ(pixel.rgb(), NamedColor::primaryText().rgb()) << x << "," << y;
                }
        EXPECT_GT(opaque, 0);
        // One standard margin: around the column, the title and each card's contents; the
        // description has it at its sides.
        const int margin = window.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
        const QMargins allRound(margin, margin, margin, margin);
        EXPECT_GT(margin, 0);
        EXPECT_EQ(window.layout()->contentsMargins(), allRound);
        EXPECT_EQ(window.title()->contentsMargins(), allRound);
        EXPECT_EQ(window.description()->contentsMargins(), QMargins(margin, 0, margin, 0));
        for (const PermissionWindow::Card* card : {&window.accessibilityCard(), &window.screenRecordingCard()}) {
            SCOPED_TRACE(card->title->text().toStdString());
            EXPECT_EQ(card->mark->pixmap().deviceIndependentSize().toSize(), square(TextStyle::Headline));
            EXPECT_EQ(card->grant->iconSize(), square(TextStyle::Body));
            EXPECT_EQ(card->grant->parentWidget()->layout()->contentsMargins(), allRound);
        }
        EXPECT_FALSE(test::saveScreenshot(window, QString::fromLatin1(c.screenshot) + scaleSuffix()).isEmpty());
    }

    // Every text whole and apart in each language, with both permissions missing (the most to say).
    for (const QString& language : LocalizationTables::tableNames()) {
        SCOPED_TRACE(language.toStdString());
        LocalizationTables tables;
        tables.setTableName(language);
        QCoreApplication::installTranslator(&tables);
        PermissionManager permissions(offering(false, false));
        PermissionWindow window(permissions);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.size(), QSize(400, 500));
        EXPECT_EQ(window.restartButton()->text(), tables.text(QStringLiteral("restart_app")));
        // Once the wrapped texts have settled the layout.
        test::waitUntil([&] { return test::unreadableTexts(window, language).isEmpty(); });
        EXPECT_EQ(test::unreadableTexts(window, language).join(QLatin1Char('\n')).toStdString(), "");
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->isVisible())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_LE(label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height(),
                      label->height());
            if (!label->wordWrap()) {
                EXPECT_LE(label->sizeHint().width(), label->width());
            }
        }
        EXPECT_FALSE(test::saveScreenshot(window, QStringLiteral("recorder-permission-window-") + language + scaleSuffix())
                         .isEmpty());
        QCoreApplication::removeTranslator(&tables);
    }

    // Restart, as the application wires it: the registry's window, a click on the button, and the
    // delegate's quit, which starts this executable again once the event loop is told to end.
    WindowManager& windows = WindowManager::shared();
    ApplicationDelegate delegate(PermissionManager::shared());
    windows.setPermissionMaker(makePermissionWindow);
    windows.setRestartHandler([&delegate](std::function<void()> dropped) { delegate.relaunch(std::move(dropped)); });
    windows.showPermissionWindow();
    auto* window = qobject_cast<PermissionWindow*>(windows.window(WindowRegistry::permissionWindow));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QPushButton* restart = window->restartButton();
    ASSERT_TRUE(restart->isVisible());

    ASSERT_TRUE(GlobalShortcuts::shared().bind(GlobalShortcuts::stop, heldShortcut));

    QTemporaryDir reports;
    const QString report = reports.filePath(QStringLiteral("relaunched"));
    // The copy runs only this test, which then reports and ends.
    qputenv(relaunchReport, report.toUtf8());
    qputenv("GTEST_FILTER", "PermissionWindowTest.ShowsEachPermissionsStateReadablyAndRestartsTheApplication");
    test::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    // In the display's pixels: one screen, at the application's scale.
    input.click((QPointF(restart->mapToGlobal(restart->rect().center())) * restart->devicePixelRatioF()).toPoint());
    // The event loop ends with the quit; without it the deadline ends it with 1.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(test::busyMachineTimeout);
    EXPECT_EQ(QApplication::exec(), 0) << "the application did not quit";
    deadline.stop();
    EXPECT_TRUE(delegate.hasTerminated());

    EXPECT_TRUE(test::waitUntil([&] { return QFile(report).size() > 0; }, std::chrono::seconds(20)))
        << "no new process started";
    qunsetenv(relaunchReport);
    qunsetenv("GTEST_FILTER");
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList relaunched = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(relaunched.size(), 4);
    EXPECT_NE(relaunched[0].toLongLong(), QCoreApplication::applicationPid()) << "not a process of its own";
    EXPECT_EQ(relaunched[1], QCoreApplication::applicationFilePath());
    EXPECT_EQ(relaunched[2], QStringLiteral("1")) << "started with arguments";
    EXPECT_EQ(relaunched[3], QStringLiteral("grabbed")) << "the global shortcut was still held by the first process";
}

} // namespace
