#pragma once

#include <QString>

namespace qv::test {

// A crash-safe file as a killed recording leaves it: `frames` frames of a 64 × 48 video at 30 fps,
// or none, or an audio track without samples; with the recording's lock left beside it, naming a
// process that is gone.
void writeKilledRecording(const QString& path, int frames, bool video);

} // namespace qv::test
