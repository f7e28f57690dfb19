#pragma once

#include "project/mouse_event.h"
#include "project/timeline_zoom_group.h"
#include "scene/spring_animation.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <utility>
#include <vector>

namespace qv {

// A stretch of output frames by sample index, both ends included.
struct FrameRange {
    qsizetype first = 0;
    qsizetype last = 0;

    bool operator==(const FrameRange&) const = default;
};

// One follow segment of the camera path: while the samples of this stretch stay in the box
// around `scalePoint`, the camera looks at it.
struct ZoomGroup {
    qsizetype startGroupIndex = 0;
    qsizetype endGroupIndex = 0; // inclusive
    QPointF scalePoint;
    float zoom = 1;

    bool operator==(const ZoomGroup&) const = default;
};

struct AutoZoomRanges {
    std::vector<std::pair<double, double>> stretches; // seconds, first and last activity
    std::vector<FrameRange> ranges;
};

// The zoom at one moment: the focus in pixels of the recorded video, the zoom factor and the
// camera overlay's scale (1 outside blocks, 1.5 while zoomed in).
struct ZoomState {
    double focusX = 0;
    double focusY = 0;
    double zoom = 1;
    double cameraScale = 1;
};

// Maps pixels of the recorded video (origin top left, y down) onto the video plane of the
// scene, `planeWidth` × `planeHeight` centred on the origin with y up.
struct PlaneMapping {
    double inputWidth = 1;
    double inputHeight = 1;
    double resolutionWidth = 1;
    double resolutionHeight = 1;
    float planeWidth = 1;
    float planeHeight = 1;

    ScenePoint toPlane(double x, double y) const;
};

// The scene's computations on its sample lists, without state.
struct SceneCalculator {
    // One sample per output frame (frame i at i / fps), each taking an event found by a binary
    // search over the time-sorted events, with the left button's pressed state, followed by the
    // removal of cursor-shape flicker shorter than 0.1 s. A frame count that is not finite or is
    // negative, or an fps that is not positive, gives no samples.
    static QList<PointTS> resampleEvents(const QList<MouseEvent>& events, double frameCount, double fps);
    // Relabels every run of one cursor name shorter than `minimumRun` seconds with the name of
    // the last run that lasted long enough.
    static void filterCursorFlicker(QList<PointTS>& samples, double minimumRun);

    static QList<NormalizedPointData> normalizePoints(const QList<PointTS>& samples,
                                                            const PlaneMapping& mapping);
    // The cursor's spring-smoothed samples on the plane, with their extreme velocities.
    struct SmoothedCursor {
        QList<NormalizedPointDataWithVelocity> positions;
        VelocityExtremes extremes;
    };
    static SmoothedCursor smoothCursor(const QList<PointTS>& samples, const PlaneMapping& mapping);

    // Stretches of activity (presses, drags, keys) separated by pauses longer than `gap`, as
    // frame ranges of `sampleCount` samples.
    static AutoZoomRanges autoZoomRanges(const QList<MouseEvent>& events, qsizetype sampleCount, double gap,
                                         double fps);
    // One automatic block per range, a second before and after its activity, clipped at 0 and
    // at `duration`.
    static QList<TimelineZoomGroup> makeZoomGroups(const QList<PointTS>& samples,
                                                   const std::vector<FrameRange>& ranges,
                                                   const std::vector<float>& zooms, double duration);

    // Where the centre of a view zoomed by `zoom` may lie so that it stays inside the frame: the
    // point itself when allowed, else the point moved toward the frame centre onto the border of
    // the allowed rectangle. At a zoom of 1 or less only the centre is allowed.
    static QPointF clampCenter(QPointF point, double zoom, QSizeF frame);

    // The follow segments of each range: the focus moves only when a sample leaves the box of
    // 0.85 of the zoomed view around it. A range whose first frame has no sample gets none.
    static std::vector<std::vector<ZoomGroup>> cameraFollowSegments(const QList<PointTS>& samples,
                                                                    const std::vector<FrameRange>& ranges,
                                                                    const std::vector<float>& zooms, QSizeF frame);

    // The camera focus of every frame from `startIndex` on (the first segment covering the
    // frame, clamped for the zoom of the first range covering it; else the sample itself),
    // followed by the camera spring from `startIndex` on.
    static void cameraPath(const std::vector<std::vector<ZoomGroup>>& segmentLists, const QList<PointTS>& samples,
                           QList<PointTSWithVelocity>& path, qsizetype startIndex, QSizeF frame);

    // The zoom at time `t` (seconds on the edited timeline) from the first enabled block that
    // contains it, eased in and out over a second; `currentSample` is the camera path's sample of
    // the current frame.
    static ZoomState evaluateZoom(const PointTSWithVelocity& currentSample, const QList<TimelineZoomGroup>& blocks,
                                  const QList<PointTSWithVelocity>& path, QSizeF frame, double fps, double t);
};

} // namespace qv
