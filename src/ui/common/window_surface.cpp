#include "ui/common/window_surface.h"

#include "platform/x11/display_server_fence.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>

namespace qv {

namespace {

// Child of the window whose paints it paces: it places a mark in the X server's requests after
// each paint, and holds back a paint asked for before the server reached the mark, polling for
// it meanwhile.
class PaintPacer : public QObject {
public:
    PaintPacer(QWidget& window, std::unique_ptr<DisplayServerFence> fence)
        : QObject(&window), m_window(window), m_fence(std::move(fence)) {
        setObjectName(QStringLiteral("paintPacer"));
        m_poll.setTimerType(Qt::PreciseTimer);
        m_poll.setInterval(2);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (!m_fence->passed())
                return;
            m_poll.stop();
            // Qt posts no new request while the one held back is outstanding.
            QCoreApplication::postEvent(&m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        });
        m_window.installEventFilter(this);
    }

    void watchWindowHandle() {
        QWindow* handle = m_window.windowHandle();
        if (handle == m_handle)
            return;
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        if (m_handle)
            m_handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::UpdateRequest) {
            if (!m_fence->passed()) {
                m_poll.start();
                return true;
            }
            markAfterPaint();
        } else if (watched == m_handle && event->type() == QEvent::Expose) {
            // An exposure paints at once, as Qt must; the next paint is paced by it.
            markAfterPaint();
        }
        return false;
    }

private:
    void markAfterPaint() {
        // Queued, so that the mark follows the paint's copy to the server.
        QMetaObject::invokeMethod(this, [this] { m_fence->place(); }, Qt::QueuedConnection);
    }

    QWidget& m_window;
    std::unique_ptr<DisplayServerFence> m_fence;
    QPointer<QWindow> m_handle;
    QTimer m_poll;
};

} // namespace

void prepareWindowSurface(QWidget& window) {
    QBackingStore* store = window.backingStore();
    if (!store || !window.isWindow())
        return;
    // The repaint manager keeps a surface of the window's size: made now, the first paint uses it.
    if (store->size() != window.size())
        store->resize(window.size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (!image || image->isNull())
        return;
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(image->constBits());
    const uintptr_t first = start & ~(page - 1);
    // One call maps every page (5–8 ms for a full-HD surface), where the paint would fault them in
    // one by one; the pages keep what they hold. A failure leaves them to the paint.
    madvise(reinterpret_cast<void*>(first), start + size_t(image->sizeInBytes()) - first, MADV_POPULATE_WRITE);
}

void paceWindowPaints(QWidget& window) {
    if (!window.isWindow())
        return;
    if (auto* pacer = window.findChild<PaintPacer*>(QStringLiteral("paintPacer"), Qt::FindDirectChildrenOnly)) {
        pacer->watchWindowHandle();
        return;
    }
    if (auto fence = DisplayServerFence::forApplication())
        (new PaintPacer(window, std::move(fence)))->watchWindowHandle();
}

} // namespace qv
