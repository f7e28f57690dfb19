#version 330 core

// Copies a rendered frame (an sRGB texture, sampled as linear values) into a framebuffer that
// stores what it is given, re-encoding to sRGB, so the preview shows the bytes export writes.

in vec2 textureCoord;

uniform sampler2D frame;

out vec4 fragColor;

vec3 encodeSrgb(vec3 linear) {
    vec3 low = linear * 12.92;
    vec3 high = 1.055 * pow(linear, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, vec3(lessThanEqual(linear, vec3(0.0031308))));
}

void main() {
    vec4 c = texture(frame, textureCoord);
    fragColor = vec4(encodeSrgb(c.rgb), c.a);
}
