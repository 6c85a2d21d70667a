/*
 * Joins GLSL text into the two fragment bodies that the accessors return, each built once and
 * kept. In the main stage the advection map decides where a fragment reads its source: a triangle
 * texel reads at its own place, an outside texel may first be redirected to the edge texel it
 * names, and an edge texel mixes up to four taps or borrows a triangle neighbour. The fetched
 * colour then runs through the padding, alpha and normal steps chosen by the defines. The slope
 * stage reuses the same map decoding to turn a height image into a gradient that stays continuous
 * across island borders.
 */
#include "paintengine/src/tiles/EnginePostProcessText.h"

#include "paintengine/src/core/EngineProgramText.h"

namespace Qvx::PaintEngine::PostProcessText {

namespace {

// Shared by both stages: the advection map classifies each texel (triangle: x 0 and y 0x8000; edge: bit 15 of
// x set, its composite entry at (x & 0x7FFF, y); outside: bit 15 clear in both, the edge texel it copies), and
// a composite entry packs four 13-bit tap positions and three mixing weights into four 32-bit words.
const char* const kCommon = R"(
bool qvxSLAdvIsTriangle(uvec2 a) { return a.x == 0u && a.y == 0x8000u; }
bool qvxSLAdvIsEdge(uvec2 a) { return (a.x & 0x8000u) != 0u; }
bool qvxSLAdvIsOutside(uvec2 a) { return (a.x & 0x8000u) == 0u && (a.y & 0x8000u) == 0u; }
// The advection value at normalised coordinates; off the map reads as an outside texel that is never a triangle.
uvec2 qvxSLAdvAt(usampler2D advsmp, vec2 uv)
{
    ivec2 sz = textureSize(advsmp, 0);
    ivec2 p = ivec2(floor(uv * vec2(sz)));
    if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, sz)))
        return uvec2(0u, 0u);
    return texelFetch(advsmp, p, 0).xy;
}
vec2 qvxSLTapPos(uint c, vec4 size)
{
    return (vec2(float(c & 0x1FFFu), float((c >> 13) & 0x1FFFu)) + vec2(0.5)) * size.zw;
}
// The composite entry of an edge texel: taps at texel centres (normalised) and the three weights.
uvec4 qvxSLCompositeEntry(usampler2D compsmp, uvec2 a)
{
    return texelFetch(compsmp, ivec2(int(a.x & 0x7FFFu), int(a.y)), 0);
}
vec3 qvxSLCompositeWeights(uvec4 c)
{
    uint w0 = (c.x >> 26) + ((c.y >> 20) & 0x3C0u);
    uint w1 = (c.y >> 30) + ((c.z >> 26) << 2);
    uint w2 = c.w >> 26;
    return vec3(float(w0) / 1364.0 + 0.25, float(w1) * 2.0 / 765.0 + 1.0 / 3.0, float(w2) / 126.0 + 0.5);
}
)";

// Inputs of the main stage, in two layouts. With QVX_SL_ADVECTION one coordinate, vuv1, serves
// source and mask, and each has its own block layout; without it both are sampled directly at
// their own coordinates. QVX_SL_HASMASK is derived from the three defines whose steps read msk, so
// another step that needs the mask must be added to that condition, or msk stays 1. In usize, xy
// is the map size in texels and zw its reciprocal. A layroi holds the lowest cell in xy and the
// negated highest cell in zw: cells 2 to 5 on both axes are (2, 2, -5, -5).
const char* const kPostProcess = R"(
#if defined(QVX_SL_PADDINGZERO) || defined(QVX_SL_PADDINGCOLOR)
#define QVX_SL_HASPADDING
#endif
#if defined(QVX_SL_HASPADDING) || defined(QVX_SL_ALPHAMATTE)
#define QVX_SL_HASMASK
#endif
uniform vec4 ubackcolor;
uniform float uadvdist;
uniform ivec2 uuvtileind;
uniform vec4 ulaydesc1;
#ifdef QVX_SL_ADVECTION
QVX_IN(vec2,vuv1)
uniform usampler2D usrc1smp;
uniform vec4 usize;
uniform vec4 usrcroi;
uniform usampler2D upadrepeatcomp;
QVX_SAMPLER(usrc0smp)
uniform vec4 usrc0postr;
uniform vec4 usrc0uvtr;
uniform usampler2D usrc0laysmp;
uniform ivec4 usrc0layroi;
#ifdef QVX_SL_HASMASK
QVX_SAMPLER(usrc2smp)
uniform vec4 usrc2postr;
uniform vec4 usrc2uvtr;
uniform usampler2D usrc2laysmp;
uniform ivec4 usrc2layroi;
#endif
#else
QVX_IN(vec2,vuv0)
QVX_SAMPLER(usrc0smp)
#ifdef QVX_SL_HASMASK
QVX_IN(vec2,vuv2)
QVX_SAMPLER(usrc2smp)
#endif
#endif
)";

// A layout entry holds the block column in bits 0 to 7, the row in bits 8 to 14 and a scale flag
// in bit 15: 0x8203 with a fraction of (0.5, 0.25) and b = 128 reads at (3.5, 2.25) * 128 = (448,
// 288). Taps outside usrcroi lose their share through the weights: if only t2 is inside, w becomes
// (0, 0, 1) and the mix yields t2 alone. If no tap is inside, the first triangle neighbour is read
// instead. The mask is not mixed; it is read once at uvsurf, which for a composite is the first
// tap.
const char* const kPerFragment = R"(
#ifdef QVX_SL_ADVECTION
// A source fetched at normalised image coordinates u: through its packed layout when its block size b is not
// 0, else directly; then into its texture by postr.
vec4 qvxSLFetchAt(sampler2D smp, usampler2D laysmp, ivec4 layroi, vec4 uvtr, vec4 postr, float b, vec2 u)
{
    vec2 srcpos = u;
    if (b != 0.0) {
        vec2 p = u * uvtr.xy + uvtr.zw;
        ivec2 cell = ivec2(floor(p));
        uint entry = 0u;
        if (all(greaterThanEqual(cell, layroi.xy)) && all(greaterThanEqual(-cell, layroi.zw)))
            entry = texelFetch(laysmp, cell - layroi.xy, 0).r;
        srcpos = vec2(float(entry & 0xFFu), float((entry >> 8) & 0x7Fu)) + fract(p);
        if ((entry & 0x8000u) != 0u)
            srcpos *= b;
    }
    return textureLod(smp, srcpos * postr.xy + postr.zw, 0.0);
}
vec4 qvxSLSrc0At(vec2 u) { return qvxSLFetchAt(usrc0smp, usrc0laysmp, usrc0layroi, usrc0uvtr, usrc0postr, ulaydesc1.x, u); }
#ifdef QVX_SL_HASMASK
vec4 qvxSLSrc2At(vec2 u) { return qvxSLFetchAt(usrc2smp, usrc2laysmp, usrc2layroi, usrc2uvtr, usrc2postr, ulaydesc1.z, u); }
#endif
const vec2 kQvxNeigh8[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0),
    vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));
// The neighbour of uvSearch closest to uvMinimizeDist that lies inside a triangle; uvSearch when none does.
// Neighbours wrap around the texture's edges, as the pad maps' edge test does: an edge texel on one border
// may owe its edge to a triangle on the opposite one.
vec2 qvxSLPadRepeatSearch8Neigh(usampler2D advsmp, vec2 uvSearch, vec2 uvMinimizeDist, vec2 texel)
{
    vec2 result = uvSearch;
    float best = 3.4028234e38;
    for (int i = 0; i < 8; ++i) {
        vec2 n = uvSearch + kQvxNeigh8[i] * texel;
        float d = distance(n, uvMinimizeDist);
        vec2 wrapped = fract(n);
        if (d < best && qvxSLAdvIsTriangle(qvxSLAdvAt(advsmp, wrapped))) {
            result = wrapped;
            best = d;
        }
    }
    return result;
}
bool qvxSLInRoi(vec2 p) { return p.x >= usrcroi.x && p.y >= usrcroi.y && p.x < usrcroi.z && p.y < usrcroi.w; }
#endif
#ifdef QVX_SL_DEBUGPRINTINDICES
const uint kQvxGlyphs[16] = uint[16](480599u, 139810u, 476951u, 476999u, 350020u, 464711u, 464727u, 476228u,
    481111u, 481095u, 481109u, 480087u, 463127u, 218451u, 464663u, 464657u);
// Whether the hexadecimal print of v (digitCount + 1 places, the most significant left) covers uv; each
// place is a 4 x 5 glyph over one unit of uv.
bool qvxSLPrintx(vec2 uv, int v, int digitCount)
{
    if (uv.y < 0.0 || uv.y >= 1.0 || uv.x < 0.0)
        return false;
    uvec2 cell = uvec2(uv * vec2(4.0, 5.0));
    int digit = digitCount - int(cell.x >> 2);
    int av = abs(v);
    int maxind = av == 0 ? 0 : (int(floor(log2(float(av)))) >> 2);
    uint glyph = 0u;
    if (digit >= 0 && digit <= maxind)
        glyph = kQvxGlyphs[(av >> (4 * digit)) & 0xF];
    else if (v < 0 && digit == maxind + 1)
        glyph = 1792u;
    uint bit = cell.y * 4u + (cell.x & 3u);
    return ((glyph >> bit) & 1u) != 0u;
}
#endif
void main()
{
    vec4 srccol;
    float msk = 1.0;
#ifdef QVX_SL_ADVECTION
    uvec2 adv = qvxSLAdvAt(usrc1smp, vuv1);
    vec2 uvsurf = vuv1;
#ifndef QVX_SL_ADVECTIONCLAMPED1
    bool follow = qvxSLAdvIsOutside(adv);
#ifdef QVX_SL_ADVECTIONCLAMPED
    follow = follow && distance(vec2(adv), floor(vuv1 * usize.xy)) <= uadvdist;
#endif
    if (follow) {
        uvsurf = (vec2(adv) + vec2(0.5)) * usize.zw;
        adv = qvxSLAdvAt(usrc1smp, uvsurf);
    }
#endif
    // The source is read at one place in the program, in a loop over the taps (one, or the four of an edge
    // texel's composite entry, mixed from the last to the first): each read inlines a filtered fetch, and a CPU
    // rasteriser compiles every copy again for each texture format it meets.
    int taps = 1;
    vec2 t1 = vec2(0.0);
    vec2 t2 = vec2(0.0);
    vec2 t3 = vec2(0.0);
    vec3 w = vec3(0.0);
    if (qvxSLAdvIsEdge(adv)) {
#ifdef QVX_SL_ADVECTIONUVSPACE
        uvsurf = qvxSLPadRepeatSearch8Neigh(usrc1smp, uvsurf, vuv1, usize.zw);
#else
        uvec4 c = qvxSLCompositeEntry(upadrepeatcomp, adv);
        vec2 t0 = qvxSLTapPos(c.x, usize);
        t1 = qvxSLTapPos(c.y, usize);
        t2 = qvxSLTapPos(c.z, usize);
        t3 = qvxSLTapPos(c.w, usize);
        w = qvxSLCompositeWeights(c);
        uvsurf = t0;
        bool i0 = qvxSLInRoi(t0);
        bool i1 = qvxSLInRoi(t1);
        bool i2 = qvxSLInRoi(t2);
        bool i3 = qvxSLInRoi(t3);
        if (i0 || i1 || i2 || i3) {
            if (!i0) w.x = 0.0;
            if (!i1 && !i2 && !i3) w.x = 1.0;
            if (!i1) w.y = 0.0;
            if (!i2 && !i3) w.y = 1.0;
            if (!i2) w.z = 0.0;
            if (!i3) w.z = 1.0;
            taps = 4;
        } else {
            for (int i = 0; i < 8; ++i) {
                vec2 n = vuv1 + kQvxNeigh8[i] * usize.zw;
                if (qvxSLAdvIsTriangle(qvxSLAdvAt(usrc1smp, n))) {
                    uvsurf = n;
                    break;
                }
            }
        }
#endif
    }
    srccol = vec4(0.0);
    for (int i = taps - 1; i >= 0; --i) {
        vec4 s = qvxSLSrc0At(i == 0 ? uvsurf : (i == 1 ? t1 : (i == 2 ? t2 : t3)));
        srccol = i == taps - 1 ? s : mix(srccol, s, i == 0 ? w.x : (i == 1 ? w.y : w.z));
    }
#ifdef QVX_SL_HASMASK
    msk = qvxSLSrc2At(uvsurf).r;
#endif
#else
    srccol = QVX_SAMPLELOD(usrc0smp, vuv0, 0.0);
#ifdef QVX_SL_HASMASK
    msk = QVX_SAMPLELOD(usrc2smp, vuv2, 0.0).r;
#endif
#endif
#ifdef QVX_SL_ONEMINUSG
    srccol.g = 1.0 - srccol.g;
#endif
#if defined(QVX_SL_PADDINGZERO) && defined(QVX_SL_NORMALMAP)
    srccol.a *= msk; // a normal stays a normal: only its alpha falls
#elif defined(QVX_SL_PADDINGZERO)
    srccol *= msk;
#elif defined(QVX_SL_PADDINGCOLOR)
#ifdef QVX_SL_RG
    srccol.rg = mix(ubackcolor.ra, srccol.rg, msk);
#else
    srccol = mix(ubackcolor, srccol, msk);
#endif
#endif
#if defined(QVX_SL_ALPHAMATTE)
#ifdef QVX_SL_RG
    srccol.r = mix(ubackcolor.r, srccol.r, max(srccol.g, 1.0 - msk));
#else
    srccol.rgb = mix(ubackcolor.rgb, srccol.rgb, max(srccol.a, 1.0 - msk));
#endif
#elif defined(QVX_SL_ALPHAPREMUL)
#ifdef QVX_SL_RG
    srccol = vec4(srccol.r * srccol.g, srccol.g, srccol.g, srccol.g);
#else
    srccol = vec4(srccol.rgb * srccol.a, srccol.a);
#endif
#endif
#ifdef QVX_SL_NORMALMAP
    // A normal map never holds a zero vector: a texel that carries no colour (nothing painted there, or
    // padded transparent) holds the flat normal.
    if (srccol.a <= 0.0)
        srccol.rgb = vec3(0.5, 0.5, 1.0);
#endif
#ifdef QVX_SL_DEBUGPRINTINDICES
    vec2 uvprint = fract(gl_FragCoord.xy / 256.0) * vec2(16.0, 8.0);
    if (qvxSLPrintx(uvprint, uuvtileind.x, 4) || qvxSLPrintx(uvprint - vec2(6.0, 0.0), uuvtileind.y, 4))
        srccol = vec4(0.6, 1.0, 0.0, 1.0);
#endif
    QVX_FRAGCOLOR = srccol;
}
)";

// The gradient is the weighted sum of eight neighbours, left minus right and below minus above,
// scaled by the map size so that it is per unit of UV. A height rising 0.01 per texel to the right
// in a map 1024 wide gives (-0.04 - 0.02 - 0.02) * 0.5 * 1024 = -40.96 in x. The composite weights
// decode to at least 1/4, 1/3 and 1/2, so with all weight bits zero the nested mixes give each tap
// one quarter. Texels that are not triangles return zero with alpha 0, while written slopes carry
// alpha 1.
const char* const kSlope = R"(
QVX_IN(vec2,vuv0)
QVX_SAMPLER(usrcsmp)
uniform usampler2D uadvsmp;
uniform usampler2D upadrepeatcomp;
uniform vec4 usize;
float qvxSLMatte(vec4 c)
{
#if defined(QVX_SL_RG)
    return c.r * c.g;
#elif defined(QVX_SL_R)
    return c.r;
#else
    return dot(c.rgb, vec3(1.0 / 3.0)) * c.a;
#endif
}
float qvxSLMatteAt(vec2 uv) { return qvxSLMatte(textureLod(usrcsmp, uv, 0.0)); }
// Edge texels take the composite mix of their taps, so the gradient does not fall off at the island border.
float qvxSLSlopeSample(vec2 uv)
{
    uvec2 a = qvxSLAdvAt(uadvsmp, uv);
    if (qvxSLAdvIsEdge(a)) {
        uvec4 c = qvxSLCompositeEntry(upadrepeatcomp, a);
        vec3 w = qvxSLCompositeWeights(c);
        return mix(mix(mix(qvxSLMatteAt(qvxSLTapPos(c.w, usize)), qvxSLMatteAt(qvxSLTapPos(c.z, usize)), w.z),
                       qvxSLMatteAt(qvxSLTapPos(c.y, usize)), w.y),
            qvxSLMatteAt(qvxSLTapPos(c.x, usize)), w.x);
    }
    return qvxSLMatteAt(uv);
}
void main()
{
    if (!qvxSLAdvIsTriangle(qvxSLAdvAt(uadvsmp, vuv0))) {
        QVX_FRAGCOLOR = vec4(0.0);
        return;
    }
    vec2 dx = vec2(usize.z, 0.0);
    vec2 dy = vec2(0.0, usize.w);
    float l = qvxSLSlopeSample(vuv0 - dx);
    float r = qvxSLSlopeSample(vuv0 + dx);
    float t = qvxSLSlopeSample(vuv0 + dy);
    float b = qvxSLSlopeSample(vuv0 - dy);
    float lt = qvxSLSlopeSample(vuv0 - dx + dy);
    float rt = qvxSLSlopeSample(vuv0 + dx + dy);
    float lb = qvxSLSlopeSample(vuv0 - dx - dy);
    float rb = qvxSLSlopeSample(vuv0 + dx - dy);
    QVX_FRAGCOLOR = vec4((2.0 * (l - r) + (lt - rt) + (lb - rb)) * 0.5 * usize.x,
        (2.0 * (b - t) + (rb - rt) + (lb - lt)) * 0.5 * usize.y, 0.0, 1.0);
}
)";

} // namespace

// After the fetch the steps run in a fixed order: green flip, padding, matte or premultiplication,
// normal fill, index print. The flip comes before padding, so ubackcolor goes in unflipped. The
// normal fill comes after it, so a texel whose alpha the mask has brought to 0 still ends as the
// flat normal. The index print comes last and overwrites whatever the earlier steps produced.
const std::string& fragmentBody()
{
    // The order of the pieces is fixed by GLSL, which needs names declared before use:
    // kPerFragment uses the uniforms of kPostProcess and the functions of kCommon. There is no
    // version line here because it has to precede the feature defines, which the caller puts in
    // front of this body.
    static const std::string s = std::string(ProgramText::kFragmentPrelude) + kPostProcess + kCommon + kPerFragment;
    return s;
}

// The caller's defines choose the matte: QVX_SL_RG weights red by green, QVX_SL_R takes red alone,
// and with neither it is the mean of the colour times alpha.
const std::string& slopeFragmentBody()
{
    // kCommon declares no uniforms and takes samplers and sizes as parameters, which lets it serve
    // this stage, where the map is called uadvsmp, as well as the main one, where it is usrc1smp.
    // A function added to kCommon must keep to that.
    static const std::string s = std::string(ProgramText::kFragmentPrelude) + kCommon + kSlope;
    return s;
}

} // namespace Qvx::PaintEngine::PostProcessText
