#version 330 core

// A full-viewport triangle pair showing a rendered frame; the frame's row 0 is its top row.

layout(location = 0) in vec2 corner; // (±0.5, ±0.5)

out vec2 textureCoord;

void main() {
    textureCoord = vec2(corner.x + 0.5, 0.5 - corner.y);
    gl_Position = vec4(corner * 2.0, 0.0, 1.0);
}
