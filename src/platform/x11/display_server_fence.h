#pragma once

#include <memory>

struct xcb_connection_t;

namespace qv {

// A mark in the stream of requests the application's own connection to the X server (the one
// Qt's windows use) carries, which tells without waiting whether the server has handled every
// request sent before it. A window's thread asks it where it would otherwise wait for the server,
// e.g. before a paint that would first make Qt wait until the server has copied the last one.
class DisplayServerFence {
public:
    // Null where the application does not talk to an X server.
    static std::unique_ptr<DisplayServerFence> forApplication();
    ~DisplayServerFence();
    DisplayServerFence(const DisplayServerFence&) = delete;
    DisplayServerFence& operator=(const DisplayServerFence&) = delete;

    // Places the mark after every request sent so far, in place of an earlier one.
    void place();
    // Whether the server has reached the mark; true when none is placed or the connection broke.
    bool passed();

private:
    explicit DisplayServerFence(xcb_connection_t* connection);

    xcb_connection_t* m_connection;
    unsigned int m_sequence = 0;
    bool m_placed = false;
};

} // namespace qv
