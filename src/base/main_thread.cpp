#include "base/main_thread.h"

#include "base/logging.h"

#include <QCoreApplication>
#include <QThread>

namespace qv {

void runOnMainThread(std::function<void()> body) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        QV_LOG_ERROR("No application object: main-thread task dropped");
        return;
    }
    QMetaObject::invokeMethod(application, std::move(body), Qt::QueuedConnection);
}

bool isMainThread() {
    QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace qv
