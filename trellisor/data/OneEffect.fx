// Trellisor's effect for textured objects and the tunnel: the texture as it
// stands on every pixel.
parameter texture0 texture

technique OneTexture
pass P0
vertex_shader {{
#version 330 core
layout(location = 0) in vec3 position;
layout(location = 3) in vec2 texCoord;
uniform mat4 World, View, Projection;
out vec2 uv;
void main() {
    gl_Position = Projection * View * World * vec4(position, 1.0);
    uv = texCoord;
}
}}
fragment_shader {{
#version 330 core
in vec2 uv;
uniform sampler2D texture0;
out vec4 colour;
void main() {
    colour = texture(texture0, uv);
}
}}
