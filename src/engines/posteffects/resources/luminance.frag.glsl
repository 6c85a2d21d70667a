#version 430 core
// The log luminance of the scene, averaged afterwards by the mipmap chain (automatic exposure, EFFECTS.md).
in vec2 uv;
out vec4 fragColor;

uniform sampler2D sourceTex;
uniform float luminanceScale;

void main()
{
    float l = dot(max(texture(sourceTex, uv).rgb, vec3(0.0)), vec3(0.2126, 0.7152, 0.0722)) * luminanceScale;
    fragColor = vec4(log(max(l, 1e-4)), 0.0, 0.0, 1.0);
}
