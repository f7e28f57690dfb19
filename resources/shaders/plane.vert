#version 330 core

// A flat plane of the scene: a unit quad scaled to the plane's size and placed by its world
// transform. Texture space has u to the right and v downward (row 0 of a picture at v = 0).

layout(location = 0) in vec2 corner; // (±0.5, ±0.5)

uniform mat4 modelViewProjection;
uniform vec2 planeSize;

out vec2 textureCoord;
out vec2 planePoint; // in plane units, origin at the plane's bottom-left corner

void main() {
    textureCoord = vec2(corner.x + 0.5, 0.5 - corner.y);
    planePoint = (corner + 0.5) * planeSize;
    gl_Position = modelViewProjection * vec4(corner * planeSize, 0.0, 1.0);
}
