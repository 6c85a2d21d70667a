/*
 * Holds the GLSL text of the stamp programs and hands it out as fixed-length arrays of pieces.
 * Each switch puts a #define line or the off piece ahead of a body, and the #ifdefs in that body
 * do the selecting. Mesh stamps join meshVertexStage to fragmentStage; point stamps put
 * pointGeometryStage between pointVertexStage and fragmentStage. The stages of one program must be
 * given matching switches, because varyings are declared under them on both sides. The pieces
 * point at constants or function-local static strings, so callers may keep the pointers without
 * owning them.
 */
#include "paintengine/src/tiles/EngineStampPrograms.h"

#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/tiles/EngineTileShaderLibrary.h"

#include <cstring>
#include <string>

namespace Qvx::PaintEngine::StampProgramText {

namespace {

// Indexed by bit number: entry i is the text for 1u << i of FragmentDefine, so Replace, bit 17, is
// entry 17. Reordering one list without the other would switch on the wrong feature.
const char* const kFragmentDefines[kFragmentDefineCount] = {
    "#define QVX_SL_RG \n",
    "#define QVX_SL_POINT \n",
    "#define QVX_SL_SAMPLEHQ \n",
    "#define QVX_SL_WFADING \n",
    "#define QVX_SL_WWARP \n",
    "#define QVX_SL_CULLING \n",
    "#define QVX_SL_TEXCOLOR \n",
    "#define QVX_SL_TEXTRANS \n",
    "#define QVX_SL_HASCOLOR \n",
    "#define QVX_SL_COLORL \n",
    "#define QVX_SL_PROJW \n",
    "#define QVX_SL_PROJUV \n",
    "#define QVX_SL_COLORPROJ \n",
    "#define QVX_SL_TEXSTENCIL \n",
    "#define QVX_SL_NORMALTR \n",
    "#define QVX_SL_NORMALPDBLEND \n",
    "#define QVX_SL_NORMALPREMULBLEND \n",
    "#define QVX_SL_REPLACE \n",
    "#define QVX_SL_TANGENT_SPACE \n",
    "#define QVX_SL_COLORTR \n",
};

// Spelled as in kFragmentDefines, since the vertex and geometry stages test the same macro names
// as the fragment stage.
const char* const kProjUV = "#define QVX_SL_PROJUV \n";
const char* const kCulling = "#define QVX_SL_CULLING \n";
const char* const kNormalTr = "#define QVX_SL_NORMALTR \n";
const char* const kTangentSpace = "#define QVX_SL_TANGENT_SPACE \n";

// Places each vertex by its UV, so a triangle covers its own texels, and passes the mesh position
// on for the stamp test. vuvnrm is the projected tip of the normal, not a direction: the fragment
// stage subtracts the projected position from it. vsigntbn holds the handedness of the vertex
// frame, from which the fragment stage rebuilds the bitangent. The inner #ifndef keeps anrm from
// being declared twice when culling is on as well.
const char* const kMeshVertexBody = R"(uniform vec4 usurf2clip;
QVX_IN(vec4,apos)
QVX_IN(vec2,auv)
QVX_OUT(vec3,vpos)
#ifdef QVX_SL_CULLING
uniform mat4 uprojtrans;
QVX_IN(vec3,anrm)
QVX_OUT(vec3,vuvnrm)
#endif
#ifdef QVX_SL_PROJUV
QVX_OUT(vec4,vuvproj)
#endif
#ifdef QVX_SL_NORMALTR
QVX_IN(vec3,atng)
QVX_IN(vec3,abit)
QVX_OUT(vec3,vtngw)
QVX_OUT(vec3,vbitw)
#ifdef QVX_SL_TANGENT_SPACE
#ifndef QVX_SL_CULLING
QVX_IN(vec3,anrm)
#endif
QVX_OUT(vec3,vnrmw)
QVX_OUT(float,vsigntbn)
#endif
#endif
void main()
{
    gl_Position = vec4(auv * usurf2clip.xy + usurf2clip.zw, 0.0, 1.0);
    vpos = apos.xyz;
#ifdef QVX_SL_CULLING
    vuvnrm = hnormalize(uprojtrans * (apos + vec4(anrm, 0.0)));
#endif
#ifdef QVX_SL_PROJUV
    vuvproj = vec4(auv, 0.0, 1.0);
#endif
#ifdef QVX_SL_NORMALTR
    vtngw = atng;
    vbitw = abit;
#ifdef QVX_SL_TANGENT_SPACE
    vnrmw = anrm;
    vsigntbn = dot(cross(atng, abit), anrm) < 0.0 ? -1.0 : 1.0;
#endif
#endif
}
)";

// Works out the quad once per stamp. A size of 0.125 on a 1024 wide surface gives sizep = 64
// pixels, an offset of 65 with the margin, and a half range of 0.5 + 0.5 / 64 = 65 / 128, so the
// stamp image keeps its scale while the quad grows. A rotation changes only the first corner: a
// quarter turn takes (65, 65) to (65, -65), and the geometry stage derives the others.
const char* const kPointVertexBody = R"(uniform vec4 usurf2clip;
uniform vec2 usizep;
QVX_IN(float,abuck0)
QVX_IN(vec4,abuck1)
QVX_OUT(float,gopacity)
QVX_OUT(vec3,gposoffs)
#ifdef QVX_SL_NORMALTR
QVX_OUT(vec2,grotcossin)
#endif
void main()
{
    gl_Position = vec4(abuck1.xy * usurf2clip.xy + usurf2clip.zw, 0.0, 1.0);
    gopacity = abuck0;
    float sizep = abuck1.z * usizep.x * 0.5;
    // One pixel of margin around the stamp, and the stamp-coordinate half range it adds up to.
    vec3 posoffs = vec3(sizep + 1.0, sizep + 1.0, 0.5 / sizep + 0.5);
    vec2 rotcossin = vec2(1.0, 0.0);
    if (abuck1.w != 0.0) {
        rotcossin = vec2(cos(abuck1.w), sin(abuck1.w));
        posoffs.xy *= vec2(rotcossin.y + rotcossin.x, rotcossin.x - rotcossin.y);
    }
    gposoffs = posoffs;
#ifdef QVX_SL_NORMALTR
    grotcossin = rotcossin;
#endif
}
)";

// Builds four corners from one: the second is the first turned by 90 degrees, and the last two are
// their negatives. The x and y swap is made in pixels, before upix2clip scales each axis, so a
// target that is not square does not skew the quad. The corner order suits a triangle strip.
const char* const kPointGeometryBody = R"(layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
uniform vec2 upix2clip;
in float gopacity[];
in vec3 gposoffs[];
out float vopacity;
out vec2 vuvtrans;
#ifdef QVX_SL_NORMALTR
in vec2 grotcossin[];
out vec2 vrotcossin;
#endif
void corner(vec2 offset, vec2 uv)
{
    gl_Position = gl_in[0].gl_Position + vec4(offset, 0.0, 0.0);
    vopacity = gopacity[0];
    vuvtrans = uv;
#ifdef QVX_SL_NORMALTR
    vrotcossin = grotcossin[0];
#endif
    EmitVertex();
}
void main()
{
    vec2 o = upix2clip * gposoffs[0].xy;
    vec2 p = upix2clip * gposoffs[0].yx;
    float z = gposoffs[0].z;
    corner(o, vec2(0.5) + vec2(z, z));
    corner(vec2(-p.x, p.y), vec2(0.5) + vec2(-z, z));
    corner(vec2(p.x, -p.y), vec2(0.5) + vec2(z, -z));
    corner(-o, vec2(0.5) - vec2(z, z));
    EndPrimitive();
}
)";

// Derives the combined switches first, as later pieces test QVX_SL_PROJ and QVX_SL_COLORNORMAL.
// The sampling macros let the main function ignore which filter is in use. Their order counts: the
// replace and colour transform variants undefine what the high quality choice has just set, so
// level 0 fetches win when both are on.
const char* const kFragmentDeclarations = R"(#if defined(QVX_SL_NORMALPDBLEND) || defined(QVX_SL_NORMALPREMULBLEND)
#define QVX_SL_COLORNORMAL 1
#endif
#if defined(QVX_SL_PROJW) || defined(QVX_SL_PROJUV)
#define QVX_SL_PROJ 1
#endif
#if defined(QVX_SL_RG) || defined(QVX_SL_REPLACE)
QVX_OUT(vec4,ocolor1)
#endif
uniform float utransmult;
#ifdef QVX_SL_POINT
QVX_IN(float,vopacity)
QVX_IN(vec2,vuvtrans)
#ifdef QVX_SL_NORMALTR
QVX_IN(vec2,vrotcossin)
#endif
#else
QVX_IN(vec3,vpos)
uniform mat4 uprojtrans;
#ifdef QVX_SL_CULLING
QVX_IN(vec3,vuvnrm)
uniform float ucullangle;
#endif
#ifdef QVX_SL_PROJUV
QVX_IN(vec4,vuvproj)
#endif
#ifdef QVX_SL_NORMALTR
QVX_IN(vec3,vtngw)
QVX_IN(vec3,vbitw)
#ifdef QVX_SL_TANGENT_SPACE
QVX_IN(vec3,vnrmw)
QVX_IN(float,vsigntbn)
#endif
#endif
#endif
#ifdef QVX_SL_TEXTRANS
QVX_SAMPLER(utranssmp)
uniform vec4 utranssize;
#endif
#ifdef QVX_SL_PROJ
uniform mat4 uprojmat;
#ifdef QVX_SL_POINT
uniform vec4 upix2surf;
#ifdef QVX_SL_PROJW
QVX_SAMPLER(uposwsmp)
#endif
#endif
#endif
#ifdef QVX_SL_TEXSTENCIL
QVX_SAMPLER(ustencilsmp)
uniform vec4 ustencilsize;
#endif
#ifdef QVX_SL_HASCOLOR
#ifdef QVX_SL_TEXCOLOR
QVX_SAMPLER(ucolsmp)
uniform vec4 ucolsize;
#ifdef QVX_SL_COLORL
uniform float ualphag;
uniform vec2 uwrapsize;
#endif
#else
uniform vec3 ucol;
uniform uint uwrapst;
#endif
#ifdef QVX_SL_COLORTR
uniform mat3 ucoltr;
#endif
#ifdef QVX_SL_NORMALTR
uniform mat3 unrmmat;
#ifdef QVX_SL_POINT
uniform vec4 urotmat;
#if defined(QVX_SL_PROJW) && defined(QVX_SL_COLORPROJ)
QVX_SAMPLER(utngwsmp)
QVX_SAMPLER(ubitwsmp)
#endif
#endif
#endif
#ifdef QVX_SL_REPLACE
uniform float ufpboost;
#endif
#endif
#ifdef QVX_SL_SAMPLEHQ
#define QVX_SAMPLE_TRANS(uv, dx, dy) qvxSLSample2DHQGradSubpixel(utranssmp, utranssize.xy, uv, dx, dy)
#define QVX_SAMPLE_STENCIL(uv) qvxSLSample2DHQ(ustencilsmp, ustencilsize.xy, uv)
#define QVX_SAMPLE_COLOR_PROJ(uv) qvxSLSample2DHQ(ucolsmp, ucolsize.xy, uv)
#define QVX_SAMPLE_COLOR(uv, dx, dy) qvxSLSample2DHQGrad(ucolsmp, ucolsize.xy, uv, dx, dy)
#else
#define QVX_SAMPLE_TRANS(uv, dx, dy) QVX_SAMPLEGRAD(utranssmp, uv, dx, dy)
#define QVX_SAMPLE_STENCIL(uv) QVX_SAMPLE(ustencilsmp, uv)
#define QVX_SAMPLE_COLOR_PROJ(uv) QVX_SAMPLE(ucolsmp, uv)
#define QVX_SAMPLE_COLOR(uv, dx, dy) QVX_SAMPLEGRAD(ucolsmp, uv, dx, dy)
#endif
#if defined(QVX_SL_REPLACE) || defined(QVX_SL_COLORTR)
#undef QVX_SAMPLE_COLOR
#define QVX_SAMPLE_COLOR(uv, dx, dy) QVX_SAMPLELOD(ucolsmp, uv, 0.0)
#endif
#ifdef QVX_SL_COLORTR
// A transformed projected colour map has no derivatives to filter by: level 0, as the other fetch.
#undef QVX_SAMPLE_COLOR_PROJ
#define QVX_SAMPLE_COLOR_PROJ(uv) QVX_SAMPLELOD(ucolsmp, uv, 0.0)
#endif
)";

// Blends four texels with a filter that sharpens by footprint: at one texel per pixel g is 0.5 and
// the nearest texel wins, while at a quarter texel per pixel g is 0 and the whole smoothstep is
// used. For mesh stamps, texels whose marked channels read (1, 0) count as empty. They get weight
// 0 and the sum is divided by the remaining weight, so one empty texel of four at the midpoint
// gives W = 0.75 and does not tint the colour. With four empty texels t becomes 0.
const char* const kReplaceFetch = R"(#if defined(QVX_SL_HASCOLOR) && defined(QVX_SL_REPLACE) && defined(QVX_SL_TEXCOLOR)
#ifdef QVX_SL_COLORL
#define QVX_SL_REPLEMPTYCHANNELS xy
#else
#define QVX_SL_REPLEMPTYCHANNELS xw
#endif
float qvxSLTexelWeight(vec4 c) { return c.QVX_SL_REPLEMPTYCHANNELS == vec2(1.0, 0.0) ? 0.0 : 1.0; }
vec4 qvxSLReplaceFetch(vec2 uvcol, inout float t)
{
    vec2 p = uvcol * ucolsize.xy - 0.5;
    vec2 i = floor(p);
    vec2 f = p - i;
    vec2 g = clamp(max(abs(dFdx(uvcol)), abs(dFdy(uvcol))) * ucolsize.xy - 0.25, 0.0, 0.5);
    // smoothstep(g, 1 - g, f), which at g = 0.5 (equal edges) is the step at 0.5.
    f = clamp((f - g) / max(1.0 - 2.0 * g, vec2(1e-6)), 0.0, 1.0);
    f = f * f * (3.0 - 2.0 * f);
    vec2 base = (i + 0.5) * ucolsize.zw;
    vec4 c00 = QVX_SAMPLELOD(ucolsmp, base, 0.0);
    vec4 c10 = QVX_SAMPLELOD(ucolsmp, base + vec2(ucolsize.z, 0.0), 0.0);
    vec4 c01 = QVX_SAMPLELOD(ucolsmp, base + vec2(0.0, ucolsize.w), 0.0);
    vec4 c11 = QVX_SAMPLELOD(ucolsmp, base + ucolsize.zw, 0.0);
#ifdef QVX_SL_POINT
    return mix(mix(c00, c10, f.x), mix(c01, c11, f.x), f.y);
#else
    vec4 w = vec4(qvxSLTexelWeight(c00), qvxSLTexelWeight(c10), qvxSLTexelWeight(c01), qvxSLTexelWeight(c11));
    float W = mix(mix(w.x, w.y, f.x), mix(w.z, w.w, f.x), f.y);
    if (W == 0.0) {
        t = 0.0;
        return vec4(0.0);
    }
    return mix(mix(c00 * w.x, c10 * w.y, f.x), mix(c01 * w.z, c11 * w.w, f.x), f.y) / W;
#endif
}
#endif
)";

// Gathers coverage in t from opacity, depth, masks and stencil, then shapes colour and outputs
// around it. With fading, depth 0.25 gives 0.5; without it, coverage stays full up to 0.4 and ends
// at 0.5. The warp scales uv about the centre by 1 at depth 0 and by 1 / (1 - 0.9) = 10 at depth
// 0.5, and the gradients get the same factor to keep the footprint right. A normal's xy is
// rescaled to unit length: z = 0.8 needs an xy length of 0.6. The second output carries 1 - t as
// the destination's blend factor.
const char* const kFragmentMain = R"(void main()
{
    float t = utransmult;
    vec2 uv;
    vec2 dx;
    vec2 dy;
#ifdef QVX_SL_POINT
    uv = vuvtrans;
    t *= vopacity;
    dx = dFdx(uv);
    dy = dFdy(uv);
#else
    vec3 s = hnormalize(uprojtrans * vec4(vpos, 1.0));
    uv = s.xy;
    dx = dFdx(s.xy);
    dy = dFdy(s.xy);
#ifdef QVX_SL_CULLING
    float a = normalize(vuvnrm - s).z;
    t *= smoothstep(ucullangle - 0.25, ucullangle + 0.25, a);
#endif
#ifdef QVX_SL_SAMPLEHQ
    float w = min((length(dx) + length(dy)) * 0.5, abs(s.z));
    s.z -= sign(s.z) * w;
#endif
#ifdef QVX_SL_WFADING
    t *= max(0.0, 1.0 - 2.0 * abs(s.z));
#else
    t *= 1.0 - smoothstep(0.4, 0.5, abs(s.z));
#endif
    if (t == 0.0)
        discard;
#ifdef QVX_SL_WWARP
    s.z = clamp(s.z, -0.5, 0.5);
    float k = 1.0 / (1.0 - 3.6 * s.z * s.z);
    uv = vec2(0.5) + (uv - vec2(0.5)) * k;
    dx *= k;
    dy *= k;
#endif
#endif
#ifdef QVX_SL_TEXTRANS
    t *= QVX_SAMPLE_TRANS(uv, dx, dy).r;
#endif
#if !(defined(QVX_SL_SAMPLEHQ) && defined(QVX_SL_TEXTRANS))
    // Outside the unit square; not-finite coordinates (a stamp of size 0) fail the test too.
    if (!(floor(uv) == vec2(0.0)))
        t = 0.0;
#endif
    if (t == 0.0)
        discard;
#ifdef QVX_SL_PROJ
    vec4 ppos;
#ifdef QVX_SL_POINT
    vec2 posc = gl_FragCoord.xy * upix2surf.xy + upix2surf.zw;
#ifdef QVX_SL_PROJW
    ppos = vec4(QVX_SAMPLE(uposwsmp, posc).rgb, 1.0);
#else
    ppos = vec4(posc, 0.0, 1.0);
#endif
#else
#ifdef QVX_SL_PROJW
    ppos = vec4(vpos, 1.0);
#else
    ppos = vuvproj;
#endif
#endif
    vec2 uvproj = hnormalize(uprojmat * ppos).xy;
#ifdef QVX_SL_TEXSTENCIL
    t *= QVX_SAMPLE_STENCIL(uvproj).r;
#endif
#endif
#ifndef QVX_SL_HASCOLOR
    QVX_FRAGCOLOR = vec4(t);
#else
    vec4 c;
#if defined(QVX_SL_TEXCOLOR) || defined(QVX_SL_COLORPROJ) || defined(QVX_SL_COLORNORMAL)
#ifdef QVX_SL_COLORPROJ
    vec2 uvcol = uvproj;
#else
    vec2 uvcol = uv;
#endif
#ifdef QVX_SL_COLORTR
    uvcol = (ucoltr * vec3(uvcol, 1.0)).xy;
#endif
#if defined(QVX_SL_REPLACE) && defined(QVX_SL_TEXCOLOR)
    c = qvxSLReplaceFetch(uvcol, t);
#elif !defined(QVX_SL_TEXCOLOR)
    c = vec4(ucol, 1.0);
#ifdef QVX_SL_COLORPROJ
    if (((uvcol.x < 0.0 || uvcol.x > 1.0) && (uwrapst & 1u) == 0u)
        || ((uvcol.y < 0.0 || uvcol.y > 1.0) && (uwrapst & 2u) == 0u))
        c = vec4(0.0);
#endif
#elif defined(QVX_SL_COLORPROJ)
    c = QVX_SAMPLE_COLOR_PROJ(uvcol);
#else
    c = QVX_SAMPLE_COLOR(uvcol, dx, dy);
#endif
#if defined(QVX_SL_TEXCOLOR) && defined(QVX_SL_COLORL)
    c.a = ualphag * (c.g - 1.0) + 1.0;
    c.gb = c.rr;
#ifdef QVX_SL_COLORPROJ
    if (ualphag == 0.0) {
        // A non-wrapping projected grey map fades out over the last half texel of its edge.
        vec2 border = clamp((vec2(1.0) - abs(2.0 * uvcol - vec2(1.0))) * uwrapsize + vec2(1.0) - sign(uwrapsize), 0.0, 1.0);
        c.a = border.x * border.y;
    }
#endif
#endif
#ifdef QVX_SL_COLORNORMAL
    if (c.a > 0.0 && c.a < 1.0)
        c.rgb /= c.a;
#ifdef QVX_SL_REPLACE
    vec3 n = qvxSLNormalDecode(c);
#else
    vec3 n = qvxSLNormalDecodeMult(c, t);
#endif
    vec3 m;
    m.z = clamp(n.z, 0.0, 1.0);
    // Without a normal transform the decoded normal keeps its own direction.
    m.xy = n.xy;
#ifdef QVX_SL_NORMALTR
#if defined(QVX_SL_POINT) && !(defined(QVX_SL_PROJW) && defined(QVX_SL_COLORPROJ))
#if defined(QVX_SL_PROJUV) && defined(QVX_SL_COLORPROJ)
    vec4 R = urotmat;
#else
    vec4 R = vec4(vrotcossin.x, -vrotcossin.y, vrotcossin.y, vrotcossin.x);
#endif
    m.x = dot(R.xz, n.xy);
    m.y = dot(R.yw, n.xy);
#else
#ifdef QVX_SL_POINT
    // Point stamps have no per-vertex frame: the sampled maps give both directions (also in tangent space).
    vec3 T = QVX_SAMPLE(utngwsmp, posc).xyz;
    vec3 B = QVX_SAMPLE(ubitwsmp, posc).xyz;
#else
    vec3 T = vtngw;
#ifdef QVX_SL_TANGENT_SPACE
    vec3 B = vsigntbn * cross(vnrmw, T);
#else
    vec3 B = vbitw;
#endif
#endif
    vec3 Tm = unrmmat * T;
    vec3 Bm = unrmmat * B;
    m.x = dot(Tm.xy, n.xy);
    m.y = dot(Bm.xy, n.xy);
#endif
#endif
    float l2 = dot(m.xy, m.xy);
    if (l2 > 0.0)
        m.xy *= sqrt((1.0 - m.z * m.z) / l2);
#if defined(QVX_SL_NORMALPDBLEND)
    c.rgb = vec3(m.x, m.y, t);
    t = 1.0 - m.z;
#elif defined(QVX_SL_REPLACE)
    c.a = sign(c.a);
    c.rgb = qvxSLNormalPack(m) * c.a;
#else
    c.rgb = m * t * 32768.0;
#endif
#elif !defined(QVX_SL_REPLACE)
    c.rgb *= t;
    t *= c.a;
#endif
#else
    c = vec4(ucol, 1.0);
#ifndef QVX_SL_REPLACE
    c.rgb *= t;
#endif
#endif
#ifdef QVX_SL_REPLACE
    c *= t;
    c += vec4(ufpboost);
#ifdef QVX_SL_RG
    ocolor0 = c.raaa;
#else
    ocolor0 = c;
#endif
    ocolor1 = vec4(1.0 - t);
#elif defined(QVX_SL_RG)
    ocolor0 = vec4(c.r, t, 0.0, 0.0);
    ocolor1 = vec4(1.0 - t);
#else
    QVX_FRAGCOLOR = vec4(c.rgb, t);
#endif
#endif
}
)";

// The order matters: the declarations define QVX_SL_COLORNORMAL and the samplers, the libraries
// under their #ifdefs follow, and the replace fetch must precede the main function that calls it.
const std::string& fragmentBody()
{
    // Built on first use and kept, because fragmentStage() hands out its c_str().
    static const std::string s = std::string(ProgramText::kFragmentPrelude) + kFragmentDeclarations
        + "#ifdef QVX_SL_SAMPLEHQ\n" + TileShaderText::highQualitySampling() + "#endif\n"
        + "#ifdef QVX_SL_COLORNORMAL\n" + TileShaderText::normalLibrary() + "#endif\n" + kReplaceFetch + kFragmentMain;
    return s;
}

const std::string& meshVertexBody()
{
    static const std::string s = std::string(ProgramText::kVertexPrelude) + kMeshVertexBody;
    return s;
}

const std::string& pointVertexBody()
{
    static const std::string s = std::string(ProgramText::kVertexPrelude) + kPointVertexBody;
    return s;
}

const std::string& pointGeometryBody()
{
    // The vertex prelude serves the geometry stage as well; the body declares its own inputs and
    // outputs with plain in and out.
    static const std::string s = std::string(ProgramText::kVertexPrelude) + kPointGeometryBody;
    return s;
}

// Returns the off piece instead of leaving a gap, which keeps the piece count and positions fixed.
const char* on(bool enabled, const char* piece)
{
    return enabled ? piece : ProgramText::kOff;
}

// Covers programs with and without culling or tangent space, so anrm is listed even where the
// vertex text does not declare it. A null name, not the number 0, ends a list.
const OglUtils::OglAttributeEntry kMeshNormalTr[] = {
    { OglUtils::Normal, "anrm" },
    { OglUtils::Tangent, "atng" },
    { OglUtils::Bitangent, "abit" },
    { OglUtils::Position, "apos" },
    { OglUtils::Uv0, "auv" },
    { 0, nullptr },
};
const OglUtils::OglAttributeEntry kMeshCulling[] = {
    { OglUtils::Normal, "anrm" },
    { OglUtils::Position, "apos" },
    { OglUtils::Uv0, "auv" },
    { 0, nullptr },
};
const OglUtils::OglAttributeEntry kMeshPlain[] = {
    { OglUtils::Position, "apos" },
    { OglUtils::Uv0, "auv" },
    { 0, nullptr },
};
// The renderer looks up the locations of these two under the same numbers, 1 and 6, when it sets
// the vertex pointers, so change both places together.
const OglUtils::OglAttributeEntry kPoint[] = {
    { 1, "abuck0" },
    { 6, "abuck1" },
    { 0, nullptr },
};

} // namespace

FragmentStage fragmentStage(uint32_t defines)
{
    FragmentStage stage {};
    stage[0] = ProgramText::kVersionHeader;
    // Bit i lands in piece i + 1, after the header: Point, bit 1, is piece 2. The body takes piece
    // 21, right after the 20 defines.
    for (int i = 0; i < kFragmentDefineCount; ++i)
        stage[size_t(i) + 1] = on((defines & (1u << i)) != 0, kFragmentDefines[i]);
    stage[21] = fragmentBody().c_str();
    return stage;
}

MeshVertexStage meshVertexStage(uint32_t meshDefines)
{
    return { ProgramText::kVersionHeader, on(meshDefines & VertexProjUV, kProjUV),
        on(meshDefines & VertexCulling, kCulling), on(meshDefines & VertexNormalTr, kNormalTr),
        on(meshDefines & VertexTangentSpace, kTangentSpace), meshVertexBody().c_str() };
}

PointStage pointVertexStage(bool normalTransform)
{
    return { ProgramText::kVersionHeader, on(normalTransform, kNormalTr), pointVertexBody().c_str() };
}

PointStage pointGeometryStage(bool normalTransform)
{
    return { ProgramText::kVersionHeader, on(normalTransform, kNormalTr), pointGeometryBody().c_str() };
}

// The normal transform is tested first because its list already holds the normal that culling
// needs.
const OglUtils::OglAttributeEntry* meshAttributes(bool normalTransform, bool culling)
{
    if (normalTransform)
        return kMeshNormalTr;
    return culling ? kMeshCulling : kMeshPlain;
}

const OglUtils::OglAttributeEntry* pointAttributes()
{
    return kPoint;
}

// Static, so pointers into the array remain good after the call. The names must match the outputs
// in the fragment text.
const std::array<OglUtils::OglFragmentOutput, 2>& dualOutputs()
{
    static const std::array<OglUtils::OglFragmentOutput, 2> outputs { { { "ocolor0", 0, 0 }, { "ocolor1", 0, 1 } } };
    return outputs;
}

float replaceBoost16()
{
    // 2^-17 is 0x37000000 as float bits, so one less is its lower neighbour. Times 65535 it is
    // just under 0.5, so alone it still rounds to 0 in a 16-bit normalised channel. memcpy reads
    // the bits without breaking the aliasing rules.
    const uint32_t bits = 0x36FFFFFFu;
    float f = 0.f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace Qvx::PaintEngine::StampProgramText
