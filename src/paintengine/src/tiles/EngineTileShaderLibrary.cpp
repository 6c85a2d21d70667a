/*
 * Supplies GLSL function texts for tile shaders: normal decoding and blending, HSV conversion, and
 * filtered sampling with an optional stencil. Each text is built on the first call and returned by
 * reference to a static string, so the reference stays valid and repeated calls give identical
 * text. None of them holds a #version line, so they have to be joined after a prelude. The
 * sampling text is the only one that declares uniforms and a stage input, and it does so only
 * under QVX_SL_STENCIL.
 */
#include "paintengine/src/tiles/EngineTileShaderLibrary.h"

namespace Qvx::PaintEngine::TileShaderText {

const std::string& normalLibrary()
{
    // Alpha acts as a tilt, not a colour weight: FadeFlat scales the angle from +z. The texel (1,
    // 0.5, 0.5) with alpha 0.5 unpacks to (1, 0, 0), and its 90 degrees become 45, giving about
    // (0.71, 0, 0.71). DecodePremul instead divides by alpha before unpacking, because the 0.5
    // bias was multiplied too, and does not fade. In both blend functions a flat source (0, 0, 1)
    // leaves a unit destination normal as it is. The blend macro writes alpha 1 where either side
    // has coverage and 0 elsewhere, never a value between.
    static const std::string s
        = R"(vec3 qvxSLNormalizeSafe(vec3 v) { return v == vec3(0.0) ? vec3(0.0, 0.0, 1.0) : normalize(v); }
vec3 qvxSLNormalUnpack(vec3 v) { return 2.0 * v - 1.0; }
vec3 qvxSLNormalPack(vec3 v) { return 0.5 * v + 0.5; }
vec3 qvxSLNormalFadeFlat(vec3 n, float a)
{
    if (a < 1.0 && n.z < 1.0) {
        float phi = a * acos(n.z);
        float r = sqrt(1.0 - n.z * n.z);
        // (Nearly) straight down has no direction to turn in: turn it towards +x rather than divide by zero.
        n.xy = r > 0.001 ? n.xy * (sin(phi) / r) : vec2(sin(phi), 0.0);
        n.z = cos(phi);
    }
    return n;
}
vec3 qvxSLNormalDecode(vec4 v)
{
    vec3 n = qvxSLNormalUnpack(v.xyz);
    if (n * v.w == vec3(0.0))
        return vec3(0.0, 0.0, 1.0);
    return qvxSLNormalFadeFlat(normalize(n), v.w);
}
vec3 qvxSLNormalDecodeMult(vec4 v, float o) { return qvxSLNormalDecode(vec4(v.xyz, v.w * o)); }
vec3 qvxSLNormalDecodePremul(vec4 v)
{
    if (v.a == 0.0)
        return vec3(0.0, 0.0, 1.0);
    vec3 c = v.a < 1.0 ? v.xyz / v.a : v.xyz;
    return qvxSLNormalizeSafe(qvxSLNormalUnpack(c));
}
#define QVX_SL_NORMALBLEND(func,dst,src,opa) vec4(qvxSLNormalPack(func(qvxSLNormalDecode(dst), qvxSLNormalDecodeMult(src, opa))), 1.0 - step((dst).a + (src).a * (opa), 0.0))
vec3 qvxSLNormalBlendCombine(vec3 d, vec3 s) { return qvxSLNormalizeSafe(vec3(d.xy + s.xy, d.z * s.z)); }
vec3 qvxSLNormalBlendOriented(vec3 d, vec3 s)
{
    d.z += 1.0;
    s.xy = -s.xy;
    return qvxSLNormalizeSafe(d * dot(d, s) - s * d.z);
}
vec3 qvxSLNormalDecodeSigned(vec4 v)
{
    vec3 c = v.xyz / 32768.0;
    return v.a != 0.0 ? c / v.a : c;
}
vec4 qvxSLNormalEncodeSigned(vec4 v) { return vec4(v.xyz * 32768.0 * v.a, v.a); }
)";
    return s;
}

// Hue in [0, 1), saturation and value; 2^-12 keeps grey from dividing by zero.
const std::string& hsvFunctions()
{
    // Two mix steps sort the channels so that q.x is the largest, while the K constants carry the
    // hue offset of the chosen sector. Green (0, 1, 0) gives q = (1, 0, -1/3, 0) and d = 1, so hue
    // is 1/3, value 1 and saturation just under 1 because of epsi. Input is clamped first, so
    // values above 1 do not survive the round trip.
    static const std::string s = R"(vec3 qvxSLRgbToHsv(vec3 rgb)
{
    vec3 c = clamp(rgb, 0.0, 1.0);
    const float epsi = 0.000244140625;
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + epsi)), d / (q.x + epsi), q.x);
}
vec3 qvxSLHsvToRgb(vec3 hsv)
{
    vec3 p = abs(fract(vec3(hsv.x) + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - vec3(3.0));
    return hsv.z * mix(vec3(1.0), clamp(p - vec3(1.0), 0.0, 1.0), hsv.y);
}
)";
    return s;
}

// The one-channel counterpart under the same function names, so blend code can be written once for
// both. Use one text or the other in a shader: both define qvxSLHsvToRgb(vec3) and GLSL cannot
// overload on the return type alone. Hue and saturation are dropped on the way back, so changing
// them has no effect on grey, and the value is not clamped.
const std::string& hsvGreyFunctions()
{
    static const std::string s
        = "vec3 qvxSLRgbToHsv(float v) { return vec3(0.0,0.0,v); }\nfloat qvxSLHsvToRgb(vec3 v) { return v.z; }\n";
    return s;
}

const std::string& highQualitySampling()
{
    // DHQGrad blends by texels per pixel: up to 1 it reads level 0, at 1.5 it mixes half and half,
    // and from 2 it uses only the nine taps, whose weights 4, 2 and 1 sum to 16. The Subpixel
    // variant fades to MipTail once a pixel spans more than one whole texture. There, with 2
    // textures per pixel both ways and uv at the centre, the tent integrals are 1 and the result
    // is scaled by 1/4, the area covered. DHQ needs dFdx, so it belongs in a fragment stage. The
    // stencil part needs QVX_IN and hnormalize defined earlier.
    static const std::string s = R"(#ifdef QVX_SL_STENCIL
#define QVX_SL_SAMPLEHQ 1
#endif
float qvxSLTentIntegralF(float x) { return x <= 0.5 ? 2.0 * x * x : 4.0 * x - 2.0 * x * x - 1.0; }
float qvxSLTentIntegral(float x0, float x1)
{
    return qvxSLTentIntegralF(clamp(x1, 0.0, 1.0)) - qvxSLTentIntegralF(clamp(x0, 0.0, 1.0));
}
vec4 qvxSLSample2DMipTail(sampler2D smp, vec2 uv, vec2 duvx, vec2 duvy)
{
    vec4 res = textureGrad(smp, vec2(0.5), vec2(1.0, 0.0), vec2(0.0, 1.0));
    float iw = length(duvx);
    float ih = length(duvy);
    float k = 1.0 / (duvx.x * duvy.y - duvy.x * duvx.y);
    vec2 u = uv - vec2(0.5);
    float pu = abs(dot(u, vec2(duvy.y, -duvy.x)) * k) - 1.0 / iw;
    float pv = abs(dot(u, vec2(-duvx.y, duvx.x)) * k) - 1.0 / ih;
    res *= qvxSLTentIntegral((-0.5 - pu) * iw / 2.0, (0.5 - pu) * iw / 2.0)
        * qvxSLTentIntegral((-0.5 - pv) * ih / 2.0, (0.5 - pv) * ih / 2.0) * min(1.0 / (iw * ih), 1.0);
    return res;
}
vec4 qvxSLSample2D9tapGrad(sampler2D smp, vec2 uv, vec2 duvx, vec2 duvy)
{
    vec2 gx = duvx / 3.0;
    vec2 gy = duvy / 3.0;
    vec4 sum = 4.0 * textureGrad(smp, uv, gx, gy);
    sum += 2.0 * (textureGrad(smp, uv + duvx, gx, gy) + textureGrad(smp, uv - duvx, gx, gy)
        + textureGrad(smp, uv + duvy, gx, gy) + textureGrad(smp, uv - duvy, gx, gy));
    sum += textureGrad(smp, uv + duvx + duvy, gx, gy) + textureGrad(smp, uv + duvx - duvy, gx, gy)
        + textureGrad(smp, uv - duvx + duvy, gx, gy) + textureGrad(smp, uv - duvx - duvy, gx, gy);
    return sum / 16.0;
}
vec4 qvxSLSample2DHQGrad(sampler2D smp, vec2 texsize, vec2 uv, vec2 duvx, vec2 duvy)
{
    float sel = clamp(min(length(duvx * texsize), length(duvy * texsize)) - 1.0, 0.0, 1.0);
    if (sel == 0.0)
        return textureLod(smp, uv, 0.0);
    return qvxSLSample2D9tapGrad(smp, uv, duvx, duvy) * sel + textureLod(smp, uv, 0.0) * (1.0 - sel);
}
vec4 qvxSLSample2DHQ(sampler2D smp, vec2 texsize, vec2 uv) { return qvxSLSample2DHQGrad(smp, texsize, uv, dFdx(uv), dFdy(uv)); }
vec4 qvxSLSample2DHQGradSubpixel(sampler2D smp, vec2 texsize, vec2 uv, vec2 duvx, vec2 duvy)
{
    float sel = clamp(max(length(duvx), length(duvy)) - 1.0, 0.0, 1.0);
    return qvxSLSample2DHQGrad(smp, texsize, uv, duvx, duvy) * (1.0 - sel) + qvxSLSample2DMipTail(smp, uv, duvx, duvy) * sel;
}
#ifdef QVX_SL_STENCIL
QVX_IN(vec2,vuvdst)
uniform vec4 ustencilpostr;
uniform mat4 uprojmat;
uniform vec2 ustencilsize;
uniform sampler2D ustencilsmp;
#ifdef QVX_SL_STENCILPROJW
uniform sampler2D uposwsmp;
#endif
float qvxSLStencil()
{
    vec2 p = vuvdst * ustencilpostr.xy + ustencilpostr.zw;
#ifdef QVX_SL_STENCILPROJW
    vec4 pos = texture(uposwsmp, p);
#else
    vec4 pos = vec4(p, 0.0, 1.0);
#endif
    vec2 uv = hnormalize(uprojmat * pos).xy;
    return qvxSLSample2DHQ(ustencilsmp, ustencilsize, uv).r;
}
#endif
)";
    return s;
}

} // namespace Qvx::PaintEngine::TileShaderText
