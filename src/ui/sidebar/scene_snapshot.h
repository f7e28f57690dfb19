#pragma once

#include <QFuture>
#include <QImage>
#include <QSize>

namespace qv {

class Scene3D;

// The editor scene's frame at a time of the edited timeline as a still, made off the main
// thread: a copy of the scene's settings is composed with the recorded screen and camera
// pictures of that time on the offscreen renderer. The scene's settings are read at the call;
// later edits do not reach the still. A null image when the frame cannot be made (no
// recording, no GPU context); the reason is logged.
QFuture<QImage> snapshotSceneFrame(const Scene3D& scene, double time, QSize size);

} // namespace qv
