#include "ui/common/window_surface.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace qv {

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

} // namespace qv
