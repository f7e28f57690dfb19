#include "base/application_identity.h"
#include "base/logging.h"
#include "base/settings_keys.h"
#include "project/file_path_manager.h"
#include "recording/recording_recovery.h"

#include <QApplication>
#include <QMainWindow>
#include <QThreadPool>

namespace {

// Recordings killed before they could finish their files are finished at the next start,
// off the main thread; a recording that is running holds its folder and is left alone.
void finishKilledRecordings() {
    const QString projects = qv::FilePathManager::shared().projectsDirectory();
    QThreadPool::globalInstance()->start([projects] {
        const qv::RecoveryReport report = qv::finishUnfinishedRecordings(projects);
        for (const QString& file : report.finished)
            QV_LOG_INFO("Finished the media of an interrupted recording: {}", file);
        for (const qv::Error& failure : report.failures)
            QV_LOG_ERROR("Could not finish an interrupted recording: {}", failure.message);
    });
}

} // namespace

int main(int argc, char** argv) {
    qv::setApplicationIdentity();
    QApplication application(argc, argv);

    qv::appLogger();
    qv::UserDefaults::registerLaunchDefaults();
    QV_LOG_INFO("Quorvex {} starting", QCoreApplication::applicationVersion());
    finishKilledRecordings();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvex"));
    window.resize(960, 600);
    window.show();
    return application.exec();
}
