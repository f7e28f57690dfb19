#version 330 core

// A textured or coloured plane, optionally cut to an analytic shape (a rounded rectangle or an
// ellipse) with an edge smoothed over one pixel. Colours are linear; the output is premultiplied.

in vec2 textureCoord;
in vec2 planePoint;

uniform vec4 color;          // linear RGB, straight alpha
uniform bool hasPicture;
uniform bool opaquePicture;  // ignore the picture's alpha (video frames)
uniform sampler2D picture;
uniform float opacity;
uniform int maskKind;        // 0 none, 1 rounded rectangle, 2 ellipse
uniform vec4 maskRect;       // x, y, width, height in plane units
uniform float maskRadius;

out vec4 fragColor;

float roundedRectDistance(vec2 p, vec2 halfSize, float radius) {
    float r = min(radius, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float ellipseDistance(vec2 p, vec2 radii) {
    // Exact for circles; a close estimate for other ellipses.
    return (length(p / radii) - 1.0) * min(radii.x, radii.y);
}

float maskCoverage() {
    if (maskKind == 0)
        return 1.0;
    vec2 halfSize = maskRect.zw * 0.5;
    vec2 p = planePoint - (maskRect.xy + halfSize);
    float distance = maskKind == 1 ? roundedRectDistance(p, halfSize, maskRadius) : ellipseDistance(p, halfSize);
    float pixel = max(length(fwidth(planePoint)) * 0.70710678, 1e-7);
    return clamp(0.5 - distance / pixel, 0.0, 1.0);
}

void main() {
    vec4 c = color;
    if (hasPicture) {
        vec4 texel = texture(picture, textureCoord);
        if (opaquePicture)
            texel.a = 1.0;
        c *= texel;
    }
    float alpha = c.a * opacity * maskCoverage();
    fragColor = vec4(c.rgb * alpha, alpha);
}
