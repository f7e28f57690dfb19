#pragma once

// Internal to the X11 backend: nothing outside src/platform/x11 includes this header.

#include <QtGlobal>

#include <xcb/shm.h>

#include <cstddef>
#include <memory>

namespace qv::x11 {

// A memfd segment mapped here and lent to the server (MIT-SHM 1.2), into which the server
// writes images without copying them through the connection. Its pages are mapped in when made,
// so no first read of it faults them in. The server's attachment ends with detach() or with the
// connection; the mapping with this object, which may outlive the connection.
class SharedSegment {
public:
    // Null when it cannot be mapped or the server refuses it.
    static std::unique_ptr<SharedSegment> attach(xcb_connection_t* connection, size_t size);
    ~SharedSegment();
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    void detach(xcb_connection_t* connection) const { xcb_shm_detach(connection, m_id); }

    uchar* memory() const { return m_memory; }
    size_t size() const { return m_size; }
    xcb_shm_seg_t id() const { return m_id; }

private:
    SharedSegment(uchar* memory, size_t size) : m_memory(memory), m_size(size) {}

    uchar* m_memory;
    size_t m_size;
    xcb_shm_seg_t m_id = XCB_NONE;
};

} // namespace qv::x11
