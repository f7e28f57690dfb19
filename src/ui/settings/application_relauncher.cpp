#include "ui/settings/application_relauncher.h"

#include "base/logging.h"

#include <QCoreApplication>
#include <QProcess>

namespace qv {

ApplicationRelauncher::ApplicationRelauncher(Starter starter, Quitter quitter)
    : m_starter(std::move(starter)), m_quitter(std::move(quitter)) {
    if (!m_quitter) m_quitter = [] { QCoreApplication::quit(); };
    if (!m_starter)
        m_starter = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
}

void ApplicationRelauncher::relaunch() {
    auto* application = QCoreApplication::instance();
    if (!application) return;
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, [starter = m_starter, program, arguments] {
        if (!starter(program, arguments)) QV_LOG_ERROR("Could not start {} again", program.toStdString());
    }, Qt::SingleShotConnection);
    m_quitter();
}

} // namespace qv
