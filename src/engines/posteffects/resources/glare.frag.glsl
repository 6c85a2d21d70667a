#version 430 core
// Glare: the bright part of the image blurred by a separable Gaussian, one direction per pass (EFFECTS.md).
in vec2 uv;
out vec4 fragColor;

uniform sampler2D sourceTex;
uniform vec2 direction; // texel step of one tap
uniform bool extractBright;
uniform float threshold;
uniform float remapFactor;

const int kRadius = 12;
const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

vec3 bright(vec3 x)
{
    if (!extractBright)
        return x;
    float l = dot(x, kLuma);
    return x * clamp((l - threshold) / remapFactor, 0.0, 1.0);
}

void main()
{
    float sigma = float(kRadius) / 2.5;
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int k = -kRadius; k <= kRadius; ++k) {
        float w = exp(-float(k * k) / (2.0 * sigma * sigma));
        sum += bright(max(texture(sourceTex, uv + direction * float(k)).rgb, vec3(0.0))) * w;
        total += w;
    }
    fragColor = vec4(sum / total, 1.0);
}
