#version 430 core
// Lens distortion, glare, exposure (fixed or automatic), tone mapping, the colour matrix, the vignette and the
// alpha output in one pass (formulas in EFFECTS.md). The engine compiles one variant per combination of the steps
// a frame uses, so a step that is off costs nothing; the defines below are the defaults of each switch.
#ifndef TONE_FUNCTION
#define TONE_FUNCTION 0 // -1 automatic exposure with Reinhard, 0..6 the tone functions
#endif
#ifndef LENS
#define LENS 0
#endif
#ifndef GLARE
#define GLARE 0
#endif
#ifndef GAMMA
#define GAMMA 0 // 1 when the gamma is not 1
#endif
#ifndef MATRIX
#define MATRIX 0 // 1 when the colour matrix is not the identity
#endif
#ifndef VIGNETTE
#define VIGNETTE 0
#endif
#ifndef ALPHA_OUTPUT
#define ALPHA_OUTPUT 0
#endif

in vec2 uv;
out vec4 fragColor;

uniform sampler2D sourceTex;
uniform float exposure;
uniform float mappingFactor;
uniform float gamma;
uniform mat4 colorMatrix;
uniform float vignetteFactor; // strength · (1 + fov dependence · tan(fovY/2))
uniform sampler2D glareTex;
uniform float glareLuminance;
uniform sampler2D luminanceTex;
uniform int luminanceLevel; // the 1 × 1 level of the log-luminance texture
uniform float lensPower;
uniform float lensFov;
uniform float alphaScale;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

vec3 reinhard(vec3 x, float w) { return x * (1.0 + x / (w * w)) / (1.0 + x); }

vec3 tone(vec3 x)
{
    float w = max(mappingFactor, 1e-4);
#if TONE_FUNCTION == 1 // LinearSat: scaled down so the largest component is at most 1
    return x / max(1.0, max(x.r, max(x.g, x.b)));
#elif TONE_FUNCTION == 2 // Sensitometric
    return vec3(1.0) - exp(-x);
#elif TONE_FUNCTION == 3 || TONE_FUNCTION < 0 // Reinhard (automatic exposure uses it too)
    return reinhard(x, w);
#elif TONE_FUNCTION == 4 // ReinhardLum
    float l = dot(x, kLuma);
    return l > 0.0 ? x * (reinhard(vec3(l), w).r / l) : x;
#elif TONE_FUNCTION == 5 // Log
    return log(vec3(1.0) + x) / log(1.0 + w);
#elif TONE_FUNCTION == 6 // LogLum
    float l = dot(x, kLuma);
    return l > 0.0 ? x * ((log(1.0 + l) / log(1.0 + w)) / l) : x;
#else // Linear
    return x;
#endif
}

// Where the output pixel reads the image: between the rectilinear image and an equidistant one of the lens's
// field of view, by the power; centre and corners stay in place.
vec2 distorted(vec2 at)
{
    vec2 p = at * 2.0 - 1.0;
    float rho = length(p) * 0.70710678;
    if (rho < 1e-6)
        return at;
    float halfFov = clamp(lensFov * 0.5, 1e-3, 1.55);
    float towards = mix(rho, tan(rho * halfFov) / tan(halfFov), clamp(lensPower, 0.0, 1.0));
    return (p * (towards / rho)) * 0.5 + 0.5;
}

void main()
{
#if LENS
    vec2 at = distorted(uv);
#else
    vec2 at = uv;
#endif
    vec4 source = texture(sourceTex, at);
#if ALPHA_OUTPUT
    fragColor = vec4(source.a * alphaScale);
#else
    vec3 x = source.rgb;
#if GLARE
    x += glareLuminance * texture(glareTex, at).rgb;
#endif
    float e = exposure;
#if TONE_FUNCTION < 0
    e *= 0.18 / exp(texelFetch(luminanceTex, ivec2(0), luminanceLevel).r);
#endif
    vec3 c = tone(max(x * e, vec3(0.0)));
#if GAMMA
    c = pow(c, vec3(1.0 / max(gamma, 1e-4)));
#endif
#if MATRIX
    c = (colorMatrix * vec4(c, 1.0)).rgb;
#endif
#if VIGNETTE
    vec2 p = uv * 2.0 - 1.0;
    c *= max(0.0, 1.0 - vignetteFactor * dot(p, p) * 0.5);
#endif
    fragColor = vec4(c, source.a);
#endif
}
