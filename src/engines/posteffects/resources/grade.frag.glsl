#version 430 core
// Lens distortion, glare, exposure (fixed or automatic), tone mapping, the colour matrix, the vignette and the
// alpha output in one pass (formulas in EFFECTS.md).
in vec2 uv;
out vec4 fragColor;

uniform sampler2D sourceTex;
uniform float exposure;
uniform int toneFunction;
uniform float mappingFactor;
uniform float gamma;
uniform mat4 colorMatrix;
uniform float vignetteStrength;
uniform float vignetteFovDependence;
uniform float fovY;
uniform sampler2D glareTex;
uniform float glareLuminance; // 0: no glare texture is read
uniform sampler2D luminanceTex;
uniform int luminanceLevel; // < 0: fixed exposure
uniform float lensPower; // 0: no distortion
uniform float lensFov;
uniform int alphaMode; // 2: alpha in every channel
uniform float alphaScale;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

vec3 reinhard(vec3 x, float w) { return x * (1.0 + x / (w * w)) / (1.0 + x); }

vec3 tone(vec3 x)
{
    float w = max(mappingFactor, 1e-4);
    float l = dot(x, kLuma);
    if (toneFunction == 1) // LinearSat: scaled down so the largest component is at most 1
        return x / max(1.0, max(x.r, max(x.g, x.b)));
    if (toneFunction == 2) // Sensitometric
        return vec3(1.0) - exp(-x);
    if (toneFunction == 3 || toneFunction < 0) // Reinhard (Auto uses it too)
        return reinhard(x, w);
    if (toneFunction == 4) // ReinhardLum
        return l > 0.0 ? x * (reinhard(vec3(l), w).r / l) : x;
    if (toneFunction == 5) // Log
        return log(vec3(1.0) + x) / log(1.0 + w);
    if (toneFunction == 6) // LogLum
        return l > 0.0 ? x * ((log(1.0 + l) / log(1.0 + w)) / l) : x;
    return x; // Linear
}

// Where the output pixel reads the image: between the rectilinear image and an equidistant one of the lens's
// field of view, by the power; centre and corners stay in place.
vec2 distorted(vec2 at)
{
    vec2 p = at * 2.0 - 1.0;
    float rho = length(p) * 0.70710678;
    if (lensPower == 0.0 || rho < 1e-6)
        return at;
    float halfFov = clamp(lensFov * 0.5, 1e-3, 1.55);
    float towards = mix(rho, tan(rho * halfFov) / tan(halfFov), clamp(lensPower, 0.0, 1.0));
    return (p * (towards / rho)) * 0.5 + 0.5;
}

void main()
{
    vec2 at = distorted(uv);
    vec4 source = texture(sourceTex, at);
    vec3 x = source.rgb;
    if (glareLuminance > 0.0)
        x += glareLuminance * texture(glareTex, at).rgb;
    float e = exposure;
    if (luminanceLevel >= 0)
        e *= 0.18 / exp(texelFetch(luminanceTex, ivec2(0), luminanceLevel).r);
    vec3 c = tone(max(x * e, vec3(0.0)));
    c = pow(c, vec3(1.0 / max(gamma, 1e-4)));
    c = (colorMatrix * vec4(c, 1.0)).rgb;
    vec2 p = uv * 2.0 - 1.0;
    float rho2 = dot(p, p) * 0.5;
    float v = max(0.0, 1.0 - vignetteStrength * rho2 * (1.0 + vignetteFovDependence * tan(fovY * 0.5)));
    fragColor = alphaMode == 2 ? vec4(source.a * alphaScale) : vec4(c * v, source.a);
}
