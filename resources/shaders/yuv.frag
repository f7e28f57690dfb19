#version 330 core

// Turns a rendered frame into BT.709 limited-range YUV 4:2:0, the matrix and range the
// encoder declares, four samples of a plane to an RGBA output pixel (a software rasteriser
// pays per output pixel far more than per texture read). The frame is read as its stored
// sRGB bytes (decoding skipped by the sampler, or undone here where the driver cannot skip
// it), as a software converter reads them.
// LUMA: Y of pixels 4i … 4i + 3 of a row. Otherwise Cb and Cr of the 2 × 2 blocks 4i … 4i + 3,
// sited as H.264 and x264 expect by default: level with the block's left column, between its
// two rows. The two bilinear taps at the block's left edge and centre make the filter ¼ ½ ¼
// across and ½ ½ down; clamped edges repeat the last column or row of odd sizes.

uniform sampler2D frame;

#ifdef LUMA
layout(location = 0) out vec4 luma;
#else
layout(location = 0) out vec4 cb;
layout(location = 1) out vec4 cr;
#endif

const vec3 lumaWeights = vec3(0.2126, 0.7152, 0.0722);

vec3 stored(vec2 position, vec2 texel) {
    vec3 c = texture(frame, position * texel).rgb;
#ifdef ENCODE_SRGB
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
#else
    return c;
#endif
}

void main() {
    vec2 texel = 1.0 / vec2(textureSize(frame, 0));
    float first = floor(gl_FragCoord.x) * 4.0;
#ifdef LUMA
    // Texel centres, where bilinear sampling gives the texel itself.
    vec4 y;
    for (int k = 0; k < 4; ++k)
        y[k] = dot(stored(vec2(first + float(k) + 0.5, gl_FragCoord.y), texel), lumaWeights);
    luma = (16.0 + 219.0 * y) / 255.0;
#else
    float row = floor(gl_FragCoord.y) * 2.0 + 1.0;
    vec4 b;
    vec4 r;
    for (int k = 0; k < 4; ++k) {
        vec2 left = vec2((first + float(k)) * 2.0, row);
        vec3 rgb = 0.5 * (stored(left, texel) + stored(left + vec2(1.0, 0.0), texel));
        float y = dot(rgb, lumaWeights);
        b[k] = (rgb.b - y) / 1.8556;
        r[k] = (rgb.r - y) / 1.5748;
    }
    cb = (128.0 + 224.0 * b) / 255.0;
    cr = (128.0 + 224.0 * r) / 255.0;
#endif
}
