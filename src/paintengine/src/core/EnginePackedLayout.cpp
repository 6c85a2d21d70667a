/*
 * Packs a sparse tiled surface into a small texture and draws it back. The planner turns two flag
 * bits per grid block into 16-bit entries that say where each block sits in the packed texture;
 * those entries are uploaded as an integer texture, and both shader programs fetch them there.
 * Packing and unpacking must therefore use the layout planned for the same grid. Entries 0 and 1
 * double as the positions of two reserved texels holding 0 and 1.0, so unpacking needs no special
 * case for constant blocks. Sizes come from a width table built on first use and only read
 * afterwards.
 */
#include "paintengine/src/core/EnginePackedLayout.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/PixelStoreGuard.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/core/EngineTileMap.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

constexpr uint32_t kClasses = 9;
// 128 by 128 blocks, the largest packed texture the table describes: an entry has only seven bits
// for y.
constexpr uint32_t kCounts = 16384;

uint32_t alignUp(uint32_t v, uint32_t a)
{
    return (v + a - 1) / a * a;
}

uint32_t ceilDiv(uint32_t a, uint32_t b)
{
    return (a + b - 1) / b;
}

// For every class and count the width whose texture, rounded to whole 64 KiB units, wastes least.
struct WidthTable
{
    std::unique_ptr<uint8_t[]> widths { new uint8_t[kClasses * kCounts] };

    WidthTable()
    {
        for (uint32_t j = 0; j < kClasses; ++j) {
            // A 64 KiB unit of class j holds 2^j blocks, a across and f down. With 32-texel blocks
            // of 4 bytes per texel the class is 4, so a unit is 4 by 4 blocks, that is 128 by 128
            // texels.
            const uint32_t a = 1u << ((j + 1) / 2);
            const uint32_t f = 1u << (j / 2);
            for (uint32_t n = 1; n <= kCounts; ++n) {
                uint32_t best = 128;
                uint32_t bestPadded = 0xFFFFFFFFu;
                uint32_t bestPlain = 0xFFFFFFFFu;
                // Starting at ceil(n / 128) keeps the height within 128 rows; n = 300 starts at
                // width 3.
                for (uint32_t l = ceilDiv(n, 128); l <= 128; ++l) {
                    const uint32_t e = ceilDiv(n, l);
                    if (e > 128)
                        continue;
                    const uint32_t padded = alignUp(e, f) * alignUp(l, a) - n;
                    const uint32_t plain = l * e - n;
                    // Waste after rounding to units decides first, then waste in plain blocks. The
                    // <= lets the later, wider candidate win a full tie: in class 0, five blocks
                    // fit 1 by 5 and 5 by 1 with no waste, and width 5 is kept.
                    if (padded < bestPadded || (padded == bestPadded && plain <= bestPlain)) {
                        best = l;
                        bestPadded = padded;
                        bestPlain = plain;
                    }
                }
                widths[j * kCounts + (n - 1)] = uint8_t(best);
            }
        }
    }
};

const WidthTable& widthTable()
{
    // The planner and the engine thread may both ask first; call_once makes one of them build the
    // table while the other waits.
    static std::once_flag once;
    static std::unique_ptr<WidthTable> table;
    std::call_once(once, [] { table = std::make_unique<WidthTable>(); });
    return *table;
}

// For each byte of block flags (four blocks), the four 16-bit entries of a zero or one block: bit 0 of each
// 2-bit flag.
constexpr std::array<uint64_t, 256> kLowBitEntries = [] {
    std::array<uint64_t, 256> table {};
    for (uint32_t b = 0; b < 256; ++b)
        for (uint32_t i = 0; i < 4; ++i)
            table[b] |= uint64_t((b >> (2 * i)) & 1u) << (16 * i);
    return table;
}();

void allocateEntries(PackedLayoutMap& map, const EngineTileMap& grid)
{
    // An even stride makes each row a multiple of 4 bytes, which uploadLayout relies on: 5 columns
    // take 6 entries, 12 bytes.
    map.rowStride = (grid.columns() + 1) & ~1u;
    const size_t bytes = (size_t(map.rowStride) * grid.rows() * 2 + 15) & ~size_t(15);
    map.entries.resize(bytes, 16);
}

void setAllEntries(PackedLayoutMap& map, uint16_t value)
{
    uint16_t* e = reinterpret_cast<uint16_t*>(map.entries.data());
    const size_t n = map.entries.size() / 2;
    for (size_t i = 0; i < n; ++i)
        e[i] = value;
}

// Draws one point per grid block after two extra ones. Vertex 0 covers the first block of the
// packed texture and vertex 1 the texel (1, 0); their grid positions are negative, so with no
// negative offset they miss the source and the fragment stage writes the constants 0 and 1. Blocks
// with entry 0 or 1 get z = 2 and are clipped, as these two texels already stand for them. The
// extra points must come first, because later points overwrite parts of the cleared block.
const char* const kPackVertexBody = R"(uniform ivec4 ubuck0;
uniform ivec2 usrcsize;
uniform vec2 udstinvsize;
uniform usampler2D ulayoutsmp;
out vec3 vtexcoloff;
void main()
{
    int v = gl_VertexID;
    int g = v - 2;
    int bw = ubuck0.w;
    ivec2 gp = ivec2(g - (g / bw) * bw, g / bw);
    uint entry = v >= 2 ? texelFetch(ulayoutsmp, gp, 0).r : (v == 0 ? 0x8000u : 0x10001u);
    bool isBlock = (entry & 0x8000u) != 0u;
    vec2 d = vec2(float(entry & 0xFFu), float((entry >> 8) & 0x7Fu));
    float ps = isBlock ? float(ubuck0.z) : 1.0;
    vec2 src = vec2(gp * ubuck0.z + ubuck0.xy);
    vtexcoloff = vec3(src - d * ps, v == 1 ? 1.0 : 0.0);
    gl_PointSize = ps;
    gl_Position = vec4((d + 0.5) * ps * udstinvsize * 2.0 - 1.0, entry > 1u ? 0.0 : 2.0, 1.0);
}
)";

// The interpolant is the same across a point, so adding gl_FragCoord gives the source texel: the
// matching one for a whole block, the block's first texel for a single value. Positions outside
// the source write 0, except for vertex 1, which writes 1.
const char* const kPackFragmentBody = R"(uniform sampler2D usrcsmp;
uniform ivec2 usrcsize;
in vec3 vtexcoloff;
out vec4 ocolor0;
void main()
{
    ivec2 p = ivec2(floor(vtexcoloff.xy + gl_FragCoord.xy));
    if (all(greaterThanEqual(p, ivec2(0))) && all(lessThan(p, usrcsize)))
        ocolor0 = texelFetch(usrcsmp, p, 0);
    else
        ocolor0 = vec4(vtexcoloff.z);
}
)";

// Six vertices per block make two triangles: c runs 2, 1, 0, 1, 2, 3, and its two low bits are the
// corner. A whole block spans ublksize texels of the packed texture, any other entry just one.
const char* const kUnpackVertexBody = R"(uniform vec4 udstpostr;
uniform int ublksize;
uniform int ugridw;
uniform usampler2D ulayoutsmp;
out vec2 vuvi;
void main()
{
    int v = gl_VertexID;
    int b = v / 6;
    int c = abs((v - 6 * b) - 2);
    vec2 corner = vec2(float(c & 1), float((c >> 1) & 1));
    ivec2 bp = ivec2(b % ugridw, b / ugridw);
    uint entry = texelFetch(ulayoutsmp, bp, 0).r;
    vec2 d = vec2(float(entry & 0xFFu), float((entry >> 8) & 0x7Fu));
    float scale = (entry & 0x8000u) != 0u ? float(ublksize) : 1.0;
    vuvi = (d + corner) * scale;
    gl_Position = vec4((vec2(bp) + corner) * udstpostr.xy + udstpostr.zw, 0.0, 1.0);
}
)";

// For a single-value entry the coordinate stays within one texel, so flooring it repeats that
// texel over the whole block. texelFetch also keeps filtering from mixing neighbouring blocks.
const char* const kUnpackFragmentBody = R"(uniform sampler2D usrcsmp;
in vec2 vuvi;
out vec4 ocolor0;
void main()
{
    ocolor0 = texelFetch(usrcsmp, ivec2(floor(vuvi)), 0);
}
)";

std::string versioned(const char* body)
{
    return std::string(ProgramText::kVersionHeader) + body;
}

} // namespace

uint8_t packedWidthTable(uint32_t classIndex, uint32_t count)
{
    if (classIndex >= kClasses || count == 0)
        return 1;
    // Larger counts use the width for 16384, so only the height grows in packedSizeFor.
    if (count > kCounts)
        count = kCounts;
    return widthTable().widths[classIndex * kCounts + (count - 1)];
}

uint32_t packedWidthClass(uint32_t log2BlockSize, GLenum internalFormat)
{
    // For 32-texel blocks of 4 bytes per texel: 16 - 10 - 2 = 4.
    const int32_t j
        = 16 - 2 * int32_t(log2BlockSize) - int32_t(floorLog2(pixelSize(internalFormatInfo(internalFormat))));
    return uint32_t(std::clamp(j, 0, 8));
}

std::pair<uint32_t, uint32_t> packedSizeFor(uint32_t count, uint32_t log2BlockSize, GLenum internalFormat)
{
    const uint32_t w = packedWidthTable(packedWidthClass(log2BlockSize, internalFormat), count);
    // A count of 0 still gives 1 by 1, so the texture is never empty.
    return { w, ceilDiv(count == 0 ? 1 : count, w) };
}

EngineBlockBounds planPackedLayout(PackedLayoutMap& map, const uint32_t* flagWords, const EngineTileMap& grid,
    GLenum internalFormat, ContentCounts counts)
{
    const uint32_t log2 = grid.shift();
    const uint32_t bs = 1u << log2;
    const uint32_t slotTexels = bs * bs;
    // Two texels more than the single values, for the constants 0 and 1. With 32-texel blocks,
    // 2000 single values need ceil(2002 / 1024) = 2 slots.
    const uint32_t S = ceilDiv(counts.uniform + 2, slotTexels);
    // At most 256 texels of slots side by side, because an entry has eight bits for x; 32-texel
    // blocks allow 8 slots per row.
    const uint32_t R = 1u << (8 - log2);
    const uint32_t r = S >= R ? R : S;
    const uint32_t q = S / R;
    const uint32_t m = S % R;
    const uint32_t sr = q + (m > 0 ? 1 : 0);
    const uint32_t N = counts.mixed + S;
    const auto [W0, H0] = packedSizeFor(N, log2, internalFormat);
    uint32_t W = W0;
    uint32_t H = H0;
    // The slot area, r wide and sr high, must fit whole, so a table size too small in one
    // direction is stretched and the other recomputed. In the example above with 10 mixed blocks,
    // N = 12 gives 4 by 3 and the 2 by 1 slot area fits unchanged.
    if (W0 < r) {
        W = r;
        H = std::max(ceilDiv(N, r), sr);
    } else if (H0 < sr) {
        H = sr;
        W = std::max(ceilDiv(N, sr), r);
    }
    map.dims = W | (H << 10) | (S << 20);
    allocateEntries(map, grid);

    EngineBlockBounds bounds;
    const uint32_t wpr = grid.wordsPerRow();
    const uint32_t words = wpr * grid.rows();
    // The counts leave out blocks of all 1.0, so the flag words must be scanned as well.
    bool allZero = counts.mixed == 0 && counts.uniform == 0;
    for (uint32_t i = 0; allZero && i < words; ++i)
        allZero = flagWords[i] == 0;
    if (allZero) {
        setAllEntries(map, 0);
        return bounds;
    }

    // Texel slots: texel t of slot (i, k); whole blocks after the slot area, from the first column that
    // rows before q (r), row q (m) and rows below (0) leave free.
    uint32_t t = 2;
    uint32_t si = 0;
    uint32_t sk = 0;
    uint32_t by = 0;
    uint32_t bx = q > 0 ? r : m;
    // Slots may fill the row completely; the cursor then moves on to the first row with a free
    // column.
    while (bx >= W) {
        ++by;
        bx = by < q ? r : (by == q ? m : 0u);
    }
    const uint32_t slotMask = bs - 1;
    // The next entries, kept as they advance; recomputed only at the end of a texel row or a block row.
    uint32_t texelEntry = (t & slotMask) + (si << log2) + 256 * ((t >> log2) + (sk << log2));
    uint32_t blockEntry = bx + 256 * by + 0x8000u;
    for (uint32_t y = 0; y < grid.rows(); ++y) {
        uint16_t* out = map.row(y);
        const uint32_t* row = flagWords + y * wpr;
        for (uint32_t w = 0; w < wpr; ++w) {
            const uint32_t word = row[w];
            const uint32_t x0 = w * 16;
            const uint32_t n = std::min(16u, grid.columns() - x0);
            // Zero and one blocks first, sixteen at a time; blocks of a single value and mixed blocks then
            // take the next texel or block of their cursor, in grid order.
            if (n == 16) {
                // Four entries per byte of flags, through a table: the shift loop does not vectorise.
                for (uint32_t k = 0; k < 4; ++k)
                    std::memcpy(out + x0 + 4 * k, &kLowBitEntries[(word >> (8 * k)) & 0xFFu], 8);
            } else {
                // Flag bits past the last column must be zero: the passes below do not mask them
                // and would write beyond the grid's columns.
                for (uint32_t i = 0; i < n; ++i)
                    out[x0 + i] = uint16_t((word >> (2 * i)) & 1u);
            }
            // One bit per block that is not all zero, at the even positions. The word 0xE4 holds
            // the flags 0, 1, 2, 3 and gives 0x54, so blocks 1 to 3 widen the bounds; x1 and y1
            // are exclusive.
            const uint32_t occupied = (word | (word >> 1)) & 0x55555555u;
            if (occupied == 0)
                continue;
            bounds.x0 = std::min(bounds.x0, x0 + uint32_t(__builtin_ctz(occupied)) / 2);
            bounds.x1 = std::max(bounds.x1, x0 + uint32_t(31 - __builtin_clz(occupied)) / 2 + 1);
            bounds.y0 = std::min(bounds.y0, y);
            bounds.y1 = std::max(bounds.y1, y + 1);
            // Two passes, one per cursor: each cursor still meets its blocks in grid order, and no branch
            // depends on the class of the block at hand.
            const uint32_t mixed = word & (word >> 1) & 0x55555555u;
            const uint32_t single = (word >> 1) & ~word & 0x55555555u;
            // The cursors do not check for space, so the counts passed in must match the flags. In
            // 0xE4 the mixed mask is 0x40, block 3, and the single mask 0x10, block 2.
            for (uint32_t rest = mixed; rest != 0; rest &= rest - 1) {
                out[x0 + uint32_t(__builtin_ctz(rest)) / 2] = uint16_t(blockEntry);
                ++blockEntry;
                if (++bx >= W) {
                    while (bx >= W) {
                        ++by;
                        bx = by < q ? r : (by == q ? m : 0u);
                    }
                    blockEntry = bx + 256 * by + 0x8000u;
                }
            }
            for (uint32_t rest = single; rest != 0; rest &= rest - 1) {
                out[x0 + uint32_t(__builtin_ctz(rest)) / 2] = uint16_t(texelEntry);
                ++texelEntry;
                // Slots fill texel row by texel row, then r slots across, then the next slot row.
                // With 32-texel blocks, t = 32 gives entry 0x100, and t = 1024 moves to slot 1,
                // entry 32.
                if ((++t & slotMask) == 0) {
                    // The end of a texel row of the slot, or of the slot itself.
                    if (t == slotTexels) {
                        t = 0;
                        if (++si == r) {
                            si = 0;
                            ++sk;
                        }
                    }
                    texelEntry = (t & slotMask) + (si << log2) + 256 * ((t >> log2) + (sk << log2));
                }
            }
        }
    }
    return bounds;
}

void fillUniformLayout(PackedLayoutMap& map, const EngineTileMap& grid, uint32_t kind)
{
    // One block holding one slot is enough, since texels 0 to 2 cover the three kinds.
    map.dims = 1u | (1u << 10) | (1u << 20);
    allocateEntries(map, grid);
    setAllEntries(map, uint16_t(kind > 2 ? 2 : kind));
}

void freeLayoutMap(PackedLayoutMap& map)
{
    map.entries.clear();
    map.rowStride = 0;
    map.dims = 0;
}

OglTextureDesc layoutTextureDesc(const EngineTileMap& grid)
{
    OglTextureDesc d;
    d.width = grid.columns();
    d.height = grid.rows();
    d.flags = 0;
    d.internalFormat = GL_R16UI;
    return d;
}

void uploadLayout(GLuint layoutTexture, const EngineTileMap& grid, const PackedLayoutMap& map)
{
    const PixelStoreGuard clientMemory(PixelStoreGuard::Unpack);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The map's rows are padded to 4 bytes, so GL must step the same way. Five columns take 12
    // bytes in the map, but GL would step 10 at alignment 2 and 16 at alignment 8. A larger
    // alignment may stay when the columns are a multiple of it, as the rows then have no padding.
    const bool change = alignment != 4 && (alignment < 4 || grid.columns() % uint32_t(alignment) != 0);
    if (change)
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, layoutTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(grid.columns()), GLsizei(grid.rows()), GL_RED_INTEGER,
        GL_UNSIGNED_SHORT, map.entries.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    if (change)
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

LayoutEntry layoutEntry(const PackedLayoutMap& map, uint32_t x, uint32_t y)
{
    // x and y count whole blocks when bit 15 is set, otherwise texels.
    const uint16_t e = map.row(y)[x];
    return { e & 0xFFu, (e >> 8) & 0x7Fu, (e & 0x8000u) != 0 };
}

uint32_t entryContentFlag(uint16_t entry)
{
    // Recovers the planner's two-bit flag: 3 mixed, 0 zero, 1 one, 2 another single value.
    if (entry & 0x8000u)
        return 3;
    return entry == 0 ? 0 : (entry == 1 ? 1 : 2);
}

OglTexture packSurfaceBlocks(EngineRenderContext& context, const OglTexture& source, EngineVec2i offset,
    const EngineTileMap& grid, GLuint layoutTexture)
{
    const uint32_t bs = grid.blockSize();
    OglTextureDesc desc;
    // The size comes from the grid's own layout, so layoutTexture must hold that layout's entries.
    desc.width = grid.layout().packedWidth() * bs;
    desc.height = grid.layout().packedHeight() * bs;
    desc.internalFormat = source.desc.internalFormat;
    const OglTexture packed = context.acquireTexture(desc);

    static const std::string vertex = versioned(kPackVertexBody);
    static const std::string fragment = versioned(kPackFragmentBody);
    OglProgram* program = context.programs().program(vertex, fragment);
    OglProgram::Binder binder(*program);
    // The offset is negated to go from grid to source pixels: with offset 64, the block at grid
    // pixel 96 is read from source pixel 32.
    const GLint buck[4] = { -offset.x, -offset.y, GLint(bs), GLint(grid.columns()) };
    setIVec4(binder.uniform("ubuck0"), buck);
    const GLint srcSize[2] = { GLint(source.desc.width), GLint(source.desc.height) };
    setIVec2(binder.uniform("usrcsize"), srcSize);
    const GLfloat inv[2] = { 1.0f / float(desc.width), 1.0f / float(desc.height) };
    setVec2(binder.uniform("udstinvsize"), inv);
    OglProgram::TextureBinding layout(binder, "ulayoutsmp", layoutTexture);
    OglProgram::TextureBinding src(binder, "usrcsmp", source.id);

    OglStates states;
    // Without this state GL ignores gl_PointSize, and whole blocks would not be covered.
    states.set(OglStates::ProgramPointSize, true);
    context.bindRenderTarget(packed, states);
    context.glState()->setStates(states);
    // No attributes are read, as the shader works from gl_VertexID, but a core profile still needs
    // a vertex array bound to draw.
    glBindVertexArray(context.glState()->vertexArray());
    glDrawArrays(GL_POINTS, 0, GLsizei(grid.columns() * grid.rows() + 2));
    return packed;
}

void unpackSurfaceBlocks(EngineRenderContext& context, OglStates& states, GLuint packedTexture, GLuint layoutTexture,
    const EngineTileMap& grid, const EngineRect& region)
{
    const float bs = float(grid.blockSize());
    const float w = float(region.width());
    const float h = float(region.height());
    static const std::string vertex = versioned(kUnpackVertexBody);
    static const std::string fragment = versioned(kUnpackFragmentBody);
    OglProgram* program = context.programs().program(vertex, fragment);
    OglProgram::Binder binder(*program);
    // Maps grid pixels to clip space so that the region fills -1 to 1. For x from 64 to 128 and
    // 32-texel blocks the scale is 1 and the shift -3: column 2 lands at -1, column 4 at 1. Blocks
    // outside are clipped. The region must not be empty, as its size divides.
    const GLfloat postr[4]
        = { 2.0f * bs / w, 2.0f * bs / h, -(2.0f * float(region.x0) + w) / w, -(2.0f * float(region.y0) + h) / h };
    setVec4(binder.uniform("udstpostr"), postr);
    setInt(binder.uniform("ublksize"), GLint(grid.blockSize()));
    setInt(binder.uniform("ugridw"), GLint(grid.columns()));
    OglProgram::TextureBinding layout(binder, "ulayoutsmp", layoutTexture);
    OglProgram::TextureBinding src(binder, "usrcsmp", packedTexture);
    context.glState()->setStates(states);
    glBindVertexArray(context.glState()->vertexArray());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(grid.columns() * grid.rows() * 6));
}

std::vector<std::pair<std::string, std::string>> packProgramTexts()
{
    // Built from the same bodies and header as the two draws, so the texts match what they request
    // from the program cache.
    return { { "vert", versioned(kPackVertexBody) }, { "frag", versioned(kPackFragmentBody) },
        { "vert", versioned(kUnpackVertexBody) }, { "frag", versioned(kUnpackFragmentBody) } };
}

} // namespace Qvx::PaintEngine
