#pragma once

namespace qv {

// Mass, stiffness and damping of one of the scene's springs.
struct SpringParameters {
    double mass = 1;
    double stiffness = 170;
    double damping = 26;
};

// The three springs of the composed video, all slightly under critical damping.
namespace Springs {
inline constexpr SpringParameters cursor{1, 170, 26};
inline constexpr SpringParameters cameraPath{4, 280, 60};
inline constexpr SpringParameters zoomEase{1, 75, 16};
} // namespace Springs

struct SpringStep {
    double position = 0;
    double velocity = 0; // per millisecond
};

// A damped spring solved in closed form, so a step over any elapsed time is exact and the
// result does not depend on the frame rate or the spacing of the samples.
struct SpringPhysics {
    // From `from` toward `to` over `elapsedSeconds`, starting with `initialVelocity` (units per
    // millisecond). A spring at or above critical damping takes the critically damped form at
    // its natural frequency.
    static SpringStep springStep(double from, double to, double elapsedSeconds, const SpringParameters& spring,
                                 double initialVelocity);
};

} // namespace qv
