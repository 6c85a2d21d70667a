/*
 * Holds GLSL source as text and hands it out as two strings: one body that converts a tile between
 * component layouts and colour encodings, and one that gathers separate sources into the channels
 * of one output. Nothing is compiled here; the preprocessor defines placed in front of a body
 * decide which fetches and steps remain in it. Both bodies start with the shared fragment prelude
 * and the flip function, and go on with their own text, which calls that function.
 */
#include "paintengine/src/tiles/EngineConversionText.h"

#include "paintengine/src/core/EngineProgramText.h"

namespace Qvx::PaintEngine::ConversionText {

namespace {

// The vertical flip of normalised coordinates, under QVX_SL_VFLIP.
const char* const kFlip = R"(
vec2 qvx_sl_trUV(vec2 u)
{
#ifdef QVX_SL_VFLIP
    return vec2(u.x, 1.0 - u.y);
#else
    return u;
#endif
}
)";

// Advection or a flip computes coordinates per fragment, so sources are then sampled through
// postr. A is 1 for a one-component input, else the supplementary source's red, else green of a
// two-component input, else alpha. Colour is unpremultiplied first (skipped at A = 0, which would
// divide by zero) and premultiplied last, so that the sRGB curves work on plain colour. An edge
// record packs weights of 10, 8 and 6 bits: all bits clear give 0.25, 1/3 and 0.5, which mix the
// four taps to a quarter each; all bits set give 1, which leaves t0 alone.
const char* const kConversion = R"(
#if defined(QVX_SL_IN_R) || defined(QVX_SL_IN_RG)
#define QVX_SL_IN_GREY
#endif
#if defined(QVX_SL_IN_GREY) || defined(QVX_SL_OUT_R) || defined(QVX_SL_OUT_RG)
#define QVX_SL_GREY
#endif
#if defined(QVX_SL_ADVECTION) || defined(QVX_SL_VFLIP)
#define QVX_SL_SRC0PERFRAG
#ifdef QVX_SL_SUPPLALPHA
#define QVX_SL_SRC1PERFRAG
#endif
#else
#define QVX_SL_SRC0
#ifdef QVX_SL_SUPPLALPHA
#define QVX_SL_SRC1
#endif
#endif
#if defined(QVX_SL_SRC0)
QVX_IN(vec2,vuv0)
QVX_SAMPLER(usrc0smp)
vec4 qvxSLFetchSrc0() { return QVX_SAMPLELOD(usrc0smp, vuv0, 0.0); }
#endif
#if defined(QVX_SL_SRC1)
QVX_IN(vec2,vuv1)
QVX_SAMPLER(usrc1smp)
vec4 qvxSLFetchSrc1() { return QVX_SAMPLELOD(usrc1smp, vuv1, 0.0); }
#else
vec4 qvxSLFetchSrc1() { return vec4(0.0); }
#endif
#ifdef QVX_SL_SRC0PERFRAG
// Per-fragment sources are read unpacked: postr maps coordinates normalised over the whole image into the
// texture of the tile read.
QVX_SAMPLER(usrc0smp)
uniform vec4 usrc0postr;
vec4 qvxSLSrc0At(vec2 u) { return QVX_SAMPLELOD(usrc0smp, u * usrc0postr.xy + usrc0postr.zw, 0.0); }
#endif
#ifdef QVX_SL_SRC1PERFRAG
QVX_SAMPLER(usrc1smp)
uniform vec4 usrc1postr;
vec4 qvxSLSrc1At(vec2 u) { return QVX_SAMPLELOD(usrc1smp, u * usrc1postr.xy + usrc1postr.zw, 0.0); }
#else
vec4 qvxSLSrc1At(vec2 u) { return vec4(0.0); }
#endif
#ifdef QVX_SL_ADVECTION
QVX_IN(vec2,vuv2)
uniform usampler2D usrc2smp;
uniform vec4 usize;
uniform usampler2D upadrepeatcomp;
bool qvxSLPadRepeatIsEdge(uvec2 a) { return (a.x & 0x8000u) != 0u; }
bool qvxSLPadRepeatIsTri(uvec2 a) { return a.x == 0u && a.y == 0x8000u; }
bool qvxSLPadRepeatIsOutside(uvec2 a) { return (a.x & 0x8000u) == 0u && (a.y & 0x8000u) == 0u; }
// Off the map reads as an outside texel that is never an island texel.
uvec2 qvxSLPadAt(vec2 uv)
{
    ivec2 sz = textureSize(usrc2smp, 0);
    ivec2 p = ivec2(floor(uv * vec2(sz)));
    if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, sz)))
        return uvec2(0u, 0u);
    return texelFetch(usrc2smp, p, 0).xy;
}
const vec2 kQvxPadNeigh8[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0),
    vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));
// The neighbour of start nearest to target that lies inside a triangle (earlier neighbours win ties); start
// itself when none does.
vec2 qvxSLPadRepeatSearch8Neigh(vec2 start, vec2 target, vec2 texel)
{
    vec2 result = start;
    float best = 3.4028234e38;
    for (int i = 0; i < 8; ++i) {
        vec2 n = start + kQvxPadNeigh8[i] * texel;
        float d = distance(n, target);
        if (d < best && qvxSLPadRepeatIsTri(qvxSLPadAt(n))) {
            result = n;
            best = d;
        }
    }
    return result;
}
// The four island texels (texel centres, normalised) of an edge record and its three mixing weights.
vec2 qvxSLPadTap(uint c, vec2 texel)
{
    return (vec2(float(c & 0x1FFFu), float((c >> 13) & 0x1FFFu)) + vec2(0.5)) * texel;
}
void qvxSLPadRepeatEdgeDecode(uvec2 a, vec2 texel, out vec2 t0, out vec2 t1, out vec2 t2, out vec2 t3, out vec3 w)
{
    uvec4 c = texelFetch(upadrepeatcomp, ivec2(int(a.x & 0x7FFFu), int(a.y)), 0);
    t0 = qvxSLPadTap(c.x, texel);
    t1 = qvxSLPadTap(c.y, texel);
    t2 = qvxSLPadTap(c.z, texel);
    t3 = qvxSLPadTap(c.w, texel);
    uint w0 = (c.x >> 26) + ((c.y >> 20) & 0x3C0u);
    uint w1 = (c.y >> 30) + ((c.z >> 26) << 2);
    uint w2 = c.w >> 26;
    w = vec3(float(w0) / 1364.0 + 0.25, float(w1) * 2.0 / 765.0 + 1.0 / 3.0, float(w2) / 126.0 + 0.5);
}
#elif defined(QVX_SL_VFLIP)
QVX_IN(vec2,vuvdst)
uniform vec4 udst2srcnrm;
#endif
vec3 qvxSLToLinear(vec3 c)
{
    return mix(pow((c + vec3(0.055)) * 0.9478673, vec3(2.4)), c * 0.0773993808, lessThanEqual(c, vec3(0.04045)));
}
vec3 qvxSLToSrgb(vec3 c)
{
    return mix(pow(max(c, vec3(0.0)), vec3(0.41666)) * 1.055 - vec3(0.055), c * 12.92, lessThanEqual(c, vec3(0.0031308)));
}
void main()
{
    vec4 s;
    float sa;
#if defined(QVX_SL_ADVECTION) && defined(QVX_SL_PADISLAND)
    // Every texel as an island texel reads itself; the padded program then redraws the blocks that hold edge
    // or outside texels.
    vec2 at = qvx_sl_trUV(vuv2);
    s = qvxSLSrc0At(at);
    sa = qvxSLSrc1At(at).r;
#elif defined(QVX_SL_ADVECTION)
    // The pad map has the output's size: the fragment's own texel and the recorded one are read directly.
    uvec2 a = texelFetch(usrc2smp, ivec2(vuv2 * usize.xy), 0).xy;
    vec2 uv = vuv2;
    if (qvxSLPadRepeatIsOutside(a)) {
        uv = (vec2(a) + vec2(0.5)) * usize.zw;
        a = texelFetch(usrc2smp, ivec2(a), 0).xy;
    }
#ifdef QVX_SL_ADVECTIONUVSPACE
    // Edge texels read the nearest island texel; every other texel reads itself.
    vec2 at = qvx_sl_trUV(qvxSLPadRepeatIsEdge(a) ? qvxSLPadRepeatSearch8Neigh(uv, vuv2, usize.zw) : vuv2);
    s = qvxSLSrc0At(at);
    sa = qvxSLSrc1At(at).r;
#else
    // One set of four taps serves every texel, so that a driver running both sides of a branch fetches four
    // times, not nine: an edge texel's record, or the texel itself with full weight.
    vec2 t0 = vuv2;
    vec2 t1 = vuv2;
    vec2 t2 = vuv2;
    vec2 t3 = vuv2;
    vec3 w = vec3(1.0);
    if (qvxSLPadRepeatIsEdge(a))
        qvxSLPadRepeatEdgeDecode(a, usize.zw, t0, t1, t2, t3, w);
    t0 = qvx_sl_trUV(t0);
    t1 = qvx_sl_trUV(t1);
    t2 = qvx_sl_trUV(t2);
    t3 = qvx_sl_trUV(t3);
    s = mix(mix(mix(qvxSLSrc0At(t3), qvxSLSrc0At(t2), w.z), qvxSLSrc0At(t1), w.y), qvxSLSrc0At(t0), w.x);
#ifdef QVX_SL_SUPPLALPHA
    sa = mix(mix(mix(qvxSLSrc1At(t3).r, qvxSLSrc1At(t2).r, w.z), qvxSLSrc1At(t1).r, w.y), qvxSLSrc1At(t0).r, w.x);
#else
    sa = 0.0;
#endif
#endif
#elif defined(QVX_SL_VFLIP)
    vec2 u = qvx_sl_trUV(vuvdst * udst2srcnrm.xy + udst2srcnrm.zw);
    s = qvxSLSrc0At(u);
    sa = qvxSLSrc1At(u).r;
#else
    s = qvxSLFetchSrc0();
    sa = qvxSLFetchSrc1().r;
#endif
    float A;
#if defined(QVX_SL_IN_R)
    A = 1.0;
#elif defined(QVX_SL_SUPPLALPHA)
    A = sa;
#elif defined(QVX_SL_IN_RG)
    A = s.g;
#else
    A = s.a;
#endif
    vec3 c;
#if defined(QVX_SL_EXTRACTA)
#ifdef QVX_SL_IN_GREY
    c = vec3(s.g);
#else
    c = vec3(s.a);
#endif
#elif !defined(QVX_SL_IN_GREY) && (defined(QVX_SL_OUT_R) || defined(QVX_SL_OUT_RG))
#if defined(QVX_SL_EXTRACTR)
    c = vec3(s.r);
#elif defined(QVX_SL_EXTRACTG)
    c = vec3(s.g);
#elif defined(QVX_SL_EXTRACTB)
    c = vec3(s.b);
#else
    c = vec3((s.r + s.g + s.b) * (1.0 / 3.0));
#endif
#elif defined(QVX_SL_GREY)
    c = vec3(s.r);
#else
    c = s.rgb;
#endif
#ifdef QVX_SL_UNPREMUL
    if (A != 0.0)
        c /= A;
#endif
#ifdef QVX_SL_INSRGB
    c = qvxSLToLinear(c);
#endif
#ifdef QVX_SL_INSNORM
    c = 2.0 * c - vec3(1.0);
#endif
#ifdef QVX_SL_INVERSEY
#ifndef QVX_SL_GREY
    c.y = 1.0 - c.y;
#elif defined(QVX_SL_EXTRACTG)
    c = vec3(1.0) - c;
#endif
#endif
#ifdef QVX_SL_OUTSNORM
    c = 0.5 * c + vec3(0.5);
#endif
#ifdef QVX_SL_OUTSRGB
    c = qvxSLToSrgb(c);
#endif
#ifdef QVX_SL_PREMUL
    c *= A;
#endif
#if defined(QVX_SL_OUT_RG)
    QVX_FRAGCOLOR = vec4(c.r, A, A, A);
#elif defined(QVX_SL_OUT_R)
    QVX_FRAGCOLOR = vec4(c.r);
#elif defined(QVX_SL_GREY)
    QVX_FRAGCOLOR = vec4(c.rrr, A);
#else
    QVX_FRAGCOLOR = vec4(c, A);
#endif
}
)";

// Takes the red of three sources as red, green and blue; a fourth source, read under QVX_SL_SRC3,
// gives alpha, which is otherwise 1. Each source has its own coordinates, so the sources may lie
// at different places in their textures, and each coordinate goes through the flip function by
// itself. Reds of 0.2, 0.4 and 0.6 without a fourth source give (0.2, 0.4, 0.6, 1). No colour
// conversion takes place, so encoded values stay encoded.
const char* const kMerge = R"(
QVX_IN(vec2,vuv0)
QVX_IN(vec2,vuv1)
QVX_IN(vec2,vuv2)
QVX_SAMPLER(usrc0smp)
QVX_SAMPLER(usrc1smp)
QVX_SAMPLER(usrc2smp)
#ifdef QVX_SL_SRC3
QVX_IN(vec2,vuv3)
QVX_SAMPLER(usrc3smp)
#endif
void main()
{
    float a = 1.0;
#ifdef QVX_SL_SRC3
    a = QVX_SAMPLELOD(usrc3smp, qvx_sl_trUV(vuv3), 0.0).r;
#endif
    QVX_FRAGCOLOR = vec4(QVX_SAMPLELOD(usrc0smp, qvx_sl_trUV(vuv0), 0.0).r,
        QVX_SAMPLELOD(usrc1smp, qvx_sl_trUV(vuv1), 0.0).r, QVX_SAMPLELOD(usrc2smp, qvx_sl_trUV(vuv2), 0.0).r, a);
}
)";

} // namespace

// The QVX_SL_ defines must come before this text in the assembled program, because the
// preprocessor tests them as it meets them; a define placed after the body changes nothing in it.
// QVX_SL_VFLIP is tested both in the flip function and in the conversion text, which switches to
// per-fragment coordinates for it, so it has to stand ahead of both.
const std::string& conversionBody()
{
    // Joined on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost no joining. C++ runs the initialisation of a local static once
    // even if threads race to it.
    static const std::string s = std::string(ProgramText::kFragmentPrelude) + kFlip + kConversion;
    return s;
}

// The merge's own text tests QVX_SL_SRC3 and the flip function tests QVX_SL_VFLIP, so both have to
// be defined ahead of this text. With QVX_SL_SRC3 the vertex stage must also supply vuv3, and a
// texture must be bound for usrc3smp.
const std::string& mergeBody()
{
    // The order matters: kMerge calls qvx_sl_trUV, which GLSL requires to be declared before its
    // use.
    static const std::string s = std::string(ProgramText::kFragmentPrelude) + kFlip + kMerge;
    return s;
}

} // namespace Qvx::PaintEngine::ConversionText
