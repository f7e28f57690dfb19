#pragma once

#include <memory>
#include <vector>

namespace qv::test {

// What the default output plays (the test sound server's null sink), taken from its monitor as
// 48 kHz mono from the end of construction to samples(). Construction waits until the monitor
// delivers sound as fast as the clock runs.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    std::vector<float> samples() const;

private:
    void waitUntilStreaming();

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qv::test
