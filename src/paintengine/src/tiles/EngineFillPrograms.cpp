/*
 * Assembles the GLSL text of fill programs and computes matrices and limits for their uniforms.
 * fillFeatures boils the settings down to the features a program needs; the vertex pieces,
 * fragment pieces and attribute list must then be made from that same result, because the two
 * stages agree on their varyings only through matching defines. UV projection uses the block-grid
 * vertex stage, while other projections draw the mesh at its UVs and project each fragment's 3D
 * position where the result depends on it. The matrix functions are pure calculations,
 * column-major, done in double and rounded to float at the end.
 */
#include "paintengine/src/tiles/EngineFillPrograms.h"

#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"

#include <cmath>

namespace Qvx::PaintEngine {

// Indexed by the projection number after fillFragmentPieces has clamped it, so the order must
// follow that numbering. The last entry defines no projection: if the 3D transform is on, the
// shader then takes a single sample at (0.5, 0.5), otherwise it keeps the plain colour.
const std::array<const char*, 7> kFillProjectionDefines = {
    "#define QVX_SL_PROJ_UV \n",
    "#define QVX_SL_PROJ_3D_PLANAR \n",
    "#define QVX_SL_PROJ_3D_CUBE \n",
    "#define QVX_SL_PROJ_3D_SPHERICAL \n",
    "#define QVX_SL_PROJ_3D_CYLINDRICAL \n",
    "#define QVX_SL_PROJ_3D_CYLINDRICAL_CAPS \n",
    "\n",
};

namespace {

// Gives a switched-off define a placeholder, so a piece list has the same length and order
// whatever the features are.
const char* piece(bool on, const char* text)
{
    return on ? text : ProgramText::kOff;
}

// The fill's mesh vertex stage: the mesh drawn at its UVs, the tile's part of UV space filling clip space.
const char* const kMeshVertexBody = R"(QVX_IN(vec2,auv)
QVX_IN(vec3,apos)
#ifdef QVX_SL_NORMAL
QVX_IN(vec3,anrm)
QVX_OUT(vec3,vnrm)
#endif
#ifdef QVX_SL_TBN
QVX_IN(vec3,atng)
QVX_IN(vec3,abit)
QVX_OUT(vec3,vtng)
#ifndef QVX_SL_PER_FRAG_BINORMAL
QVX_OUT(vec3,vbit)
#endif
QVX_OUT(float,vsigntbn)
#endif
#ifdef QVX_SL_UVDST
QVX_OUT(vec2,vuvdst)
#endif
QVX_OUT(vec3,vpos)
uniform vec4 uuvtrgtr;
void main()
{
    gl_Position = vec4(auv * uuvtrgtr.xy + uuvtrgtr.zw, 0.0, 1.0);
    vpos = apos;
#ifdef QVX_SL_UVDST
    vuvdst = auv;
#endif
#ifdef QVX_SL_NORMAL
    vnrm = anrm;
#endif
#ifdef QVX_SL_TBN
    vtng = atng;
#ifndef QVX_SL_PER_FRAG_BINORMAL
    vbit = abit;
#endif
    vsigntbn = dot(cross(atng, abit), anrm) < 0.0 ? -1.0 : 1.0;
#endif
}
)";

// Which block-grid sources the UV projection reads: the background is source 0, the mask source 1; the mesh
// path fetches both per fragment at the texel's UV.
const char* const kFragmentSourceDefines = R"(#if defined(QVX_SL_R) || defined(QVX_SL_RG)
#define QVX_SL_GRAYSCALE 1
#endif
#ifdef QVX_SL_PROJ_UV
#ifdef QVX_SL_HASDST
#define QVX_SL_SRC0 1
#endif
#ifdef QVX_SL_HASMSK
#define QVX_SL_SRC1 1
#endif
#else
#define QVX_SL_SRC0PERFRAG 1
#define QVX_SL_SRC1PERFRAG 1
#endif
)";

// Works out the fill's colour and its coverage a, then blends them over the background. Culling,
// box edges and the mask scale a. Source samples are premultiplied: where their alpha applies, the
// colour is multiplied by a, a by the alpha, and the colour is then divided by the new a. With a =
// 0.5 and a sample of colour 0.2 and alpha 0.4, that gives colour 0.1, a = 0.2 and finally colour
// 0.5. A zero a or outA skips its division. Single-component output has no alpha and is a plain
// mix with the background.
const char* const kFragmentMain
    = R"(#if (defined(QVX_SL_PROJ_UV) && defined(QVX_SL_FILLUVTR)) || (!defined(QVX_SL_PROJ_UV) && (defined(QVX_SL_HASDST) || defined(QVX_SL_HASMSK)))
QVX_IN(vec2,vuvdst)
#endif
#ifndef QVX_SL_PROJ_UV
#ifdef QVX_SL_HASDST
uniform vec4 usrc0postr;
QVX_SAMPLER(usrc0smp)
vec4 qvxSLFetchSrc0() { return QVX_SAMPLELOD(usrc0smp, vuvdst * usrc0postr.xy + usrc0postr.zw, 0.0); }
#else
vec4 qvxSLFetchSrc0() { return vec4(0.0); }
#endif
#ifdef QVX_SL_HASMSK
uniform vec4 usrc1postr;
QVX_SAMPLER(usrc1smp)
vec4 qvxSLFetchSrc1() { return QVX_SAMPLELOD(usrc1smp, vuvdst * usrc1postr.xy + usrc1postr.zw, 0.0); }
#else
vec4 qvxSLFetchSrc1() { return vec4(1.0); }
#endif
QVX_IN(vec3,vpos)
#if defined(QVX_SL_NORMALBASEDFILL) || (defined(QVX_SL_NORMAL_SPACE) && defined(QVX_SL_FILL3DTR))
#define QVX_SL_HASVNRM 1
QVX_IN(vec3,vnrm)
#endif
#if defined(QVX_SL_NORMAL_SPACE) && defined(QVX_SL_FILL3DTR)
#define QVX_SL_TANGENTFRAME 1
QVX_IN(vec3,vtng)
#ifndef QVX_SL_PER_FRAG_BINORMAL
QVX_IN(vec3,vbit)
#endif
QVX_IN(float,vsigntbn)
uniform mat3 unrmtr;
#endif
#endif
#ifdef QVX_SL_GRAYSCALE
#define QVX_COLOR(v) (v).r
#define QVX_ALPHA(v) (v).g
#define QVX_COLORTYPE float
#else
#define QVX_COLOR(v) (v).rgb
#define QVX_ALPHA(v) (v).a
#define QVX_COLORTYPE vec3
#endif
uniform float uopacity;
uniform vec3 ucolor;
#ifdef QVX_SL_FILLUVTR
uniform mat3 utrmat0;
uniform mat3 utrmat1;
#endif
#ifdef QVX_SL_NORMAL_SPACE
uniform vec4 unormalmat0;
uniform vec4 unormalmat1;
#endif
#ifdef QVX_SL_FILL3DTR
uniform mat4 upostr;
#endif
#ifdef QVX_SL_WCULLING
uniform float uwculling;
#endif
#ifdef QVX_SL_ANGLECULLING
uniform float uanglecullbeg;
uniform float uanglecullend;
#endif
#if defined(QVX_SL_FILLUVTR) && (defined(QVX_SL_PROJ_3D_CUBE) || defined(QVX_SL_PROJ_3D_CYLINDRICAL_CAPS))
#define QVX_SL_SIDEBLEND 1
uniform float usidesmooth;
#endif
#ifdef QVX_SL_HASTEXSRC
QVX_SAMPLER(usrcsmp)
#ifdef QVX_SL_SAMPLEHQ
uniform vec4 usrcsize;
#endif
#endif
const float qvxInvPi = 0.3183098861838;
// smoothstep is undefined when its edges coincide: a hard step there.
float qvxSmooth(float e0, float e1, float x)
{
    return e0 == e1 ? step(e0, x) : smoothstep(e0, e1, x);
}
#ifdef QVX_SL_HASTEXSRC
vec4 qvxTexel(vec2 uv)
{
#ifdef QVX_SL_SAMPLEHQ
    vec2 gx = dFdx(uv);
    vec2 gy = dFdy(uv);
    float blend = clamp(min(length(gx * usrcsize.xy), length(gy * usrcsize.xy)) - 1.0, 0.0, 1.0);
    vec2 ox = gx / 3.0;
    vec2 oy = gy / 3.0;
    vec4 nine = 4.0 * textureGrad(usrcsmp, uv, ox, oy);
    nine += 2.0 * (textureGrad(usrcsmp, uv + ox, ox, oy) + textureGrad(usrcsmp, uv - ox, ox, oy)
        + textureGrad(usrcsmp, uv + oy, ox, oy) + textureGrad(usrcsmp, uv - oy, ox, oy));
    nine += textureGrad(usrcsmp, uv + ox + oy, ox, oy) + textureGrad(usrcsmp, uv + ox - oy, ox, oy)
        + textureGrad(usrcsmp, uv - ox + oy, ox, oy) + textureGrad(usrcsmp, uv - ox - oy, ox, oy);
    return blend * (nine / 16.0) + (1.0 - blend) * QVX_SAMPLELOD(usrcsmp, uv, 0.0);
#else
    return QVX_SAMPLE(usrcsmp, uv);
#endif
}
#endif
float qvxClampFactor(vec2 uv)
{
    float k = 1.0;
#ifdef QVX_SL_CLAMPU
    k *= abs(uv.x - 0.5) <= 0.5 ? 1.0 : 0.0;
#endif
#ifdef QVX_SL_CLAMPV
    k *= abs(uv.y - 0.5) <= 0.5 ? 1.0 : 0.0;
#endif
    return k;
}
vec2 qvxApplyUv(vec2 w, mat3 tr)
{
#ifdef QVX_SL_FILLUVTR
    // The UV matrices are affine (their last row is 0, 0, 1), so c.z is exactly 1: no division per texel.
    vec3 c = tr * vec3(w, 1.0);
    return c.xy;
#else
    return w;
#endif
}
#ifdef QVX_SL_FILLUVTR
#define QVX_TRMAT0 utrmat0
#define QVX_TRMAT1 utrmat1
#else
#define QVX_TRMAT0 mat3(1.0)
#define QVX_TRMAT1 mat3(1.0)
#endif
// One premultiplied sample of the source at w through tr.
vec4 qvxFillSample(vec2 w, mat3 tr)
{
    vec2 uv = qvxApplyUv(w, tr);
#ifdef QVX_SL_HASTEXSRC
    vec4 s = qvxTexel(uv);
#ifdef QVX_SL_HASTEXSRCR
    s.g = 1.0;
    s *= qvxClampFactor(uv);
#endif
#else
    vec4 s = vec4(1.0);
    QVX_COLOR(s) = QVX_COLOR(vec4(ucolor, 0.0));
    s *= qvxClampFactor(uv);
#endif
    return s;
}
#ifdef QVX_SL_TANGENTFRAME
// A stored normal as a unit vector; nothing stored, or a zero vector, is the flat normal.
vec3 qvxDecodeNormal(vec4 s)
{
    if (s.a == 0.0)
        return vec3(0.0, 0.0, 1.0);
    vec3 c = s.a < 1.0 ? s.rgb / s.a : s.rgb;
    vec3 m = c * 2.0 - 1.0;
    float l = length(m);
    return l > 0.0 ? m / l : vec3(0.0, 0.0, 1.0);
}
// A sampled normal re-expressed along the projected tangent t and binormal b, then rotated by rot.
vec3 qvxFrameNormal(vec4 s, vec2 t, vec2 b, vec4 rot, bool inverted)
{
    vec3 m = qvxDecodeNormal(s);
    float x = dot(t, m.xy);
    float y = dot(b, m.xy);
    float z = clamp(m.z, 0.0, 1.0);
    float l2 = x * x + y * y;
    if (l2 > 0.0) {
        float k = sqrt((1.0 - z * z) / l2);
        x *= k;
        y *= k;
    }
    vec4 r = ((vsigntbn < 0.0) != inverted) ? rot.xzyw : rot;
    return vec3(r.x * x + r.y * y, r.z * x + r.w * y, z);
}
vec4 qvxPackNormal(vec3 n, float k)
{
    float l = length(n);
    return vec4((l > 0.0 ? n / l : vec3(0.0, 0.0, 1.0)) * 0.5 + 0.5, 1.0) * k;
}
// The frame's tangent and binormal measured against the sphere's (or cylinder's) own frame at q.
void qvxMeasureFrame(vec3 tngp, vec3 bitp, vec3 tau, vec3 beta, out vec2 t, out vec2 b)
{
    t = vec2(dot(tngp, tau), dot(tngp, beta));
    b = vec2(dot(bitp, tau), dot(bitp, beta));
}
#endif
void main()
{
    vec4 dst = vec4(0.0);
#ifdef QVX_SL_HASDST
    dst = qvxSLFetchSrc0();
#endif
    float a = uopacity;
    bool hasPremul = false;
    bool applyAlpha = false;
    vec4 premul = vec4(0.0);
#ifdef QVX_SL_PROJ_UV
#if defined(QVX_SL_FILLUVTR)
    vec2 uv = qvxApplyUv(vuvdst, utrmat0);
    a *= qvxClampFactor(uv);
#ifdef QVX_SL_HASTEXSRC
    premul = qvxTexel(uv);
    hasPremul = true;
#ifndef QVX_SL_HASTEXSRCR
    applyAlpha = true;
#endif
#endif
#endif
#elif defined(QVX_SL_FILL3DTR)
    vec4 qh = upostr * vec4(vpos, 1.0);
    vec3 q = qh.xyz / qh.w;
    vec3 aq = abs(q);
    vec3 n = vec3(0.0, 0.0, 1.0);
#ifdef QVX_SL_HASVNRM
    mat3 lin = mat3(upostr);
    vec3 nb = vec3(dot(normalize(vec3(lin[0][0], lin[1][0], lin[2][0])), vnrm),
        dot(normalize(vec3(lin[0][1], lin[1][1], lin[2][1])), vnrm),
        dot(normalize(vec3(lin[0][2], lin[1][2], lin[2][2])), vnrm));
    n = length(nb) > 0.0 ? normalize(nb) : vec3(0.0, 0.0, 1.0);
#endif
#ifdef QVX_SL_TANGENTFRAME
#ifdef QVX_SL_PER_FRAG_BINORMAL
    vec3 bit = vsigntbn * cross(vnrm, vtng);
#else
    vec3 bit = vbit;
#endif
    vec3 tngp = normalize(unrmtr * vtng);
    vec3 bitp = normalize(unrmtr * bit);
#endif
    hasPremul = true;
#if defined(QVX_SL_HASTEXSRCR) && !defined(QVX_SL_CLAMPU) && !defined(QVX_SL_CLAMPV)
    applyAlpha = false;
#else
    applyAlpha = true;
#endif
#if defined(QVX_SL_PROJ_3D_PLANAR)
#ifndef QVX_SL_3DREPEAT
    a *= max(aq.x, aq.y) <= 1.0 ? 1.0 : 0.0;
#endif
#ifdef QVX_SL_WCULLING
    a *= 1.0 - qvxSmooth(uwculling, 1.0, aq.z);
#endif
#ifdef QVX_SL_ANGLECULLING
    a *= 1.0 - qvxSmooth(uanglecullbeg, uanglecullend, acos(clamp(n.z, -1.0, 1.0)));
#endif
    if (a > 0.0) {
        vec2 w = q.xy * 0.5 + 0.5;
        premul = qvxFillSample(w, QVX_TRMAT0);
#ifdef QVX_SL_TANGENTFRAME
        premul = qvxPackNormal(qvxFrameNormal(premul, tngp.xy, bitp.xy, unormalmat0, n.z < 0.0),
            qvxClampFactor(qvxApplyUv(w, QVX_TRMAT0)));
#endif
    }
#elif defined(QVX_SL_PROJ_3D_SPHERICAL)
    float len = length(q);
#ifndef QVX_SL_3DREPEAT
    a *= dot(q, q) <= 1.0 ? 1.0 : 0.0;
#endif
    if (q.x == 0.0 && q.z == 0.0)
        a = 0.0;
    if (a > 0.0) {
        vec2 w = vec2(atan(-q.z, q.x) * 0.5 * qvxInvPi + 0.5, acos(clamp(-q.y / len, -1.0, 1.0)) * qvxInvPi);
        premul = qvxFillSample(w, QVX_TRMAT0);
#ifdef QVX_SL_TANGENTFRAME
        vec3 sigma = q / len;
        vec3 tau = normalize(vec3(sigma.z, 0.0, -sigma.x));
        vec3 beta = normalize(cross(sigma, tau));
        vec2 t;
        vec2 b;
        qvxMeasureFrame(tngp, bitp, tau, beta, t, b);
        premul = qvxPackNormal(qvxFrameNormal(premul, t, b, unormalmat0, false),
            qvxClampFactor(qvxApplyUv(w, QVX_TRMAT0)));
#endif
    }
#elif defined(QVX_SL_PROJ_3D_CYLINDRICAL) || defined(QVX_SL_PROJ_3D_CYLINDRICAL_CAPS)
#ifndef QVX_SL_3DREPEAT
    a *= (aq.y <= 1.0 && q.x * q.x + q.z * q.z <= 1.0) ? 1.0 : 0.0;
#endif
#ifndef QVX_SL_PROJ_3D_CYLINDRICAL_CAPS
    if (q.x == 0.0 && q.z == 0.0)
        a = 0.0;
#endif
    if (a > 0.0) {
        vec2 ws = vec2(atan(-q.z, q.x) * 0.5 * qvxInvPi + 0.5, q.y * 0.5 + 0.5);
        vec4 side = qvxFillSample(ws, QVX_TRMAT0);
#ifdef QVX_SL_TANGENTFRAME
        vec3 cq = length(q.xz) > 0.0 ? normalize(vec3(q.x, 0.0, q.z)) : vec3(1.0, 0.0, 0.0);
        vec2 t;
        vec2 b;
        qvxMeasureFrame(tngp, bitp, vec3(cq.z, 0.0, -cq.x), vec3(0.0, 1.0, 0.0), t, b);
        vec3 sideN = qvxFrameNormal(side, t, b, unormalmat0, false);
        float sideK = qvxClampFactor(qvxApplyUv(ws, QVX_TRMAT0));
#endif
#if defined(QVX_SL_PROJ_3D_CYLINDRICAL_CAPS) && defined(QVX_SL_SIDEBLEND)
        float k = 1.0 - qvxSmooth(0.5 - usidesmooth, 0.5 + usidesmooth, abs(n.y));
        float sy = sign(n.y);
        vec2 wc = vec2(q.x, -q.z * sy) * 0.5 + 0.5;
        vec4 caps = qvxFillSample(wc, QVX_TRMAT1);
#ifdef QVX_SL_TANGENTFRAME
        vec3 capsN = qvxFrameNormal(caps, vec2(tngp.x, -tngp.z * sy), vec2(bitp.x, -bitp.z * sy), unormalmat1, false);
        premul = qvxPackNormal(mix(capsN, sideN, k), mix(qvxClampFactor(qvxApplyUv(wc, QVX_TRMAT1)), sideK, k));
#else
        premul = mix(caps, side, k);
#endif
#else
#ifdef QVX_SL_TANGENTFRAME
        premul = qvxPackNormal(sideN, sideK);
#else
        premul = side;
#endif
#endif
    }
#elif defined(QVX_SL_PROJ_3D_CUBE)
    vec3 f = vec3(1.0);
#ifndef QVX_SL_3DREPEAT
    f = vec3(lessThanEqual(aq, vec3(1.0)));
    a *= min(f.x, min(f.y, f.z));
#endif
#ifdef QVX_SL_3DREPEAT
    if (true) {
#else
    if (a > 0.0) {
#endif
        vec3 sn = vec3(n.x < 0.0 ? -1.0 : 1.0, n.y < 0.0 ? -1.0 : 1.0, n.z < 0.0 ? -1.0 : 1.0);
        vec2 wz = vec2(q.x * sn.z, q.y) * 0.5 + 0.5;
        vec2 wx = vec2(-q.z * sn.x, q.y) * 0.5 + 0.5;
        vec2 wy = vec2(q.x, -q.z * sn.y) * 0.5 + 0.5;
#ifdef QVX_SL_SIDEBLEND
        vec3 an = abs(n);
        vec3 w = an / max(an.x, max(an.y, an.z));
        w = vec3(qvxSmooth(1.0 - usidesmooth, 1.0, w.x), qvxSmooth(1.0 - usidesmooth, 1.0, w.y),
            qvxSmooth(1.0 - usidesmooth, 1.0, w.z));
        w /= (w.x + w.y + w.z);
#ifndef QVX_SL_3DREPEAT
        w *= f;
        if (a > 0.0)
            w /= (w.x + w.y + w.z);
#endif
#else
        vec3 w = vec3(0.0, 0.0, 1.0);
#endif
        vec4 sx = qvxFillSample(wx, QVX_TRMAT0);
        vec4 sy = qvxFillSample(wy, QVX_TRMAT0);
        vec4 sz = qvxFillSample(wz, QVX_TRMAT0);
#ifdef QVX_SL_TANGENTFRAME
        vec3 nx = qvxFrameNormal(sx, vec2(-tngp.z * sn.x, tngp.y), vec2(-bitp.z * sn.x, bitp.y), unormalmat0, false);
        vec3 ny = qvxFrameNormal(sy, vec2(tngp.x, -tngp.z * sn.y), vec2(bitp.x, -bitp.z * sn.y), unormalmat0, false);
        vec3 nz = qvxFrameNormal(sz, vec2(tngp.x * sn.z, tngp.y), vec2(bitp.x * sn.z, bitp.y), unormalmat0, false);
        float kx = qvxClampFactor(qvxApplyUv(wx, QVX_TRMAT0));
        float ky = qvxClampFactor(qvxApplyUv(wy, QVX_TRMAT0));
        float kz = qvxClampFactor(qvxApplyUv(wz, QVX_TRMAT0));
        premul = qvxPackNormal(nx * w.x + ny * w.y + nz * w.z, kx * w.x + ky * w.y + kz * w.z);
#else
        premul = sx * w.x + sy * w.y + sz * w.z;
#endif
    }
#else
    premul = qvxFillSample(vec2(0.5), QVX_TRMAT0);
#endif
#endif
#ifdef QVX_SL_HASMSK
    a *= qvxSLFetchSrc1().r;
#endif
    QVX_COLORTYPE colour;
    if (hasPremul && applyAlpha) {
        colour = QVX_COLOR(premul) * a;
        a *= QVX_ALPHA(premul);
        if (a != 0.0)
            colour /= a;
    } else if (hasPremul) {
        colour = QVX_COLOR(premul);
    } else {
        colour = QVX_COLOR(vec4(ucolor, 0.0));
    }
#if defined(QVX_SL_NORMAL_SPACE) && defined(QVX_SL_PROJ_UV)
    vec2 nxy = colour.xy * 2.0 - 1.0;
    colour.xy = vec2(unormalmat0.x * nxy.x + unormalmat0.y * nxy.y, unormalmat0.z * nxy.x + unormalmat0.w * nxy.y)
        * 0.5 + 0.5;
#endif
    vec4 res = vec4(0.0);
#ifdef QVX_SL_R
    res.r = mix(dst.r, colour, a);
#else
    float dstA = QVX_ALPHA(dst);
    float outA = a + (1.0 - a) * dstA;
    if (outA != 0.0) {
        QVX_COLORTYPE c = (QVX_COLOR(dst) * (1.0 - a) * dstA + colour * a) / outA;
#ifdef QVX_SL_GRAYSCALE
        res = vec4(c, outA, 0.0, 0.0);
#else
        res = vec4(c, outA);
#endif
    }
#endif
    QVX_FRAGCOLOR = res;
}
)";

// Column-major 3 x 3 products for the box matrix.
using Mat3 = std::array<double, 9>;

Mat3 mul(const Mat3& a, const Mat3& b)
{
    Mat3 r {};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += a[size_t(k * 3 + row)] * b[size_t(c * 3 + k)];
            r[size_t(c * 3 + row)] = s;
        }
    return r;
}

// Right-handed rotation by t about axis 0 (x), 1 (y) or 2 (z).
Mat3 rotation(int axis, double t)
{
    const double c = std::cos(t);
    const double s = std::sin(t);
    // The two axes that turn, in cyclic order, which keeps the rotation right-handed for each
    // axis: axis 2 gives i = 0 and j = 1, so -s lands at row 0, column 1, and axis 1 gives i = 2
    // and j = 0, so -s lands at row 2, column 0.
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    Mat3 m { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    // Column-major: element (row, column) at column * 3 + row.
    m[size_t(i * 3 + i)] = c;
    m[size_t(j * 3 + i)] = -s;
    m[size_t(i * 3 + j)] = s;
    m[size_t(j * 3 + j)] = c;
    return m;
}

} // namespace

// Later features read earlier ones, so the order of the assignments counts. A plain-colour cube
// fill with dddWrap 1 outside the normal channel ends with neither a UV nor a 3D transform, and
// the shader blends ucolor directly.
EngineFillFeatures fillFeatures(const EngineFillSettings& s)
{
    EngineFillFeatures f;
    const int32_t p = s.projection;
    const bool normal = s.channel == kFillNormalChannel && s.components == 4;
    // Bit 0 means repeat in U and bit 1 repeat in V, so 3 repeats both ways and 1 leaves V
    // clamped. Cube faces are forced to 3 whatever uvSamplingWrap says.
    f.wrap = p == FillProjectionCube ? 3 : s.uvSamplingWrap;
    f.uvProjection = p == FillProjectionUv;
    f.depthCulling = p == FillProjectionPlanar && s.depthCulling;
    f.angleCulling = p == FillProjectionPlanar && s.backfaceCulling;
    f.normalSpace = normal;
    // Such a sample has no alpha, and grey output reads alpha from the second component; the
    // define makes the shader put 1 there.
    f.singleChannelSource = s.hasTexture && s.components != 4 && s.textureComponents == 1;
    f.uvTransform = s.hasTexture || f.wrap != 3 || (!f.uvProjection && normal);
    // The matrices themselves matter only with a texture or a clamped edge. A plain normal fill in
    // 3D also turns on uvTransform, yet its sample is the same whatever the matrix, so uvMatrices
    // stays false.
    f.uvMatrices = s.hasTexture || f.wrap != 3;
    // A dddWrap other than 1 brings in the box test, so even a plain colour then needs the 3D
    // position. With dddWrap 1, full repeat and no texture, culling or normal channel, the
    // position is left out.
    f.transform3d
        = !f.uvProjection && (f.uvTransform || f.depthCulling || f.angleCulling || f.wrap != 3 || s.dddWrap != 1);
    f.sideBlending = f.uvTransform && (p == FillProjectionCube || p == FillProjectionCylindricalCaps);
    f.vertexNormals = f.angleCulling || f.sideBlending;
    // Has to match the shader's condition for QVX_SL_TANGENTFRAME, which is the normal-space
    // define together with the 3D transform define. If the two drift apart, the fragment stage
    // reads varyings the vertex stage does not write.
    f.tangentFrame = normal && f.transform3d;
    f.perFragmentBinormal = f.tangentFrame && s.tangentSpaceMode == 1;
    return f;
}

std::vector<std::string> fillVertexPieces(const EngineFillSettings& s, const EngineFillFeatures& f)
{
    // vuvdst is written under the condition on which the fragment stage reads it: with UV
    // projection when the fill transforms UVs, on the mesh when a background or mask is sampled.
    // Changing one side alone can leave a fragment input with no matching output, and the program
    // then fails to link.
    const bool uv = f.uvProjection;
    return {
        ProgramText::kVersionHeader,
        piece(uv && s.input0, "#define QVX_SL_UV0 \n"),
        piece(uv && s.input2, "#define QVX_SL_UV1 \n"),
        piece(uv ? f.uvTransform : (s.input0 || s.input2), "#define QVX_SL_UVDST \n"),
        piece(f.vertexNormals || f.tangentFrame, "#define QVX_SL_NORMAL \n"),
        piece(f.tangentFrame, "#define QVX_SL_TBN \n"),
        piece(f.perFragmentBinormal, "#define QVX_SL_PER_FRAG_BINORMAL \n"),
        uv ? BlockGridText::vertexBody() : std::string(ProgramText::kVertexPrelude) + kMeshVertexBody,
    };
}

std::vector<std::string> fillFragmentPieces(const EngineFillSettings& s, const EngineFillFeatures& f)
{
    // A projection that is negative or above 6 becomes 6, the entry with no define: -1 and 9 both
    // end there, and a negative number is not rounded up to 0.
    const int32_t p = s.projection < 0 ? 6 : (s.projection > 6 ? 6 : s.projection);
    // The order matters in the tail: kFragmentSourceDefines derives QVX_SL_SRC0 and the like from
    // the defines above it, the block-grid fetch code follows it, and kFragmentMain uses the fetch
    // functions.
    return {
        ProgramText::kVersionHeader,
        kFillProjectionDefines[size_t(p)],
        piece(f.depthCulling, "#define QVX_SL_WCULLING \n"),
        piece(f.angleCulling, "#define QVX_SL_ANGLECULLING \n"),
        piece(s.input0, "#define QVX_SL_HASDST \n"),
        piece(s.input2, "#define QVX_SL_HASMSK \n"),
        piece(s.components == 2, ProgramText::kFeatureRG),
        piece(s.components == 1, ProgramText::kFeatureR),
        piece(s.hasTexture, "#define QVX_SL_HASTEXSRC \n"),
        piece(f.singleChannelSource, "#define QVX_SL_HASTEXSRCR \n"),
        piece(f.transform3d, "#define QVX_SL_FILL3DTR \n"),
        piece(f.uvTransform, "#define QVX_SL_FILLUVTR \n"),
        piece(f.vertexNormals, "#define QVX_SL_NORMALBASEDFILL \n"),
        piece(s.filtering == 1, "#define QVX_SL_NEAREST \n"),
        piece(s.hasTexture && s.filtering == 2, "#define QVX_SL_SAMPLEHQ \n"),
        piece(s.dddWrap == 1, "#define QVX_SL_3DREPEAT \n"),
        piece((f.wrap & 1) == 0, "#define QVX_SL_CLAMPU \n"),
        piece((f.wrap & 2) == 0, "#define QVX_SL_CLAMPV \n"),
        piece(f.normalSpace, "#define QVX_SL_NORMAL_SPACE \n"),
        piece(f.perFragmentBinormal, "#define QVX_SL_PER_FRAG_BINORMAL \n"),
        std::string(kFragmentSourceDefines) + BlockGridText::fetchFragmentBody() + kFragmentMain,
    };
}

// Picks the list that matches the defines set by fillVertexPieces. The tangent frame is tested
// before the normals because both may be on together and the frame needs the longer list. The
// arrays are static, so the returned pointer stays valid, and a null name ends each of them.
const OglUtils::OglAttributeEntry* fillAttributes(const EngineFillFeatures& f)
{
    static const OglUtils::OglAttributeEntry kNone[] = { { 0, nullptr } };
    static const OglUtils::OglAttributeEntry kAll[]
        = { { 3, "atng" }, { 4, "abit" }, { 2, "anrm" }, { 1, "apos" }, { 6, "auv" }, { 0, nullptr } };
    static const OglUtils::OglAttributeEntry kNormals[]
        = { { 2, "anrm" }, { 1, "apos" }, { 6, "auv" }, { 0, nullptr } };
    static const OglUtils::OglAttributeEntry kPlain[] = { { 1, "apos" }, { 6, "auv" }, { 0, nullptr } };
    if (f.uvProjection)
        return kNone;
    if (f.tangentFrame)
        return kAll;
    return f.vertexNormals ? kNormals : kPlain;
}

// Maps a UV w to diag(sx, sy) * R(-rotation) * (w - 0.5 - t) + 0.5, so scaling and rotation work
// about the middle of the UV square. With scale 2, no rotation and no offset, the translation is
// -0.5: w = 0.5 stays at 0.5 and w = 1 goes to 1.5, which shows the source twice across. A tx of
// 0.25 moves the source's middle to u = 0.75.
std::array<float, 9> fillUvMatrix(float tx, float ty, float rotation, float sx, float sy)
{
    const double c = std::cos(double(rotation));
    const double s = std::sin(double(rotation));
    // diag(s) R(-rotation), R(-r) = [[c, s], [-s, c]].
    const double l00 = sx * c, l01 = sx * s, l10 = -sy * s, l11 = sy * c;
    const double ux = -double(tx) - 0.5, uy = -double(ty) - 0.5;
    const double ox = l00 * ux + l01 * uy + 0.5;
    const double oy = l10 * ux + l11 * uy + 0.5;
    return { float(l00), float(l10), 0.f, float(l01), float(l11), 0.f, float(ox), float(oy), 1.f };
}

std::array<float, 9> multiply3(const std::array<float, 9>& a, const std::array<float, 9>& b)
{
    Mat3 da {};
    Mat3 db {};
    for (size_t i = 0; i < 9; ++i) {
        da[i] = a[i];
        db[i] = b[i];
    }
    const Mat3 r = mul(da, db);
    std::array<float, 9> out {};
    for (size_t i = 0; i < 9; ++i)
        out[i] = float(r[i]);
    return out;
}

// Builds the matrix from mesh position to box space: subtract the box position, undo the x, then
// y, then z rotation, and divide by the size. The box then spans -1 to 1, the range the shader
// tests, so size is a half extent. With position (10, 0, 0), size 2 and no rotation, x = 12
// becomes 12 / 2 - 5 = 1, right on the edge.
std::array<float, 16> fillPositionMatrix(
    const std::array<float, 3>& position, const std::array<float, 3>& euler, const std::array<float, 3>& size)
{
    Mat3 scale { 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // A zero size would divide by zero; the large finite scale instead leaves a box reaching one
    // millionth to either side of its centre. The step i * 4 walks the diagonal of a 3 x 3 matrix.
    for (int i = 0; i < 3; ++i)
        scale[size_t(i * 4)] = size[size_t(i)] == 0.0f ? 1000000.0 : 1.0 / double(size[size_t(i)]);
    const Mat3 m = mul(mul(mul(scale, rotation(2, -double(euler[2]))), rotation(1, -double(euler[1]))),
        rotation(0, -double(euler[0])));
    std::array<float, 16> out {};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[size_t(c * 4 + r)] = float(m[size_t(c * 3 + r)]);
    // The translation is minus the linear part times the position, stored in the fourth column at
    // 12 to 14, so the box position itself maps to the origin.
    for (int r = 0; r < 3; ++r) {
        double t = 0;
        for (int k = 0; k < 3; ++k)
            t -= m[size_t(k * 3 + r)] * double(position[size_t(k)]);
        out[size_t(12 + r)] = float(t);
    }
    out[15] = 1.0f;
    return out;
}

// Only the upper left 3 x 3 of the column-major matrix is read, so translation plays no part.
// Normals need the inverse-transpose to stay perpendicular when the scale differs by axis: for a
// scale of (2, 1, 1) the result is the diagonal (0.5, 1, 1).
std::array<float, 9> fillNormalMatrix(const std::array<float, 16>& p)
{
    // The inverse-transpose is the cofactor matrix over the determinant.
    const auto e = [&p](int r, int c) { return double(p[size_t(c * 4 + r)]); };
    Mat3 cof {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cyclic indices carry the cofactor's sign with them, so no alternating plus and minus
            // is needed: for row 0, column 1 the result is e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2),
            // already negated.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[size_t(c * 3 + r)] = e(r1, c1) * e(r2, c2) - e(r1, c2) * e(r2, c1);
        }
    // Expansion along row 0, whose cofactors sit at 0, 3 and 6 in column-major order. A
    // determinant of exactly zero gives a zero matrix instead of a division by zero.
    const double det = e(0, 0) * cof[0] + e(0, 1) * cof[3] + e(0, 2) * cof[6];
    std::array<float, 9> out {};
    for (size_t i = 0; i < 9; ++i)
        out[i] = det == 0.0 ? 0.0f : float(cof[i] / det);
    return out;
}

// Half-width of the blend between sides. Hardness 0 gives just over 0.5, so a cylinder's caps fade
// over the whole range of abs(n.y); hardness 1 leaves only the tiny addend, which keeps the two
// smoothstep edges apart and the blend close to a hard switch.
float fillSideSmooth(float sideHardness)
{
    return 0.5f * (1.0f - sideHardness) + 9.5367431640625e-7f;
}

// Start and end of the fade in radians, with angle as a fraction of a half turn. Angle 0.5 and
// hardness 0 fade from 45 to 90 degrees; hardness 1 makes both edges equal, the case qvxSmooth
// turns into a step. Small angles can give a negative start, so the fade is already under way at
// 0: angle 0.1 and hardness 0 run from -27 to 18 degrees.
std::array<float, 2> fillAngleCulling(float angle, float hardness)
{
    const float pi = 3.14159265358979f;
    return { pi * angle - (pi / 4.0f) * (1.0f - hardness), pi * angle };
}

// Rules out what can make texels differ: a texture, the box edge, clamped UVs, planar culling,
// normal conversion and either input. Cube skips the wrap test because fillFeatures forces full
// repeat there, and the culling flags count only for planar, the one projection that uses them. A
// plain cube fill with dddWrap 1 and uvSamplingWrap 0 gives true, the same settings on a planar
// fill give false, and cylindrical without caps gives false whatever the rest.
bool fillWritesUniformTile(const EngineFillUniformQuery& q)
{
    const int32_t p = q.projection;
    return !q.hasTexture && (p == FillProjectionUv || q.dddWrap != 0)
        && (p == FillProjectionCube || q.uvSamplingWrap == 3) && p != FillProjectionCylindrical
        && (p != FillProjectionPlanar || !(q.depthCulling || q.backfaceCulling)) && !q.normalSpace && !q.input0
        && !q.input2;
}

} // namespace Qvx::PaintEngine
