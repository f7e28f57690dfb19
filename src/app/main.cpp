#include "base/application_identity.h"
#include "base/logging.h"
#include "base/settings_keys.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    qv::setApplicationIdentity();
    QApplication application(argc, argv);

    qv::appLogger();
    qv::UserDefaults::registerLaunchDefaults();
    QV_LOG_INFO("Quorvex {} starting", QCoreApplication::applicationVersion());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvex"));
    window.resize(960, 600);
    window.show();
    return application.exec();
}
