#version 430 core
// Depth of field: a disc gather whose radius is each pixel's circle of confusion (formulas in EFFECTS.md).
in vec2 uv;
out vec4 fragColor;

uniform sampler2D sourceTex;
uniform sampler2D depthTex;
uniform float depthScale;
uniform float depthOffset;
uniform float nearPlane;
uniform float farPlane;
uniform float focusDistance;
uniform float aperture;
uniform float focalLength;
uniform float filmSize;
uniform float maxRadius;

const int kTaps = 32;
const float kGoldenAngle = 2.39996323;

float viewDistance(vec2 at)
{
    float d = clamp(texture(depthTex, at).r * depthScale + depthOffset, 0.0, 1.0);
    return nearPlane * farPlane / (farPlane - d * (farPlane - nearPlane));
}

// Radius of the circle of confusion in pixels.
float blurRadius(vec2 at)
{
    float z = viewDistance(at);
    float s = max(focusDistance, focalLength * 1.001);
    float c = aperture * focalLength * abs(z - s) / (z * (s - focalLength));
    return min(0.5 * c / filmSize * float(textureSize(sourceTex, 0).y), maxRadius);
}

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(sourceTex, 0));
    float radius = blurRadius(uv);
    vec4 centre = texture(sourceTex, uv);
    if (radius < 0.5) {
        fragColor = centre;
        return;
    }
    vec4 sum = centre;
    float weight = 1.0;
    for (int i = 1; i < kTaps; ++i) {
        float r = radius * sqrt(float(i) / float(kTaps));
        float a = float(i) * kGoldenAngle;
        // Taps on texel corners read the mean of four texels, so fine detail averages out instead of aliasing.
        vec2 at = round(uv / texel + vec2(cos(a), sin(a)) * r) * texel;
        // A tap counts only when its own blur reaches this pixel, so sharp pixels do not bleed outwards.
        float w = clamp(blurRadius(at) - r + 1.0, 0.0, 1.0);
        sum += texture(sourceTex, at) * w;
        weight += w;
    }
    fragColor = sum / weight;
}
