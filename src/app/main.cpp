#include "app/engine_wiring.h"
#include "app/termination_signals.h"
#include "app/window_makers.h"
#include "base/application_identity.h"
#include "base/logging.h"
#include "base/memory_allocator.h"
#include "base/settings_keys.h"
#include "platform/media/work_file.h"
#include "platform/x11/x11_display_reach.h"
#include "project/app_language.h"
#include "project/file_path_manager.h"
#include "recording/permission_manager.h"
#include "shell/application_delegate.h"
#include "shell/interrupted_recordings.h"
#include "shell/recent_files_manager.h"
#include "shell/single_instance.h"
#include "shell/update_controller.h"
#include "shell/window_manager.h"
#include "ui/common/accessible_combo_box.h"
#include "ui/common/own_keys.h"
#include "ui/common/text_styles.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QThreadPool>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The projects named on the command line (the file manager hands ".qvrx" folders this way).
QStringList projectArguments(const QStringList& arguments) {
    QStringList files;
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            files << QFileInfo(argument).absoluteFilePath();
    }
    return files;
}

// Why the toolkit's X11 platform, when it is the only one it would try, finds no X server (it
// would abort with a message about reinstalling); nothing when one answers.
std::optional<QString> unreachableDisplayMessage(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const qv::ToolkitDisplayChoice choice = qv::toolkitDisplayChoice(arguments);
    if (!choice.onlyX11)
        return std::nullopt;
    const qv::LanguageManager language;
    switch (qv::reachX11Display(choice.xDisplay)) {
    case qv::X11DisplayReach::reached: return std::nullopt;
    case qv::X11DisplayReach::unset: return language.localized(QStringLiteral("no_x11_display_unset"));
    case qv::X11DisplayReach::refused:
        return language.localized(QStringLiteral("no_x11_display_refused"))
            .arg(choice.xDisplay.isEmpty() ? qEnvironmentVariable("DISPLAY") : choice.xDisplay);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    qv::configureMemoryAllocator();
    qv::setApplicationIdentity();
    // Answered before any display or running instance is looked for.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quorvex %s (%s)\n", qPrintable(QCoreApplication::applicationVersion()),
                        qPrintable(qv::applicationBuildNumber()));
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // In the language chosen in the settings, as the windows would speak.
            std::printf("%s\n", qPrintable(qv::LanguageManager().localized(QStringLiteral("command_line_usage"))));
            return 0;
        }
    }
    if (const std::optional<QString> unreachable = unreachableDisplayMessage(argc, argv)) {
        std::fprintf(stderr, "quorvex: %s\n", qPrintable(*unreachable));
        return 1;
    }
    QApplication application(argc, argv);
    // A text with no style of its own is body text.
    qv::useBodyAsApplicationFont();
    qv::registerNamedComboBoxes();
    // Every window answers the keyboard one way: Return presses the focused button, whose focus shows.
    qv::followKeyboardFocus();
    // Closing the last window leaves the application running with its tray icon.
    application.setQuitOnLastWindowClosed(false);
    application.setWindowIcon(QIcon(QStringLiteral(":/shell/quorvex.svg")));
    application.setDesktopFileName(QStringLiteral("quorvex"));

    qv::appLogger();
    const QStringList files = projectArguments(application.arguments());
    auto* instance = new qv::SingleInstance(qv::SingleInstance::defaultKey(), &application);
    if (instance->sendToRunningInstance(files))
        return 0;
    instance->listen();

    QV_LOG_INFO("Quorvex {} starting", QCoreApplication::applicationVersion());
    // What exports killed before they ended left in their folders goes, off the main thread;
    // the work files of exports still running (another Quorvex's) stay.
    qv::WorkFile::setNotesFolder(qv::FilePathManager::exportWorkFileNotesDirectory());
    QThreadPool::globalInstance()->start([] { qv::WorkFile::removeAbandoned(); });

    qv::WindowManager& windows = qv::WindowManager::shared();
    qv::WindowRegistry::setShared(&windows);
    qv::installWindowMakers(windows);
    qv::wireRecordingEngine(windows);

    qv::ApplicationDelegate delegate(qv::PermissionManager::shared());
    delegate.setSingleInstance(instance);
    windows.setRestartHandler([&delegate](std::function<void()> dropped) { delegate.relaunch(std::move(dropped)); });
    qv::UpdateController::shared().updater().setRelaunchHandler([&delegate] { delegate.relaunch(); });
    windows.setRecentFileHandler(
        [](const QString& projectDirectory) { qv::RecentFilesManager::shared().addRecentFile(projectDirectory); });
    QObject::connect(instance, &qv::SingleInstance::openRequested, &delegate, [&delegate](const QStringList& opened) {
        if (opened.isEmpty())
            delegate.reopen();
        for (const QString& file : opened)
            delegate.openFile(file);
    });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    // A signal (logout, systemd, kill) and the session manager's quit ask nothing.
    qv::handleTerminationSignals([&delegate] { delegate.terminateWithoutQuestions(); });
    application.installEventFilter(&delegate);

    delegate.applicationWillFinishLaunching();
    for (const QString& file : files)
        delegate.openFile(file);
    delegate.applicationDidFinishLaunching();
    // Recordings killed before they could finish their files are finished now, off the main
    // thread, listed in the recent files and named to the user in a notice that comes after
    // (above) the first window; a recording that is running is left alone.
    qv::finishInterruptedRecordings(qv::FilePathManager::shared().projectsDirectory(), qv::RecentFilesManager::shared(),
                                    [](const qv::RecoveryReport& report) {
                                        qv::showRecoveredRecordingsNotice(qv::recoveredProjects(report));
                                    });
    const int status = application.exec();
    qv::WindowRegistry::setShared(nullptr);
    return status;
}
