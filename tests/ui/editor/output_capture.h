#pragma once

#include <memory>
#include <vector>

namespace qv::test {

// What the default output plays (the test sound server's null sink), taken from its monitor as
// 48 kHz mono from construction to samples().
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    std::vector<float> samples() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qv::test
