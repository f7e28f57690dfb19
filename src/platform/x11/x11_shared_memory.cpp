#include "platform/x11/x11_shared_memory.h"

#include "platform/x11/xcb_connection.h"

#include <sys/mman.h>
#include <unistd.h>

namespace qv::x11 {

std::unique_ptr<SharedSegment> SharedSegment::attach(xcb_connection_t* connection, size_t size) {
    const int fd = memfd_create("quorvex-screen-image", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (ftruncate(fd, off_t(size)) != 0) {
        close(fd);
        return nullptr;
    }
    // Populated now: the encoder's first read of each buffer would otherwise fault in 2,000 pages
    // while the recording starts, late enough to lose screen ticks.
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<SharedSegment> segment(new SharedSegment(static_cast<uchar*>(memory), size));
    segment->m_id = xcb_generate_id(connection);
    // libxcb sends the descriptor and closes it.
    XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment->m_id, fd, 0)));
    if (error)
        return nullptr;
    return segment;
}

SharedSegment::~SharedSegment() {
    munmap(m_memory, m_size);
}

} // namespace qv::x11
