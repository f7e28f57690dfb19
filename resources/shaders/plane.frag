#version 330 core

// A textured or coloured plane, optionally cut to an analytic shape (a rounded rectangle or an
// ellipse) with an edge smoothed over one pixel. Colours are linear; the output is premultiplied.
//
// Built in variants, one per fill (FILL_COLOR, FILL_IMAGE, FILL_FRAME) and shape (MASK_NONE,
// MASK_ROUNDED_RECT, MASK_ELLIPSE): a software rasteriser runs every branch of a shader, so
// each variant holds only the work its planes need.

in vec2 textureCoord;
in vec2 planePoint;

uniform vec4 color;          // linear RGB, straight alpha
#ifndef FILL_COLOR
uniform sampler2D picture;   // FILL_FRAME: a video frame, whose alpha is ignored
#endif
uniform float opacity;
#ifndef MASK_NONE
uniform vec4 maskRect;       // x, y, width, height in plane units
uniform float maskRadius;
#endif

out vec4 fragColor;

#ifdef MASK_ROUNDED_RECT
float shapeDistance(vec2 p, vec2 halfSize) {
    float r = min(maskRadius, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
#endif

#ifdef MASK_ELLIPSE
float shapeDistance(vec2 p, vec2 radii) {
    // Exact for circles; a close estimate for other ellipses.
    return (length(p / radii) - 1.0) * min(radii.x, radii.y);
}
#endif

float maskCoverage() {
#ifdef MASK_NONE
    return 1.0;
#else
    vec2 halfSize = maskRect.zw * 0.5;
    vec2 p = planePoint - (maskRect.xy + halfSize);
    float distance = shapeDistance(p, halfSize);
    float pixel = max(length(fwidth(planePoint)) * 0.70710678, 1e-7);
    return clamp(0.5 - distance / pixel, 0.0, 1.0);
#endif
}

void main() {
    vec4 c = color;
#ifndef FILL_COLOR
    vec4 texel = texture(picture, textureCoord);
#ifdef FILL_FRAME
    texel.a = 1.0;
#endif
    c *= texel;
#endif
    float alpha = c.a * opacity * maskCoverage();
    fragColor = vec4(c.rgb * alpha, alpha);
}
