/*
 * Builds the GLSL texts for tile passes and feeds their uniforms and textures. Text builders stamp
 * per-source pieces from templates and join them into bodies kept in function statics; `assemble`
 * puts the header and defines in front, and the program getters hand the finished pair to the
 * cache. On the host side the destination binder turns the write cursor's rectangle into a grid of
 * blocks stored in `cellRect`, and the source binders express each source in that same grid frame.
 * Both sides meet in the 16-bit layout entry: the low 8 bits are x, the next 7 are y, and the top
 * bit marks a stored block rather than a single texel.
 */
#include "paintengine/src/tiles/EngineBlockGridProgram.h"

#include "oglutils/src/OglSampler.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace BlockGridText {

namespace {

// A piece written for source "@" (and component "$" of a vec4), for source n.
std::string forSource(std::string text, char n, char component = 'x')
{
    // Both characters are replaced wherever they occur, so a template cannot use '@' or '$' for
    // anything else, not even in a GLSL comment.
    for (char& c : text) {
        if (c == '@')
            c = n;
        else if (c == '$')
            c = component;
    }
    return text;
}

// The per-source declarations of the block-grid vertex program.
std::string sourceVertexPiece(char n)
{
    return forSource(R"(#ifdef QVX_SL_UV@
uniform vec4 usrc@postr;
uniform usampler2D usrc@laysmp;
uniform ivec4 usrc@layroi;
QVX_OUT(vec2,vuv@)
#endif
)",
        n);
}

// The text is pasted into main of `vertexBody`, where `invocpos` and `gridoffs` are locals, so it
// uses the corner offset after that was clipped to the destination. `component` picks this
// source's block size out of `ulaydesc1`: source 2 reads .z.
std::string sourceVertexAssign(char n, char component)
{
    return forSource(R"(#ifdef QVX_SL_UV@
    vuv@ = qvxSLSourcePos(usrc@laysmp, usrc@layroi, ulaydesc1.$, invocpos, gridoffs) * usrc@postr.xy + usrc@postr.zw;
#endif
)",
        n, component);
}

// With the PERFRAG define and no SRC define nothing is emitted, which leaves the function name
// free for a pass that defines its own fetch. With neither define the fetch returns zero, so a
// main that calls it still compiles.
std::string fetchPiece(char n)
{
    return forSource(R"(#if defined(QVX_SL_SRC@)
QVX_IN(vec2,vuv@)
QVX_SAMPLER(usrc@smp)
vec4 qvxSLFetchSrc@() { return QVX_SAMPLELOD(usrc@smp, vuv@, 0.0); }
#elif !defined(QVX_SL_SRC@PERFRAG)
vec4 qvxSLFetchSrc@() { return vec4(0.0); }
#endif
)",
        n);
}

// A source read per fragment at the grid position "vgrid": packed through its layout (QVX_SL_GRIDSRC@PACKED)
// or plain (QVX_SL_GRIDSRC@).
std::string gridFetchPiece(char n, char component)
{
    // The packed branch calls qvxSLGridSourceTexel, so this text has to come after that function.
    // It fetches by integer texel and needs no position transform, while the plain branch takes
    // `vgrid` through the source's postr.
    return forSource(R"(#if defined(QVX_SL_GRIDSRC@PACKED)
uniform usampler2D usrc@laysmp;
uniform ivec4 usrc@layroi;
QVX_SAMPLER(usrc@smp)
vec4 qvxSLFetchSrc@() { return texelFetch(usrc@smp, qvxSLGridSourceTexel(usrc@laysmp, usrc@layroi, ulaydesc1.$), 0); }
#elif defined(QVX_SL_GRIDSRC@)
uniform vec4 usrc@postr;
QVX_SAMPLER(usrc@smp)
vec4 qvxSLFetchSrc@() { return QVX_SAMPLELOD(usrc@smp, vgrid * usrc@postr.xy + usrc@postr.zw, 0.0); }
#else
vec4 qvxSLFetchSrc@() { return vec4(0.0); }
#endif
)",
        n, component);
}

} // namespace

// The corners (-1,-1), (-1,3) and (3,-1) cover the viewport with one triangle. `vgrid` inverts the
// destination transform: with `udstpostr`.x = 0.25 and .z = -1, the right edge at ndc 1 gives (1 +
// 1) / 0.25 = 8 blocks. The scale must therefore not be zero.
const std::string& gridFullScreenVertexBody()
{
    static const std::string s = std::string(ProgramText::kVertexPrelude) + R"(uniform vec4 udstpostr;
QVX_OUT(vec2,vgrid)
void main()
{
    vec2 ndc = vec2(gl_VertexID == 2 ? 3.0 : -1.0, gl_VertexID == 1 ? 3.0 : -1.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vgrid = (ndc - udstpostr.zw) / udstpostr.xy;
}
)";
    return s;
}

const std::string& gridFetchFragmentBody()
{
    static const std::string s = [] {
        std::string t = ProgramText::kFragmentPrelude;
        // Example with b = 16: entry 0x8203 is the stored block (3, 2), which starts at texel (48,
        // 32). At `vgrid` (5.25, 7.5) the offset inside the block is (4, 8), so texel (52, 40) is
        // read. The entry 0x0203 would name texel (3, 2) itself.
        t += R"(QVX_IN(vec2,vgrid)
uniform vec4 ulaydesc1;
// The texel the vertex program's qvxSLSourcePos leads to at this fragment's grid position: the block's entry,
// then for a stored block the pixel inside it (every entry lies inside the packed texture: no border).
ivec2 qvxSLGridSourceTexel(usampler2D laysmp, ivec4 layroi, float b)
{
    vec2 cellf = floor(vgrid);
    ivec2 cell = ivec2(cellf);
    uint entry = 0u;
    if (all(greaterThanEqual(cell, layroi.xy)) && all(greaterThanEqual(-cell, layroi.zw)))
        entry = texelFetch(laysmp, cell - layroi.xy, 0).r;
    ivec2 e = ivec2(int(entry & 0xFFu), int((entry >> 8) & 0x7Fu));
    if ((entry & 0x8000u) == 0u)
        return e;
    return e * int(b) + ivec2((vgrid - cellf) * b);
}
)";
        const char components[4] = { 'x', 'y', 'z', 'w' };
        for (int i = 0; i < 4; ++i)
            t += gridFetchPiece(char('0' + i), components[i]);
        return t;
    }();
    return s;
}

// The fetch runs per vertex and the colour is passed flat, so fragments do no texture read. All
// three vertices fetch the same texel, so it does not matter which of them supplies the flat
// value.
const std::string& texelFillVertexBody()
{
    static const std::string s = std::string(ProgramText::kVertexPrelude) + R"(uniform sampler2D usrc0smp;
uniform ivec2 usrc0texel;
flat out vec4 vcolour;
void main()
{
    gl_Position = vec4(gl_VertexID == 2 ? 3.0 : -1.0, gl_VertexID == 1 ? 3.0 : -1.0, 0.0, 1.0);
    vcolour = texelFetch(usrc0smp, usrc0texel, 0);
}
)";
    return s;
}

const std::string& texelFillFragmentBody()
{
    static const std::string s = std::string(ProgramText::kFragmentPrelude) + R"(flat in vec4 vcolour;
void main()
{
    QVX_FRAGCOLOR = vcolour;
}
)";
    return s;
}

// Needs no vertex attributes: six vertices per block are derived from gl_VertexID. For ids 0 to 5
// of a block, abs(id - 2) gives corners 2, 1, 0, 1, 2, 3, whose low bit is x and next bit is y, so
// two triangles share the edge between corners 1 and 2. The block index runs row by row over a
// grid `ulaydesc0`.x blocks wide, starting at `ulaydesc0`.zw.
const std::string& vertexBody()
{
    static const std::string s = [] {
        std::string t = ProgramText::kVertexPrelude;
        t += R"(uniform ivec4 ulaydesc0;
uniform vec4 ulaydesc1;
uniform vec4 udstpostr;
uniform vec4 udstroi;
uniform ivec2 udstdflind;
uniform usampler2D udstlaysmp;
)";
        for (char n : { '0', '1', '2', '3' })
            t += sourceVertexPiece(n);
        // For a packed destination, depth 2 with w = 1 puts a whole quad outside the clip volume;
        // this drops the entries 0 and 1 except at the block indices in `udstdflind`. A stored
        // block has its corners clamped to `udstroi`, so texels of the block outside the
        // destination stay untouched: with a left bound of 0.25, the left corner offset of block 0
        // moves from 0 to 0.25. A single-value block is not clamped, because its one texel stands
        // for the whole block.
        t += R"(#ifdef QVX_SL_UVDST
QVX_OUT(vec2,vuvdst)
#endif
// Where a grid position lies in a source: its own block position without layout, else the block's place in
// the packed texture (stored blocks in blocks, single values in texels); outside the layout the zero texel.
vec2 qvxSLSourcePos(usampler2D laysmp, ivec4 layroi, float b, ivec2 invocpos, vec2 gridoffs)
{
    if (b == 0.0)
        return vec2(invocpos) + gridoffs;
    uint entry = 0u;
    if (all(greaterThanEqual(invocpos, layroi.xy)) && all(greaterThanEqual(-invocpos, layroi.zw)))
        entry = texelFetch(laysmp, invocpos - layroi.xy, 0).r;
    vec2 p = vec2(float(entry & 0xFFu), float((entry >> 8) & 0x7Fu)) + gridoffs;
    return (entry & 0x8000u) != 0u ? p * b : p;
}
void main()
{
    int vid = gl_VertexID;
    int blockindex = vid / 6;
    int corner = abs((vid - 6 * blockindex) - 2);
    vec2 gridoffs = vec2(float(corner & 1), float((corner >> 1) & 1));
    ivec2 invocpos = ivec2(blockindex % ulaydesc0.x, blockindex / ulaydesc0.x) + ulaydesc0.zw;
    float depth = 0.0;
    vec2 dstpos;
    if (ulaydesc0.y != 0) {
        uint entry = texelFetch(udstlaysmp, invocpos, 0).r;
        if ((entry == 0u && blockindex != udstdflind.x) || (entry == 1u && blockindex != udstdflind.y))
            depth = 2.0;
        dstpos = vec2(float(entry & 0xFFu), float((entry >> 8) & 0x7Fu));
        if ((entry & 0x8000u) != 0u) {
            vec2 p = vec2(invocpos) + gridoffs;
            vec4 outbnds = udstroi - vec4(p, p);
            gridoffs += max(outbnds.xy, vec2(0.0)) + min(outbnds.zw, vec2(0.0));
            dstpos = (dstpos + gridoffs) * float(ulaydesc0.y);
        } else {
            dstpos += gridoffs;
        }
    } else {
        dstpos = vec2(invocpos) + gridoffs;
    }
    gl_Position = vec4(dstpos * udstpostr.xy + udstpostr.zw, depth, 1.0);
#ifdef QVX_SL_VFLIP
    gl_Position.y = -gl_Position.y;
#endif
)";
        const char components[4] = { 'x', 'y', 'z', 'w' };
        // The assignments must stay inside main, after the destination code has settled
        // `gridoffs`. The closing brace comes with the next piece, so the order of these appends
        // matters.
        for (int i = 0; i < 4; ++i)
            t += sourceVertexAssign(char('0' + i), components[i]);
        t += R"(#ifdef QVX_SL_UVDST
    vuvdst = vec2(invocpos) + gridoffs;
#endif
}
)";
        return t;
    }();
    return s;
}

const std::string& fetchFragmentBody()
{
    static const std::string s = [] {
        std::string t = ProgramText::kFragmentPrelude;
        for (char n : { '0', '1', '2', '3' })
            t += fetchPiece(n);
        return t;
    }();
    return s;
}

const std::string& copyMain()
{
    static const std::string s = "void main() \n{ \nQVX_FRAGCOLOR = qvxSLFetchSrc0(); \n} \n";
    return s;
}

// `uv0` runs from 0 to 2 over the triangle, so the visible part of the viewport covers exactly 0
// to 1. Source 0 is declared without a define, unlike in the block-grid program, where UV0 must be
// given.
const std::string& fullScreenUvVertexBody()
{
    static const std::string s = std::string(ProgramText::kVertexPrelude) + R"(uniform vec4 uuvtr0;
QVX_OUT(vec2,vuv0)
#ifdef QVX_SL_UV1
uniform vec4 uuvtr1;
QVX_OUT(vec2,vuv1)
#endif
#ifdef QVX_SL_UV2
uniform vec4 uuvtr2;
QVX_OUT(vec2,vuv2)
#endif
#ifdef QVX_SL_UV3
uniform vec4 uuvtr3;
QVX_OUT(vec2,vuv3)
#endif
void main()
{
    vec2 uv0 = vec2(gl_VertexID == 2 ? 2.0 : 0.0, gl_VertexID == 1 ? 2.0 : 0.0);
    gl_Position = vec4(uv0 * 2.0 - vec2(1.0), 0.0, 1.0);
    vuv0 = uv0 * uuvtr0.xy + uuvtr0.zw;
#ifdef QVX_SL_UV1
    vuv1 = uv0 * uuvtr1.xy + uuvtr1.zw;
#endif
#ifdef QVX_SL_UV2
    vuv2 = uv0 * uuvtr2.xy + uuvtr2.zw;
#endif
#ifdef QVX_SL_UV3
    vuv3 = uv0 * uuvtr3.xy + uuvtr3.zw;
#endif
}
)";
    return s;
}

// The header goes first because GLSL requires #version ahead of other code, and the defines
// precede the body because its #if tests read them. Names are given without the QVX_SL_ prefix, as
// in "UV0".
std::string assemble(std::initializer_list<const char*> defines, const std::string& body)
{
    std::string s = ProgramText::kVersionHeader;
    for (const char* d : defines)
        s += ProgramText::featureDefine(d, true);
    s += body;
    return s;
}

// The define sets are chosen to reach the conditional branches: bodies appear with no defines and
// with many, and one grid text mixes plain and packed sources. The texts of the program getters
// below are among them, so a new combination there needs an entry here.
std::vector<std::pair<std::string, std::string>> allStageTexts()
{
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("vert", assemble({}, vertexBody()));
    out.emplace_back("vert", assemble({ "UV0", "UV1", "UV2", "UV3", "UVDST", "VFLIP" }, vertexBody()));
    out.emplace_back("vert", assemble({ "UV0" }, vertexBody()));
    out.emplace_back("frag", assemble({ "SRC0" }, fetchFragmentBody() + copyMain()));
    out.emplace_back("frag", assemble({ "SRC0", "SRC1", "SRC2", "SRC3" }, fetchFragmentBody() + copyMain()));
    out.emplace_back("frag", assemble({}, fetchFragmentBody() + copyMain()));
    out.emplace_back("vert", assemble({}, fullScreenUvVertexBody()));
    out.emplace_back("vert", assemble({ "UV1", "UV2", "UV3" }, fullScreenUvVertexBody()));
    // This text is already a complete stage, so it does not go through `assemble`.
    out.emplace_back("frag", ProgramText::copyFragmentSource());
    out.emplace_back("vert", assemble({}, gridFullScreenVertexBody()));
    out.emplace_back("frag", assemble({ "GRIDSRC0PACKED" }, gridFetchFragmentBody() + copyMain()));
    out.emplace_back("frag",
        assemble({ "GRIDSRC0", "GRIDSRC1PACKED", "GRIDSRC2", "GRIDSRC3PACKED" }, gridFetchFragmentBody() + copyMain()));
    out.emplace_back("frag", assemble({}, gridFetchFragmentBody() + copyMain()));
    out.emplace_back("vert", assemble({}, texelFillVertexBody()));
    out.emplace_back("frag", assemble({}, texelFillFragmentBody()));
    return out;
}

} // namespace BlockGridText

const std::array<const char*, 4> kSourcePosTransformNames = { "usrc0postr", "usrc1postr", "usrc2postr", "usrc3postr" };
const std::array<const char*, 4> kSourceSamplerNames = { "usrc0smp", "usrc1smp", "usrc2smp", "usrc3smp" };
const std::array<const char*, 4> kSourceLayoutSamplerNames
    = { "usrc0laysmp", "usrc1laysmp", "usrc2laysmp", "usrc3laysmp" };
const std::array<const char*, 4> kSourceLayoutRoiNames = { "usrc0layroi", "usrc1layroi", "usrc2layroi", "usrc3layroi" };
const std::array<const char*, 4> kSourceUvTransformNames = { "usrc0uvtr", "usrc1uvtr", "usrc2uvtr", "usrc3uvtr" };

// The name comes from a table rather than a literal, so its length is measured here. `source` is
// not range checked and must be below 4.
OglProgram::Uniform sourceUniform(
    const OglProgram::Binder& binder, const std::array<const char*, 4>& names, uint32_t source)
{
    const char* name = names[source];
    return binder.uniform(name, std::char_traits<char>::length(name));
}

// The UV0 and SRC0 defines belong together: one makes the vertex stage write `vuv0`, the other
// makes the fragment stage read it. The texts are built on the first call, while the cache is
// asked on every call.
OglProgram* blockCopyProgram(OglProgramCache& cache)
{
    static const std::string vertex = BlockGridText::assemble({ "UV0" }, BlockGridText::vertexBody());
    static const std::string fragment
        = BlockGridText::assemble({ "SRC0" }, BlockGridText::fetchFragmentBody() + BlockGridText::copyMain());
    return cache.program(vertex, fragment);
}

// The vertex stage derives `vgrid` from `udstpostr`, so that uniform must hold a plain
// destination's transform, and `ulaydesc1`.x must hold the source's block size.
OglProgram* gridCopyProgram(OglProgramCache& cache)
{
    static const std::string vertex = BlockGridText::assemble({}, BlockGridText::gridFullScreenVertexBody());
    static const std::string fragment = BlockGridText::assemble(
        { "GRIDSRC0PACKED" }, BlockGridText::gridFetchFragmentBody() + BlockGridText::copyMain());
    return cache.program(vertex, fragment);
}

OglProgram* texelFillProgram(OglProgramCache& cache)
{
    static const std::string vertex = BlockGridText::assemble({}, BlockGridText::texelFillVertexBody());
    static const std::string fragment = BlockGridText::assemble({}, BlockGridText::texelFillFragmentBody());
    return cache.program(vertex, fragment);
}

// No UV define is needed, because this vertex body writes `vuv0` unconditionally.
OglProgram* transformedCopyProgram(OglProgramCache& cache)
{
    static const std::string vertex = BlockGridText::assemble({}, BlockGridText::fullScreenUvVertexBody());
    return cache.program(vertex, ProgramText::copyFragmentSource());
}

OglProgram* relayoutProgram(OglProgramCache& cache)
{
    static const std::string vertex = BlockGridText::assemble({ "UV0" }, BlockGridText::vertexBody());
    return cache.program(vertex, ProgramText::copyFragmentSource());
}

namespace {

// The border matters as much as the filter: a position outside the texture reads as zero.
// `sourcePosTransform` relies on this for an empty source. Callers pass the range as pointer and
// pointer + 5, so the length must change in both places.
const OglSamplerParam kNearestBorder[5] = {
    { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} },
    { GL_TEXTURE_MAG_FILTER, GL_NEAREST, {} },
    { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER, {} },
    { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER, {} },
    { GL_TEXTURE_BORDER_COLOR, 0, { { 0.f, 0.f, 0.f, 0.f } } },
};

void setFloats(OglProgram::Uniform u, const std::array<float, 4>& v)
{
    setVec4(u, v.data());
}

// (x0, y0, 1 - x1, 1 - y1): the negated inclusive maximum, so the program's test is half-open.
std::array<GLint, 4> layoutRoi(const EngineRect& r)
{
    // For x from 2 to 6 this gives 2 and -5. Cell 5 passes because -5 >= -5, and cell 6 fails
    // because -6 < -5.
    return { r.x0, r.y0, 1 - r.x1, 1 - r.y1 };
}

// Half-open rectangle of the layout's blocks, in the block frame of the surface the layout belongs
// to.
EngineRect layoutBlockRect(const EngineTileMap& map)
{
    return EngineRect::make(
        map.originX(), map.originY(), map.originX() + int32_t(map.columns()), map.originY() + int32_t(map.rows()));
}

EngineRect toBlocks(int32_t shift, const EngineRect& r)
{
    return r.isEmpty() ? EngineRect::empty() : toTileRect(uint32_t(shift), r);
}

} // namespace

// Flags take two bits each, 16 to a word: the block at x = 18 sits in word 1 at bit 4. The cell
// coordinates index the words directly, so they must be non-negative and inside the grid. The
// result counts from the corner of `cells`, as the vertex program's block index does: in cells x
// 2..6, y 1..3, block (3, 2) has index (2 - 1) * 4 + 1 = 5.
std::pair<int32_t, int32_t> firstZeroAndOneBlocks(
    const uint32_t* flagWords, uint32_t wordsPerRow, const EngineRect& cells)
{
    int32_t first0 = -1;
    int32_t first1 = -1;
    if (cells.isEmpty())
        return { first0, first1 };
    const int32_t width = cells.width();
    for (int32_t y = cells.y0; y < cells.y1 && (first0 < 0 || first1 < 0); ++y) {
        const uint32_t* row = flagWords + size_t(y) * wordsPerRow;
        for (int32_t x = cells.x0; x < cells.x1; ++x) {
            const uint32_t w = row[uint32_t(x) / 16];
            // Whole words of one-value or detail blocks (the high bit of every flag set) hold neither kind.
            if ((w & 0xAAAAAAAAu) == 0xAAAAAAAAu && x % 16 == 0 && x + 16 <= cells.x1) {
                // The loop's own increment adds the sixteenth step. Skipping is limited to
                // word-aligned x, since from mid-word it would jump over blocks of the next word.
                x += 15;
                continue;
            }
            const uint32_t f = (w >> (2 * (uint32_t(x) % 16))) & 3u;
            const int32_t index = (y - cells.y0) * width + (x - cells.x0);
            if (f == 0 && first0 < 0)
                first0 = index;
            else if (f == 1 && first1 < 0)
                first1 = index;
            if (first0 >= 0 && first1 >= 0)
                break;
        }
    }
    return { first0, first1 };
}

// Destination uniforms of a grid of `cells` (relative to the layout's origin) drawn into a packed texture.
void bindPackedDestination(const OglProgram::Binder& binder, EngineTileWriteCursor& output, const EngineTileMap& layout,
    const OglTextureDesc& packed, const EngineRect& cells, const std::array<float, 4>& roi)
{
    output.layoutBinding.reset();
    output.layoutBinding.emplace(binder, "udstlaysmp", layout.indexTexture().name());
    // Takes packed texels to clip space: in a texture 512 wide, texel 256 lands at 2 * 256 / 512 -
    // 1 = 0.
    setFloats(binder.uniform("udstpostr"), { 2.f / float(packed.width), 2.f / float(packed.height), -1.f, -1.f });
    setFloats(binder.uniform("udstroi"), roi);
    // The search reads the state flags, while the vertex program tests the index entries. Flag 0
    // must therefore go with entry 0 and flag 1 with entry 1, or the shared texel would be left
    // undrawn.
    const auto [zero, one] = firstZeroAndOneBlocks(layout.states(), layout.wordsPerRow(), cells);
    const GLint flind[2] = { zero, one };
    setIVec2(binder.uniform("udstdflind"), flind);
    output.setFlag(EngineTileWriteCursor::ZeroBlockDrawn, zero >= 0);
    output.cellRect = cells;
    // The second value doubles as a switch: a non-zero block size selects the packed path in the
    // vertex program.
    const GLint desc0[4] = { cells.isEmpty() ? 0 : cells.width(), GLint(layout.blockSize()),
        cells.isEmpty() ? 0 : cells.x0, cells.isEmpty() ? 0 : cells.y0 };
    setIVec4(binder.uniform("ulaydesc0"), desc0);
}

void bindDestinationUniforms(const OglProgram::Binder& binder, EngineTileWriteCursor& output)
{
    if (output.blockShift < 0) {
        // Without blocks the grid is a single cell, and the transform stretches its corners 0 and
        // 1 to -1 and 1, the full viewport.
        output.cellRect = EngineRect::make(0, 0, 1, 1);
        setFloats(binder.uniform("udstpostr"), { 2.f, 2.f, -1.f, -1.f });
        const GLint desc0[4] = { 1, 0, 0, 0 };
        setIVec4(binder.uniform("ulaydesc0"), desc0);
        return;
    }
    const int32_t b = 1 << output.blockShift;
    const EngineRect& dest = output.destRect();
    const EngineRect d = toBlocks(output.blockShift, dest);
    if (EngineTileMap* layout = output.outputLayout()) {
        const EngineVec2i o { layout->originX(), layout->originY() };
        const EngineRect cells = translateIfNonEmpty(d, { -o.x, -o.y });
        // The bounds stay fractional so that edges inside a block can be clipped: with 16-pixel
        // blocks and origin 1, an edge at pixel 24 becomes 24 / 16 - 1 = 0.5.
        std::array<float, 4> roi { 0.f, 0.f, 0.f, 0.f };
        if (!dest.isEmpty())
            roi = { float(dest.x0) / float(b) - float(o.x), float(dest.y0) / float(b) - float(o.y),
                float(dest.x1) / float(b) - float(o.x), float(dest.y1) / float(b) - float(o.y) };
        bindPackedDestination(binder, output, *layout, layout->atlasTexture().desc(), cells, roi);
        return;
    }
    output.cellRect = d;
    // An empty destination would divide by zero here, so the transform is left as it was and the
    // grid gets width 0.
    if (!dest.isEmpty()) {
        const float w = float(dest.width());
        const float h = float(dest.height());
        // Takes block positions to a viewport that covers just the destination. With b = 16 and x
        // from 24 to 56, the scale is 1 and the offset -2.5, so block positions 1.5 and 3.5 land
        // on -1 and 1. Parts of border blocks beyond the destination fall outside the clip volume.
        setFloats(binder.uniform("udstpostr"),
            { 2.f * float(b) / w, 2.f * float(b) / h, -1.f - 2.f * float(dest.x0) / w,
                -1.f - 2.f * float(dest.y0) / h });
    }
    const GLint desc0[4] = { d.isEmpty() ? 0 : d.width(), 0, d.isEmpty() ? 0 : d.x0, d.isEmpty() ? 0 : d.y0 };
    setIVec4(binder.uniform("ulaydesc0"), desc0);
}

// Sets what the source needs except its block size in `ulaydesc1`, which the caller must supply:
// with 0 there the program treats the source as plain and ignores the layout.
void bindPackedSourceLayout(const OglProgram::Binder& binder, uint32_t source, EngineTileMap& map,
    boost::optional<OglProgram::TextureBinding>& sampler, boost::optional<OglProgram::TextureBinding>& layout,
    const EngineRect& roi)
{
    // Both old bindings are destroyed before either new one is made, so the pair is never half old
    // and half new while binding.
    sampler.reset();
    layout.reset();
    sampler.emplace(binder, kSourceSamplerNames[source], map.atlasTexture().name(), kNearestBorder, kNearestBorder + 5);
    layout.emplace(binder, kSourceLayoutSamplerNames[source], map.indexTexture().name());
    const OglTextureDesc& packed = map.atlasTexture().desc();
    setFloats(sourceUniform(binder, kSourcePosTransformNames, source),
        { 1.f / float(packed.width), 1.f / float(packed.height), 0.f, 0.f });
    // The minimum of `roi` also serves as the origin the program subtracts before reading the
    // index texture, so it must be the position of the layout's first block, not a clipped
    // rectangle.
    const std::array<GLint, 4> r = layoutRoi(roi);
    setIVec4(sourceUniform(binder, kSourceLayoutRoiNames, source), r.data());
}

const OglSamplerParam* nearestBorderSampler()
{
    return kNearestBorder;
}

namespace {

// A source without content samples a 4 x 4 default texture at one point: zero, or one for a mask input.
void bindConstantSource(
    const OglProgram::Binder& binder, uint32_t source, EngineTileReadCursor& cursor, bool one, EngineRenderContext& rc)
{
    cursor.samplerBinding.reset();
    cursor.layoutBinding.reset();
    cursor.samplerBinding.emplace(binder, kSourceSamplerNames[source], one ? rc.whiteTexture() : rc.blackTexture());
    // Zero scale and zero offset send every position to coordinate (0, 0), whatever position the
    // program computed before.
    setFloats(sourceUniform(binder, kSourcePosTransformNames, source), { 0.f, 0.f, 0.f, 0.f });
}

void bindPackedSource(const OglProgram::Binder& binder, uint32_t source, EngineTileReadCursor& cursor,
    EngineTileMap& map, const EngineRect& roi)
{
    bindPackedSourceLayout(binder, source, map, cursor.samplerBinding, cursor.layoutBinding, roi);
}

// Requires a tile, which `bindSource` and `bindSourceWithUvTransform` check first. The layout
// binding is dropped too, since the cursor may have been bound to a packed source earlier.
void bindPlainSampler(const OglProgram::Binder& binder, uint32_t source, EngineTileReadCursor& cursor)
{
    cursor.samplerBinding.reset();
    cursor.layoutBinding.reset();
    cursor.samplerBinding.emplace(
        binder, kSourceSamplerNames[source], cursor.tile()->texture().name(), kNearestBorder, kNearestBorder + 5);
}

EngineRenderContext& contextOf(const EngineTileWriteCursor& output)
{
    return output.output()->renderContext();
}

} // namespace

void bindSource(const OglProgram::Binder& binder, uint32_t source, EngineTileReadCursor& cursor,
    const EngineTileWriteCursor& output)
{
    EngineSurface* tile = cursor.tile();
    if (!tile || tile->isEmpty()) {
        // One is used just for a cursor that does not read and whose missing value is one; a
        // cursor that reads but has an empty tile gives zero.
        bindConstantSource(binder, source, cursor, !cursor.reads() && cursor.missingIsOne(), contextOf(output));
        return;
    }
    if (EngineTileMap* map = cursor.packedLayout()) {
        const EngineVec2i o = output.packedOrigin();
        // Moves the layout into the frame of the output grid. With the source origin at block 5
        // and the output origin at 2, the rectangle starts at 3, so grid cell 3 reads the first
        // index texel.
        bindPackedSource(binder, source, cursor, *map, translate(layoutBlockRect(*map), { -o.x, -o.y }));
        return;
    }
    bindPlainSampler(binder, source, cursor);
    setFloats(sourceUniform(binder, kSourcePosTransformNames, source), sourcePosTransform(cursor, output));
}

void bindSourceUniforms(const OglProgram::Binder& binder, EngineTileCursorSet& set)
{
    // A size of 0 tells the program that a source is plain. Caller-bound sources keep 0 here as
    // well. The array has four slots, so the set may hold at most four cursors.
    std::array<float, 4> blockSizes { 0.f, 0.f, 0.f, 0.f };
    for (std::size_t i = 0; i < set.size(); ++i) {
        EngineTileReadCursor& c = *set.cursor(i);
        if (c.isCallerBound())
            continue;
        // Sources without a tile are bound too: the program keeps uniforms between passes, so an unbound
        // source would sample what an earlier pass left.
        bindSource(binder, uint32_t(i), c, set.output());
        if (EngineTileMap* map = c.packedLayout())
            blockSizes[i] = float(map->blockSize());
    }
    setFloats(binder.uniform("ulaydesc1"), blockSizes);
}

// Here `R` maps the pass's own coordinates to fractions of the tile, scale in the first two values
// and offset in the last two, instead of going through the output's block grid.
void bindSourceWithUvTransform(const OglProgram::Binder& binder, uint32_t source, EngineTileReadCursor& cursor,
    const EngineTileWriteCursor& output, const std::array<float, 4>& R)
{
    EngineSurface* tile = cursor.tile();
    if (!tile || tile->isEmpty()) {
        bindConstantSource(binder, source, cursor, !cursor.reads() && cursor.missingIsOne(), contextOf(output));
        return;
    }
    const float tw = float(cursor.tileRect().width);
    const float th = float(cursor.tileRect().height);
    if (EngineTileMap* map = cursor.packedLayout()) {
        bindPackedSource(binder, source, cursor, *map, layoutBlockRect(*map));
        const float s = float(map->blockSize());
        // Converts tile fractions to blocks: with a 256-pixel tile, 16-pixel blocks, scale 0.5 and
        // offset 0.25, the result is 8 and 4, so coordinate 1 reaches block 12. The layout
        // rectangle above is left untranslated because these positions are in the tile's own
        // frame.
        setFloats(sourceUniform(binder, kSourceUvTransformNames, source),
            { tw / s * R[0], th / s * R[1], tw / s * R[2], th / s * R[3] });
        return;
    }
    bindPlainSampler(binder, source, cursor);
    const EngineRect b = tile->bounds();
    const float w = float(b.width());
    const float h = float(b.height());
    // The same mapping, normalised over the texture's bounds. With a 256-pixel tile, scale 0.5,
    // offset 0.25 and bounds from 64 to 192, coordinates 0 and 1 reach pixels 64 and 192, which
    // are 0 and 1 in the texture.
    setFloats(sourceUniform(binder, kSourcePosTransformNames, source),
        { tw * R[0] / w, th * R[1] / h, (tw * R[2] - float(b.x0)) / w, (th * R[3] - float(b.y0)) / h });
}

std::array<float, 4> sourcePosTransform(const EngineRect& r, const EngineTileWriteCursor& output)
{
    // Every position becomes (-1, -1), outside the texture, where the border sampler returns zero;
    // it also avoids dividing by a zero size.
    if (r.isEmpty())
        return { 0.f, 0.f, -1.f, -1.f };
    const float w = float(r.width());
    const float h = float(r.height());
    if (output.blockShift < 0) {
        const EngineRect& d = output.destRect();
        // Without blocks the grid position runs from 0 to 1 across the destination, so the scale
        // is the destination's size instead of a block's.
        return { float(d.width()) / w, float(d.height()) / h, float(d.x0 - r.x0) / w, float(d.y0 - r.y0) / h };
    }
    const float s = float(1 << output.blockShift);
    const EngineVec2i o = output.packedOrigin();
    // A grid position plus the packed origin, times the block size, is a pixel. With s = 16,
    // origin 2 and a source from x = 32 to 96, position 4 is pixel 96 and maps to 1.
    return { s / w, s / h, (s * float(o.x) - float(r.x0)) / w, (s * float(o.y) - float(r.y0)) / h };
}

std::array<float, 4> sourcePosTransform(const EngineTileReadCursor& cursor, const EngineTileWriteCursor& output)
{
    EngineRect r = cursor.tile() ? cursor.tile()->bounds() : EngineRect::empty();
    // For a cursor that is not a grid, the bounds are shifted back by the tile's place: tile 2 of
    // width 256 with bounds 512 to 768 becomes 0 to 256.
    if (!cursor.isGrid())
        r = translateIfNonEmpty(
            r, { -cursor.tileRect().x * cursor.tileRect().width, -cursor.tileRect().y * cursor.tileRect().height });
    return sourcePosTransform(r, output);
}

std::array<float, 4> destinationUvTransform(const EngineTileWriteCursor& output)
{
    const OglTextureDesc& desc = output.output()->desc();
    const float W = float(desc.width);
    const float H = float(desc.height);
    const EngineTileRect& t = output.tileRect();
    const float cx = float(t.x * t.width);
    const float cy = float(t.y * t.height);
    if (output.blockShift >= 0) {
        const float b = float(1 << output.blockShift);
        const EngineVec2i o = output.packedOrigin();
        // The tile's pixel offset is added because destination rectangles are relative to the
        // tile. For tile 1 of width 256 on a surface 1024 wide, with 16-pixel blocks and origin 0,
        // grid position 16 maps to 16 / 64 + 0.25 = 0.5.
        return { b / W, b / H, (b * float(o.x) + cx) / W, (b * float(o.y) + cy) / H };
    }
    const EngineRect& d = output.destRect();
    return { float(d.width()) / W, float(d.height()) / H, (float(d.x0) + cx) / W, (float(d.y0) + cy) / H };
}

// Compares whole entries and gives up at the first stored block or the first difference. Cells
// outside the layout count as entry 0, so a rectangle that overhangs it succeeds only if the
// blocks inside are entry 0 too.
boost::optional<std::array<int32_t, 2>> uniformSourceTexel(const EngineTileMap& map, const EngineRect& cells)
{
    const PackedLayoutMap& layout = map.layout();
    if (cells.isEmpty() || !layout.hasEntries())
        return boost::none;
    const EngineRect grid = layoutBlockRect(map);
    int32_t entry = -1;
    for (int32_t y = cells.y0; y < cells.y1; ++y) {
        // Outside the layout's blocks a cell reads entry 0.
        const uint16_t* row = y >= grid.y0 && y < grid.y1 ? layout.row(uint32_t(y - grid.y0)) : nullptr;
        for (int32_t x = cells.x0; x < cells.x1; ++x) {
            const int32_t e = row && x >= grid.x0 && x < grid.x1 ? int32_t(row[x - grid.x0]) : 0;
            if ((e & 0x8000) != 0 || (entry >= 0 && entry != e))
                return boost::none;
            entry = e;
        }
    }
    // `cells` is not empty, so at least one entry was read and -1 cannot reach this line. Entry
    // 0x0102 gives texel (2, 1).
    return std::array<int32_t, 2> { entry & 0xFF, (entry >> 8) & 0x7F };
}

} // namespace Qvx::PaintEngine
