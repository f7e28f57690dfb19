#pragma once

#include <QMatrix4x4>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QSizeF>

#include <vector>

namespace qv {

struct Material;

// What one plane of a frame can do to the target, in its own units (origin at the plane's
// bottom-left corner, as the fragment programs see it).
struct PlaneFootprint {
    QMatrix4x4 modelViewProjection; // maps the plane's centred coordinates to clip space
    QSizeF size;
    QRectF reach;   // outside this box drawing the plane leaves the target as it is
    QRectF inert;   // inside this box too (a shadow multiplying by 1); may be empty
    std::vector<QRectF> opaque; // inside these boxes the plane replaces what lies below
    bool writesDepth = true;
};

// The footprint of a plane with a material: a cut-out changes nothing outside its shape, a
// shadow nothing outside its soft band, and a plane that covers with full alpha (`opaqueFill`:
// an opaque frame or colour at full opacity with the standard program) hides what lies below
// inside its shape. Lengths of the shape that depend on the pixel size are left to
// drawRegions(), which keeps two pixels clear of every edge.
PlaneFootprint planeFootprint(const Material& material, const QMatrix4x4& modelViewProjection, QSizeF size,
                              float opacity, bool opaqueFill);

// Every pixel that drawing the part of the plane inside `box` (plane units) can change, in
// window coordinates; empty for an empty box.
QRect windowReach(const PlaneFootprint& plane, const QRectF& box, QSize target);

// Every plane lies flat at a single depth and none lies behind one drawn before it: later
// planes are never kept out by the depth test, so what an earlier plane leaves in the depth
// buffer never matters.
bool planesBackToFront(const std::vector<PlaneFootprint>& planes);

// Where one plane is drawn, in window coordinates (as glScissor takes them).
struct PlaneRegion {
    QRegion region;  // every pixel to draw
    QRegion solid;   // the part where the plane writes full alpha whatever its shape's edge
};

// For planes drawn in this order into a target of `target` pixels, where each must be drawn
// for the same picture: inside its reach, outside its inert box, and outside the opaque boxes
// of the planes drawn after it.
// Hiding by later planes is used only when the planes come back to front (`backToFront`, as
// planesBackToFront() gives it). Boxes are mapped outward (reach) or inward (inert, opaque)
// with two pixels to spare, so rounding on the GPU never decides a pixel.
std::vector<PlaneRegion> drawRegions(const std::vector<PlaneFootprint>& planes, QSize target, bool backToFront);

} // namespace qv
