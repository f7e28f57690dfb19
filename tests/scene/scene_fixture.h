#pragma once

#include "project/stream_type.h"
#include "scene/scene3d.h"

#include <QSize>
#include <QString>

namespace qv::test {

// A recorded project made by the test itself: a 6 s screen video (320 × 180, 30 fps) and a
// 4:3 camera video written with the media writer, on request the microphone and system-audio
// files (tones), the two event files, two cursor images with their list, and "project.json",
// whose recording metadata names the optional tracks made.
//
// Mouse: moves at 0 s (100, 50) and 1 s; a left click at 2.0–2.2 s at (160, 90); the I-beam at
// (300, 170) from 3 s; back to the arrow at (40, 150) at 5.5 s. Keys: pressed at 4.0 s and
// released at 4.1 s. The activity gives one automatic block, 1.0 s to 245/60 + 1 s.
struct SceneFixtureOptions {
    StreamType streamType = StreamType::Screen;
    bool withCamera = true;
    bool withAudio = false;
    QSize screenSize{320, 180}; // another shape, a portrait recording say
};

// A new project folder below `parent` (media made once per process and copied in).
QString makeFixtureProject(const QString& parent, const SceneFixtureOptions& options = {});

// What the scenes under test read from outside the project.
SceneEnvironment fixtureEnvironment();

} // namespace qv::test
