#version 330 core

// The soft drop shadow of the screen card (and, with CAMERA_SHADOW defined, of the camera
// overlay). The plane is white and multiplied into what lies below: the output grey g darkens
// the frame, 1 leaves it as it is. Lengths are in texture units of the shadow plane (u right,
// v down), so a downward shift is a positive v.

in vec2 textureCoord;
in vec2 planePoint;

uniform float corner;        // corner radius as a fraction of the card's shorter side
uniform float cardWidthUV;
uniform float cardHeightUV;
uniform float shadowSize;    // elevation; below 0.0001 no shadow at all
uniform float shadowOpacity;
uniform float shadowBlur;
#ifdef CAMERA_SHADOW
uniform float cameraOffsetU;
uniform float cameraOffsetV;
uniform float shapeType;     // 0 circle, 1 square, 2 vertical, 3 horizontal, 4 original
#else
uniform float videoOffsetU;
uniform float videoOffsetV;
#endif
uniform float opacity;       // of the node

out vec4 fragColor;

float roundedRectDistance(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float outlineDistance(vec2 p, vec2 halfSize, float r) {
#ifdef CAMERA_SHADOW
    if (shapeType < 0.5)
        return length(p) - min(halfSize.x, halfSize.y);
    if (shapeType < 1.5)
        return roundedRectDistance(p, vec2(min(halfSize.x, halfSize.y)), r);
#endif
    return roundedRectDistance(p, halfSize, r);
}

void main() {
#ifdef CAMERA_SHADOW
    vec2 centre = vec2(0.5 + cameraOffsetU, 0.5 + cameraOffsetV);
#else
    vec2 centre = vec2(0.5 + videoOffsetU, 0.5 + videoOffsetV);
#endif
    vec2 p = textureCoord - centre;
    vec2 halfSize = vec2(cardWidthUV, cardHeightUV) * 0.5;
    float r = corner * min(cardWidthUV, cardHeightUV);
    float enabled = shadowSize >= 0.0001 ? 1.0 : 0.0;
    vec2 offset = vec2(0.0, shadowSize * 0.015);
    float blur = enabled * (0.01 + shadowBlur * 0.04);
    float d = outlineDistance(p - offset, halfSize, r);

    float l1 = 1.0 - smoothstep(-0.5 * blur, 2.0 * blur, d);
    float l2 = 1.0 - smoothstep(-0.2 * blur, 1.0 * blur, d);
    float l3 = 1.0 - smoothstep(-0.1 * blur, 0.5 * blur, d);
    float k = enabled * shadowOpacity * (0.3 * l1 + 0.5 * l2 + 0.2 * l3);
    k *= smoothstep(-0.002, 0.002, outlineDistance(p, halfSize, r));

    float g = 1.0 - k * opacity;
    fragColor = vec4(g, g, g, 1.0);
}
