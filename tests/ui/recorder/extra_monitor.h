#pragma once

namespace qv::test {

// A second display on the test's X server while it lives: a RandR monitor of its own over part
// of the screen, which Qt, the display list and the capture all see.
class ExtraMonitor {
public:
    // With takeOutput the monitor holds the screen's output, in place of the server's own one.
    ExtraMonitor(const char* name, int x, int y, int width, int height, bool takeOutput = false);
    ~ExtraMonitor();
    ExtraMonitor(const ExtraMonitor&) = delete;
    ExtraMonitor& operator=(const ExtraMonitor&) = delete;

private:
    void* m_connection = nullptr;
    unsigned m_root = 0;
    unsigned m_name = 0;
};

} // namespace qv::test
