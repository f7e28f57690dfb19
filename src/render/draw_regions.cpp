#include "render/draw_regions.h"

#include "scene/scene_node.h"

#include <QVector4D>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

// Pixels kept clear of every mapped edge: the GPU's rounding and the one-pixel smoothing of
// the shape masks stay inside it.
constexpr double pixelMargin = 2;

float uniformValue(const Material& material, const char* name) {
    const auto found = material.uniforms.find(name);
    return found == material.uniforms.end() ? 0.0f : found->second;
}

QRectF centredBox(double centreX, double centreY, double halfWidth, double halfHeight) {
    return {centreX - halfWidth, centreY - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

// A box of the shadow program's texture space (u right, v down, over the whole plane) in plane units.
QRectF planeBoxOfTextureBox(const QRectF& box, QSizeF size) {
    return QRectF(QPointF(box.left() * size.width(), (1 - box.bottom()) * size.height()),
                  QPointF(box.right() * size.width(), (1 - box.top()) * size.height()));
}

// The shadow programs write exactly 1 (a multiply that changes nothing) beyond 2 b outside the
// shifted outline and wherever the unshifted outline's distance is at most −0.002, and
// everywhere when the shadow is off or fully transparent.
void setShadowBoxes(PlaneFootprint& footprint, const Material& material, float opacity) {
    const bool camera = material.program == ShaderProgram::CameraShadow;
    const float shadowSize = uniformValue(material, "shadowSize");
    const float strength = uniformValue(material, "shadowOpacity") * opacity;
    if (!(shadowSize >= 0.0001f) || strength == 0) {
        footprint.reach = {};
        return;
    }
    const double width = uniformValue(material, "cardWidthUV");
    const double height = uniformValue(material, "cardHeightUV");
    const double centreU = 0.5 + uniformValue(material, camera ? "cameraOffsetU" : "videoOffsetU");
    const double centreV = 0.5 + uniformValue(material, camera ? "cameraOffsetV" : "videoOffsetV");
    const double radius = uniformValue(material, "corner") * std::min(width, height);
    const double blur = 0.01 + uniformValue(material, "shadowBlur") * 0.04;
    const double shift = shadowSize * 0.015;
    const float shape = uniformValue(material, "shapeType");
    const bool circle = camera && shape < 0.5f;
    const bool square = camera && !circle && shape < 1.5f;
    const double halfShort = std::min(width, height) / 2;
    const double halfWidth = circle || square ? halfShort : width / 2;
    const double halfHeight = circle || square ? halfShort : height / 2;
    if (!std::isfinite(halfWidth + halfHeight + centreU + centreV + radius + blur + shift) || halfWidth <= 0 ||
        halfHeight <= 0 || radius < 0 || blur < 0)
        return;

    const double spread = 2 * blur;
    footprint.reach = planeBoxOfTextureBox(
        centredBox(centreU, centreV + shift, halfWidth + spread, halfHeight + spread), footprint.size);
    const double band = 0.002;
    const double innerWidth = circle ? (halfShort - band) / std::numbers::sqrt2 : halfWidth - radius - band;
    const double innerHeight = circle ? innerWidth : halfHeight - radius - band;
    if (innerWidth > 0 && innerHeight > 0)
        footprint.inert = planeBoxOfTextureBox(centredBox(centreU, centreV, innerWidth, innerHeight), footprint.size);
}

// The standard program draws nothing (alpha 0, which the alpha blend leaves as it was)
// outside its mask's box, and full alpha well inside the shape when its fill is opaque.
void setStandardBoxes(PlaneFootprint& footprint, const Material& material, bool opaque) {
    const ShapeMask& mask = material.mask;
    const QRectF plane(QPointF(0, 0), footprint.size);
    if (mask.kind == ShapeMask::Kind::None) {
        if (opaque)
            footprint.opaque = {plane};
        return;
    }
    if (!mask.rect.isValid())
        return;
    footprint.reach = mask.rect & plane;
    if (!opaque)
        return;
    const QPointF centre = mask.rect.center();
    const double halfWidth = mask.rect.width() / 2;
    const double halfHeight = mask.rect.height() / 2;
    if (mask.kind == ShapeMask::Kind::Ellipse) {
        // The box inscribed in the ellipse.
        footprint.opaque = {centredBox(centre.x(), centre.y(), halfWidth / std::numbers::sqrt2,
                                       halfHeight / std::numbers::sqrt2) & plane};
        return;
    }
    // A rounded rectangle is whole but for its corners: a cross of two boxes.
    const double radius = std::clamp(mask.cornerRadius, 0.0, std::min(halfWidth, halfHeight));
    footprint.opaque = {centredBox(centre.x(), centre.y(), halfWidth - radius, halfHeight) & plane,
                        centredBox(centre.x(), centre.y(), halfWidth, halfHeight - radius) & plane};
}

struct WindowMapping {
    const QMatrix4x4& mvp;
    QSizeF size;
    QSize target;

    // Corners of a plane-unit box in window coordinates; false when they cannot be had.
    bool bounds(const QRectF& box, double& left, double& bottom, double& right, double& top) const {
        left = bottom = HUGE_VAL;
        right = top = -HUGE_VAL;
        for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
            const QVector4D clip = mvp.map(QVector4D(float(corner.x() - size.width() / 2),
                                                     float(corner.y() - size.height() / 2), 0, 1));
            if (!(clip.w() > 0))
                return false;
            const double x = (double(clip.x()) / clip.w() + 1) / 2 * target.width();
            const double y = (double(clip.y()) / clip.w() + 1) / 2 * target.height();
            if (!std::isfinite(x) || !std::isfinite(y))
                return false;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
        return true;
    }

    // Every pixel whose centre may lie in the box.
    QRect outward(const QRectF& box) const {
        double left, bottom, right, top;
        if (!bounds(box, left, bottom, right, top))
            return QRect(QPoint(0, 0), target);
        return pixels(std::floor(left - 0.5) - pixelMargin, std::floor(bottom - 0.5) - pixelMargin,
                      std::ceil(right - 0.5) + pixelMargin, std::ceil(top - 0.5) + pixelMargin);
    }

    // Only pixels whose centres surely lie in the box.
    QRect inward(const QRectF& box) const {
        double left, bottom, right, top;
        if (box.isEmpty() || !bounds(box, left, bottom, right, top))
            return {};
        return pixels(std::ceil(left - 0.5) + pixelMargin, std::ceil(bottom - 0.5) + pixelMargin,
                      std::floor(right - 0.5) - pixelMargin, std::floor(top - 0.5) - pixelMargin);
    }

    QRect pixels(double left, double bottom, double right, double top) const {
        const auto clamped = [](double value) { return int(std::clamp(value, -1e6, 1e6)); };
        const QRect rect(QPoint(clamped(left), clamped(bottom)), QPoint(clamped(right), clamped(top)));
        return rect & QRect(QPoint(0, 0), target);
    }
};

// Window x and y follow the plane's x and y alone, and the plane's depth is one value.
bool isAxisAligned(const QMatrix4x4& m) {
    return m(0, 1) == 0 && m(1, 0) == 0 && m(3, 0) == 0 && m(3, 1) == 0 && m(2, 0) == 0 && m(2, 1) == 0 &&
           m(3, 3) > 0;
}

bool isFlat(const QMatrix4x4& m) {
    return m(2, 0) == 0 && m(2, 1) == 0 && m(3, 0) == 0 && m(3, 1) == 0 && m(3, 3) > 0;
}

float depthOf(const QMatrix4x4& m) {
    return m(2, 3) / m(3, 3);
}

} // namespace

QRect windowReach(const PlaneFootprint& plane, const QRectF& box, QSize target) {
    if (box.isEmpty())
        return {};
    return WindowMapping{plane.modelViewProjection, plane.size, target}.outward(box);
}

bool planesBackToFront(const std::vector<PlaneFootprint>& planes) {
    for (size_t i = 0; i < planes.size(); ++i) {
        if (!isFlat(planes[i].modelViewProjection))
            return false;
        if (i > 0 && depthOf(planes[i].modelViewProjection) > depthOf(planes[i - 1].modelViewProjection))
            return false;
    }
    return true;
}

PlaneFootprint planeFootprint(const Material& material, const QMatrix4x4& modelViewProjection, QSizeF size,
                              float opacity, bool opaqueFill) {
    PlaneFootprint footprint;
    footprint.modelViewProjection = modelViewProjection;
    footprint.size = size;
    footprint.reach = QRectF(QPointF(0, 0), size);
    footprint.writesDepth = material.writesDepth;
    // Culling removes a single-sided plane seen from behind (the projection turns y over, so
    // a plane facing the camera has a negative determinant).
    const QMatrix4x4& m = modelViewProjection;
    if (!material.doubleSided && m(3, 0) == 0 && m(3, 1) == 0 && m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0) >= 0) {
        footprint.reach = {};
        return footprint;
    }
    if (material.program == ShaderProgram::Standard) {
        if (material.blend == BlendMode::Alpha)
            setStandardBoxes(footprint, material, opaqueFill && opacity == 1);
    } else if (material.blend == BlendMode::Multiply) {
        setShadowBoxes(footprint, material, opacity);
    }
    return footprint;
}

std::vector<PlaneRegion> drawRegions(const std::vector<PlaneFootprint>& planes, QSize target, bool backToFront) {
    std::vector<PlaneRegion> regions(planes.size());
    QRegion hidden;  // by the opaque planes drawn later
    for (size_t i = planes.size(); i-- > 0;) {
        const PlaneFootprint& plane = planes[i];
        const WindowMapping mapping{plane.modelViewProjection, plane.size, target};
        // Skipping pixels of a plane that writes depth changes what later planes may cover,
        // unless nothing is ever kept out by the depth test.
        if (plane.writesDepth && !backToFront) {
            regions[i].region = QRegion(QRect(QPoint(0, 0), target));
            continue;
        }
        if (plane.reach.isEmpty())
            continue;
        QRegion region(mapping.outward(plane.reach));
        const bool aligned = isAxisAligned(plane.modelViewProjection);
        if (aligned)
            region -= mapping.inward(plane.inert);
        region -= hidden;
        QRegion opaque;
        if (aligned)
            for (const QRectF& box : plane.opaque)
                opaque += mapping.inward(box);
        // A plane beyond the near or far plane is clipped away: it covers nothing.
        const float depth = depthOf(plane.modelViewProjection);
        const bool inDepthRange = depth > -1 && depth < 1;
        regions[i] = {region, inDepthRange ? region & opaque : QRegion()};
        if (backToFront && inDepthRange)
            hidden += opaque;
    }
    return regions;
}

} // namespace qv
