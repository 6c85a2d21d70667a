#version 330
uniform sampler2D t;
out vec4 ocolor0;
void main() { ocolor0 = texture2D(t, vec2(0.5)); }
