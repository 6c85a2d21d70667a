/*
 * Turns a viewer's UV render into one bit per tile for the registered textures, and brings the
 * bits back without stalling the thread that draws. The constructor gives each texture a row in a
 * layout table, marks a texel per visible tile in a shared bits texture, packs these into bytes
 * and starts a read into the job's own buffer behind a fence. A worker then runs handle to wait
 * and copy the bytes, and apply spreads them over the viewer's bitmaps. The shaders and apply use
 * the same offsets from the layout table, so a change to one must reach the other.
 */
#include "svt/src/SVTJobVisibility.h"

#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "svt/src/SVTPool.h"
#include "svt/src/SVTSharedState.h"
#include "svt/src/SVTVirtualTexture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Qvx::SVT {
namespace {

// Vertices 0, 1 and 2 land at (-1,-1), (-1,3) and (3,-1): one triangle that covers the whole
// viewport and needs no vertex buffer.
const char* const kFullScreenVertex = R"(#version 330
void main()
{
    vec2 uv = vec2(gl_VertexID == 2 ? 2.0 : 0.0, gl_VertexID == 1 ? 2.0 : 0.0);
    gl_Position = vec4(2.0 * uv - 1.0, 0.0, 1.0);
}
)";

// The decoding shared by the image and point programs: a texel of the UV render holds tile x and y (7 bits
// each, with a left- and a top-border flag above them), the level (3 bits), a level-up flag and the slot.
#define QVX_SVT_DECODE                                                                                                 \
    "struct Tile\n"                                                                                                    \
    "{\n"                                                                                                              \
    "    uint slot;\n"                                                                                                 \
    "    int row;\n"                                                                                                   \
    "    uint x, y, level, lodMax, offset;\n"                                                                          \
    "    bool left, top, levelUp;\n"                                                                                   \
    "    uvec2 size;\n"                                                                                                \
    "};\n"                                                                                                             \
    "uint layoutValue(int row, int column) { return texelFetch(ulayoutsmp, ivec2(column, row), 0).r; }\n"              \
    "Tile decodeTile(uvec4 t)\n"                                                                                       \
    "{\n"                                                                                                              \
    "    Tile tile;\n"                                                                                                 \
    "    tile.slot = t.a * 16u + (t.b >> 4u);\n"                                                                       \
    "    if (tile.slot > utexturecount)\n"                                                                             \
    "        tile.slot = 0u;\n"                                                                                        \
    "    if (tile.slot == 0u)\n"                                                                                       \
    "        return tile;\n"                                                                                           \
    "    tile.row = int(tile.slot) - 1;\n"                                                                             \
    "    uint lx = layoutValue(tile.row, 0);\n"                                                                        \
    "    uint ly = layoutValue(tile.row, 1);\n"                                                                        \
    "    tile.lodMax = min(lx, ly) + 1u;\n"                                                                            \
    "    tile.level = min(t.b & 7u, tile.lodMax);\n"                                                                   \
    "    tile.x = t.r & 0x7Fu;\n"                                                                                      \
    "    tile.y = t.g & 0x7Fu;\n"                                                                                      \
    "    tile.left = (t.r & 0x80u) != 0u;\n"                                                                           \
    "    tile.top = (t.g & 0x80u) != 0u;\n"                                                                            \
    "    tile.levelUp = (t.b & 8u) != 0u;\n"                                                                           \
    "    tile.offset = layoutValue(tile.row, 2 + int(tile.level));\n"                                                  \
    "    tile.size = uvec2(1u << (lx - min(lx, tile.level)), 1u << (ly - min(ly, tile.level)));\n"                     \
    "    return tile;\n"                                                                                               \
    "}\n"                                                                                                              \
    "bool canGoUp(Tile tile) { return tile.levelUp && tile.level < tile.lodMax; }\n"                                   \
    "Tile goUp(Tile tile)\n"                                                                                           \
    "{\n"                                                                                                              \
    "    tile.left = tile.left && (tile.x & 1u) == 0u;\n"                                                              \
    "    tile.top = tile.top && (tile.y & 1u) == 0u;\n"                                                                \
    "    tile.x >>= 1u;\n"                                                                                             \
    "    tile.y >>= 1u;\n"                                                                                             \
    "    tile.level += 1u;\n"                                                                                          \
    "    tile.offset = layoutValue(tile.row, 2 + int(tile.level));\n"                                                  \
    "    tile.size = max(tile.size / 2u, uvec2(1u));\n"                                                                \
    "    return tile;\n"                                                                                               \
    "}\n"                                                                                                              \
    "uint repeatBit(Tile tile, uint x, uint y)\n"                                                                      \
    "{\n"                                                                                                              \
    "    x &= tile.size.x - 1u;\n"                                                                                     \
    "    y &= tile.size.y - 1u;\n"                                                                                     \
    "    return tile.offset + x + y * tile.size.x;\n"                                                                  \
    "}\n"

// Marks straight from the fragment stage. A bit index splits into a texel of the 8192-wide bits
// texture: bit 8200 goes to x = 8, y = 1. Border neighbours wrap around through the size mask in
// repeatBit, so the tile left of x = 0 is the last one of its row. Going up a level keeps the left
// flag just for even x: tile 4 has parent 2 and its neighbour 3 has parent 1, while tiles 5 and 4
// share parent 2, which is marked already.
const char* const kImageFragment = "#version 330\n"
                                   "#extension GL_ARB_shader_image_load_store : require\n"
                                   "uniform usampler2D uuvrendersmp;\n"
                                   "uniform usampler2D ulayoutsmp;\n"
                                   "uniform uint utexturecount;\n"
                                   "layout(r8ui) coherent uniform uimage2D uoutimg;\n" QVX_SVT_DECODE
                                   R"(void markBit(uint bit)
{
    ivec2 p = ivec2(int(bit & 0x1FFFu), int(bit >> 13u));
    // Loading first spares the stores of tiles many pixels share.
    if (imageLoad(uoutimg, p).r == 0u)
        imageStore(uoutimg, p, uvec4(1u));
}
void markWithBorders(Tile tile)
{
    markBit(repeatBit(tile, tile.x, tile.y));
    if (tile.left)
        markBit(repeatBit(tile, tile.x - 1u, tile.y));
    if (tile.top)
        markBit(repeatBit(tile, tile.x, tile.y - 1u));
    if (tile.left && tile.top)
        markBit(repeatBit(tile, tile.x - 1u, tile.y - 1u));
}
void main()
{
    Tile tile = decodeTile(texelFetch(uuvrendersmp, ivec2(gl_FragCoord.xy), 0));
    if (tile.slot == 0u)
        return;
    markWithBorders(tile);
    if (canGoUp(tile))
        markWithBorders(goUp(tile));
}
)";

// Does the same marking with points. In the case number t, bit 0 asks for the left neighbour, bit
// 1 for the top one and bit 2 for the level above: t = 6 is the top neighbour one level up. A case
// is dropped unless the tile carries each border flag it asks for. The half added to column and
// row puts the point on a texel centre, so rounding cannot move it to the next texel.
const char* const kPointVertex = "#version 330\n"
                                 "uniform usampler2D uuvrendersmp;\n"
                                 "uniform usampler2D ulayoutsmp;\n"
                                 "uniform uint utexturecount;\n"
                                 "uniform float uinvheight;\n"
                                 "uniform int urenderwidth;\n" QVX_SVT_DECODE
                                 R"(void main()
{
    // Eight cases per pixel: its tile and three border neighbours, then the same one level up. Points of
    // cases that do not apply fall outside the viewport.
    gl_Position = vec4(-3.0, -3.0, 0.0, 1.0);
    int p = gl_VertexID / 8;
    uint t = uint(gl_VertexID % 8);
    Tile tile = decodeTile(texelFetch(uuvrendersmp, ivec2(p % urenderwidth, p / urenderwidth), 0));
    if (tile.slot == 0u)
        return;
    if (t >= 4u) {
        if (!canGoUp(tile))
            return;
        tile = goUp(tile);
        t &= 3u;
    }
    uint bits = (tile.left ? 1u : 0u) + (tile.top ? 2u : 0u);
    if ((bits & t) != t)
        return;
    uint b = repeatBit(tile, tile.x - (t & 1u), tile.y - ((t >> 1u) & 1u));
    gl_Position = vec4((float(b & 0x1FFFu) + 0.5) * 2.0 / 8192.0 - 1.0,
        (float(b >> 13u) + 0.5) * 2.0 * uinvheight - 1.0, 0.0, 1.0);
}
)";

// Points that hit the same texel all write 1, so neither their order nor their number matters.
const char* const kPointFragment = R"(#version 330
out uvec4 ocolor0;
void main()
{
    ocolor0 = uvec4(1u);
}
)";

// Output texel x gathers source texels 8x to 8x + 7, the first into the lowest bit: source column
// 13 becomes bit 5 of byte 1. This is the bit order that apply copies without change.
const char* const kPackFragment = R"(#version 330
uniform usampler2D usrcsmp;
out uvec4 ocolor0;
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    uint byte = 0u;
    for (int i = 0; i < 8; ++i)
        byte |= (texelFetch(usrcsmp, ivec2(8 * p.x + i, p.y), 0).r & 1u) << uint(i);
    ocolor0 = uvec4(byte);
}
)";

const OglUtils::OglFragmentOutput kOutputs[] = { { "ocolor0", 0, 0 } };
// Integer textures are incomplete under linear filtering.
const OglUtils::OglSamplerParam kNearest[]
    = { { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} }, { GL_TEXTURE_MAG_FILTER, GL_NEAREST, {} } };

// Gives 16 for 1 to 16 and 32 for 17; the mask works because 16 is a power of two.
uint32_t roundUp16(uint32_t v)
{
    return (v + 15u) & ~15u;
}

// (Re)makes a single-level immutable texture when it is missing or has fewer rows than `rows`.
bool ensureTexture(SVTGlTextureRecord& record, uint32_t width, uint32_t rows, GLenum format)
{
    // Only the height is compared, so a record has to be requested with the same width and format
    // each time.
    if (record.name != 0 && record.height >= rows)
        return false;
    // Immutable storage cannot be resized, so growing means a new texture, and the old contents
    // are lost. Callers fill or clear it again before use.
    if (record.name != 0)
        glDeleteTextures(1, &record.name);
    record.name = OglUtils::createTexture(GL_TEXTURE_2D);
    record.width = width;
    // Rows grow in steps of 16, so a few more textures in the registry seldom force a new
    // allocation: 17 rows allocate 32.
    record.height = roundUp16(std::max(rows, 1u));
    OglUtils::setTextureData(record.name, { width, record.height, OglUtils::OglTextureDesc::Immutable, format });
    return true;
}

// Describes the record's texture for calls that want an OglTexture; no GL object is made. The
// format must be the one given to ensureTexture.
OglUtils::OglTexture asTexture(const SVTGlTextureRecord& record, GLenum format)
{
    return { record.name, { record.width, record.height, OglUtils::OglTextureDesc::Immutable, format } };
}

// The caller binds the program, its textures and the target first; this sets just the viewport,
// flags and colour mask on top of the cached states.
void drawInto(OglUtils::OglContextData& context, int32_t width, int32_t height, GLenum mode, GLsizei count)
{
    OglUtils::OglStates states = context.cachedStates();
    states.viewport = { { 0, 0, width, height } };
    states.flags = 0;
    states.colorMask = 15;
    context.setStates(states);
    // The shaders derive positions from gl_VertexID alone, yet a core profile still refuses to
    // draw without a bound vertex array.
    glBindVertexArray(context.vertexArray());
    glDrawArrays(mode, 0, count);
}

} // namespace

const SVTVisibilityPrograms& visibilityPrograms()
{
    // The initialisers follow the field order of SVTVisibilityPrograms; as all fields have the
    // same type, a swap would compile unnoticed.
    static const SVTVisibilityPrograms programs { kFullScreenVertex, kImageFragment, kPointVertex, kPointFragment,
        kPackFragment };
    return programs;
}

// `count` is both input and output: it enters as the first free bit and leaves as the next
// texture's start, so calling this row after row lays the textures end to end. For logs (2, 1) and
// count 0 the levels hold 8, 2 and 1 bits at offsets 0, 8 and 10, and count becomes 64. Entries
// past the last level stay 0.
std::array<uint32_t, 14> SVTJobVisibility::levelOffsets(uint32_t lx, uint32_t ly, uint64_t& count)
{
    std::array<uint32_t, 14> offsets {};
    // The shorter side reaches one tile after min(lx, ly) halvings, which makes min + 1 levels;
    // one more follows for the level above them, which the shaders reach as lodMax.
    const uint32_t levels = std::min(lx, ly) + 2;
    for (uint32_t i = 0; i < levels && i < offsets.size(); ++i) {
        offsets[i] = uint32_t(count);
        count += uint64_t(1) << (lx + ly);
        // Raising to 1 before subtracting holds an exhausted side at log 0, where a plain
        // decrement would wrap the unsigned value.
        lx = std::max(lx, 1u) - 1;
        ly = std::max(ly, 1u) - 1;
    }
    // Starting each texture on a 64-bit boundary lets apply copy whole words with no bit shifting.
    count = (count + 63) & ~uint64_t(63);
    return offsets;
}

// Leaves a fence and, when there was something to mark, a filled or filling buffer; nothing here
// waits for the GPU. The bits, packed and layout textures belong to the shared state and are
// reused by later jobs, whereas the buffer and fence belong to this job.
SVTJobVisibility::SVTJobVisibility(SVTSharedState& shared_, OglUtils::OglContextData& context,
    const SVTTextureRegistry& registry, int32_t viewerSlot_, const SVTVisibilityTarget& target)
    : viewerSlot(viewerSlot_)
    , shared(&shared_)
{
    id = shared->nextJobId();
    glGenBuffers(1, &resultBuffer);

    const uint32_t n = uint32_t(registry.size());
    // Columns 0 and 1 of a row hold the tile logs and columns 2 to 15 the level offsets, which is
    // where layoutValue looks for them in the shaders.
    layoutRows.assign(n, std::array<uint32_t, 16> {});
    for (const auto& [key, texture] : registry) {
        // Slots are index + 1 because 0 in the UV render means no tile. The texture pointer stays
        // null until apply looks the key up again, since the texture may be gone by then.
        const Entry entry { texture->index + 1, key, int32_t(texture->log2TilesX), int32_t(texture->log2TilesY),
            nullptr };
        entries.push_back(entry);
        // A slot beyond the registry's size gets no row, and apply skips its entry by the same
        // test.
        if (entry.slot >= 1 && uint32_t(entry.slot) <= n) {
            layoutRows[std::size_t(entry.slot - 1)][0] = texture->log2TilesX;
            layoutRows[std::size_t(entry.slot - 1)][1] = texture->log2TilesY;
        }
    }
    // `bits` runs on across all rows, so each texture starts where the one in the slot before it
    // ended.
    uint64_t bits = 0;
    for (auto& row : layoutRows) {
        const std::array<uint32_t, 14> offsets = levelOffsets(row[0], row[1], bits);
        std::copy(offsets.begin(), offsets.end(), row.begin() + 2);
    }
    // Rounds up to whole rows of 8192 bits: 64 bits take one row, 8256 take two.
    const uint32_t rows = uint32_t((bits + kBitsWidth - 1) / kBitsWidth);

    if (n > 0) {
        // The texture may be taller than n and hold old rows below. The shaders never read those,
        // because decodeTile turns a slot above utexturecount into 0.
        ensureTexture(shared->visibilityLayout, kLayoutWidth, n, GL_R32UI);
        glBindTexture(GL_TEXTURE_2D, shared->visibilityLayout.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(kLayoutWidth), GLsizei(n), GL_RED_INTEGER, GL_UNSIGNED_INT,
            layoutRows.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (rows > 0 && (shared->visibilityBits.name == 0 || shared->visibilityBits.height < rows)) {
        // Zeroing both heights makes ensureTexture replace both textures together. They must stay
        // equally tall, as the pack pass writes row y from row y of the bits.
        SVTGlTextureRecord& b = shared->visibilityBits;
        SVTGlTextureRecord& p = shared->visibilityPacked;
        if (b.name != 0)
            b.height = 0;
        if (p.name != 0)
            p.height = 0;
        ensureTexture(b, kBitsWidth, rows, GL_R8UI);
        ensureTexture(p, kPackedWidth, rows, GL_R8UI);
    }
    if (rows == 0 || target.texture == 0) {
        // Nothing to mark: an empty result still goes through the worker, so the viewer hears of it.
        resultByteCount = 0;
    } else {
        const OglUtils::GlCapabilities& caps = OglUtils::glCapabilities();
        const OglUtils::OglTexture bitsTexture = asTexture(shared->visibilityBits, GL_R8UI);
        const int32_t renderWidth = int32_t(target.desc.width), renderHeight = int32_t(target.desc.height);
        if (caps.shaderImageLoadStore && caps.clearTexture) {
            // The bits texture still holds the marks of the previous job, and the shader only ever
            // writes ones, so it has to be cleared first.
            const GLuint zero = 0;
            glClearTexImage(bitsTexture.id, 0, GL_RED_INTEGER, GL_UNSIGNED_BYTE, &zero);
            glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
            OglUtils::OglProgram::Binder program(
                *context.programCache.program(kFullScreenVertex, kImageFragment, nullptr, kOutputs, kOutputs + 1));
            // The image program has no colour output; it just needs a raster area as large as the
            // UV render, so that gl_FragCoord names its texels one to one.
            context.framebufferBinder.setDefaultSize(renderWidth, renderHeight);
            OglUtils::OglProgram::TextureBinding uv(program, "uuvrendersmp", target.texture, kNearest, kNearest + 2);
            OglUtils::OglProgram::TextureBinding layout(
                program, "ulayoutsmp", shared->visibilityLayout.name, kNearest, kNearest + 2);
            OglUtils::setUInt(program.uniform("utexturecount"), n);
            const OglUtils::OglProgram::UniformInfo* image = program.findImage("uoutimg");
            // Unit 0 serves when the program reports no such image or gives it no unit.
            const GLuint unit = image && image->unit >= 0 ? GLuint(image->unit) : 0;
            glBindImageTexture(unit, bitsTexture.id, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R8UI);
            drawInto(context, renderWidth, renderHeight, GL_TRIANGLES, 3);
            glBindImageTexture(unit, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R8UI);
            // The pack pass fetches what the shader stored through the image; without this barrier
            // it could read texels from before the stores.
            glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT);
        } else {
            OglUtils::OglProgram::Binder program(
                *context.programCache.program(kPointVertex, kPointFragment, nullptr, kOutputs, kOutputs + 1));
            context.framebufferBinder.attachTextures(bitsTexture, 0, OglUtils::OglTexture {});
            const GLuint zero[4] = { 0, 0, 0, 0 };
            // The colour mask also applies to clears, so the states are set before
            // glClearBufferuiv and not only in drawInto.
            OglUtils::OglStates states = context.cachedStates();
            states.flags = 0;
            states.colorMask = 15;
            context.setStates(states);
            glClearBufferuiv(GL_COLOR, 0, zero);
            OglUtils::OglProgram::TextureBinding uv(program, "uuvrendersmp", target.texture, kNearest, kNearest + 2);
            OglUtils::OglProgram::TextureBinding layout(
                program, "ulayoutsmp", shared->visibilityLayout.name, kNearest, kNearest + 2);
            OglUtils::setUInt(program.uniform("utexturecount"), n);
            // Uses the texture's full height, not `rows`, because the viewport below spans that
            // height; the two have to match for a point to hit its row. With height 16, row 1 maps
            // to 1.5 * 2 / 16 - 1 = -0.8125, which the viewport turns back into 1.5.
            OglUtils::setFloat(program.uniform("uinvheight"), 1.0f / float(bitsTexture.desc.height));
            OglUtils::setInt(program.uniform("urenderwidth"), renderWidth);
            glPointSize(1.0f);
            // Eight vertices per pixel: a 1920 by 1080 render draws 16588800 points. The product
            // is formed in 64 bits before it is narrowed.
            drawInto(context, int32_t(kBitsWidth), int32_t(bitsTexture.desc.height), GL_POINTS,
                GLsizei(int64_t(renderWidth) * renderHeight * 8));
        }

        OglUtils::OglProgram::Binder pack(
            *context.programCache.program(kFullScreenVertex, kPackFragment, nullptr, kOutputs, kOutputs + 1));
        // Attaching the packed texture also takes the bits texture off the framebuffer after the
        // point path, so the draw does not sample the texture it renders to.
        context.framebufferBinder.attachTextures(
            asTexture(shared->visibilityPacked, GL_R8UI), 0, OglUtils::OglTexture {});
        OglUtils::OglProgram::TextureBinding source(pack, "usrcsmp", bitsTexture.id, kNearest, kNearest + 2);
        drawInto(context, int32_t(kPackedWidth), int32_t(rows), GL_TRIANGLES, 3);
        resultByteCount = uint64_t(rows) * kPackedWidth;
        // With a pack buffer bound, the null pointer in glReadPixels is an offset into that
        // buffer, and the call can return before the pixels arrive.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, resultBuffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(resultByteCount), nullptr, GL_STATIC_READ);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(kPackedWidth), GLsizei(rows), GL_RED_INTEGER, GL_UNSIGNED_BYTE, nullptr);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        // Detached only now, since the read above takes its pixels from this attachment.
        context.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
    }
    // Placed after the read, so a signalled fence means the buffer is filled. An empty job gets
    // one too and takes the same way through handle.
    fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The worker's context waits on the fence: it must have reached the GPU.
    glFlush();
}

// Needs a current context that shares the buffer and the fence.
SVTJobVisibility::~SVTJobVisibility()
{
    if (fence)
        glDeleteSync(fence);
    if (resultBuffer != 0)
        glDeleteBuffers(1, &resultBuffer);
}

void SVTJobVisibility::handle(OglUtils::OglContextData&, SVTJob& base)
{
    auto& job = static_cast<SVTJobVisibility&>(base);
    glFlush();
    if (job.fence) {
        // A client wait: the copy below must not read the buffer before the producer's commands ran.
        for (;;) {
            // Waits in rounds of one second and goes on only after a timeout; a signalled fence
            // and a failed wait both end the loop.
            const GLenum r = glClientWaitSync(job.fence, 0, GLuint64(1000000000));
            if (r != GL_TIMEOUT_EXPIRED)
                break;
        }
    }
    if (job.resultByteCount != 0) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, job.resultBuffer);
        const void* mapped
            = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(job.resultByteCount), GL_MAP_READ_BIT);
        if (mapped) {
            // After this copy apply works on plain memory and needs no GL context.
            job.resultBytes.assign(
                static_cast<const uint8_t*>(mapped), static_cast<const uint8_t*>(mapped) + job.resultByteCount);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        } else {
            // Without the bits the viewers keep what they had rather than lose every tile.
            job.resultValid = false;
            // exchange returns the old value, so a single thread logs the first failure and later
            // ones stay quiet.
            static std::atomic<bool> logged { false };
            if (!logged.exchange(true))
                logError(LogChannels::svtPoolFactory(),
                    QStringLiteral("The visibility pass's result could not be read back (GL error 0x%1)")
                        .arg(glGetError(), 0, 16));
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    // Stored last, because whoever sees Finished goes on to use resultBytes and resultValid.
    job.state.store(SVTJob::Finished);
}

// Returns true only when a valid result was used; a failed readback gives false like a second call
// does.
bool SVTJobVisibility::apply(const SVTTextureRegistry& registry)
{
    if (applied)
        return false;
    // Set before the validity check, so a failed result is used up as well.
    applied = true;
    if (!resultValid)
        return false;
    // The keys are looked up anew because the registry owns the textures and may have dropped some
    // since the constructor ran.
    for (Entry& entry : entries) {
        const auto it = registry.find(entry.textureKey);
        entry.texture = it == registry.end() ? nullptr : it->second.get();
    }
    for (const Entry& entry : entries) {
        SVTVirtualTexture* t = entry.texture;
        // A texture whose tile logs changed in the meantime keeps its old bitmap: the bits were
        // laid out for the former size.
        if (!t || int32_t(t->log2TilesX) != entry.log2TilesX || int32_t(t->log2TilesY) != entry.log2TilesY
            || entry.slot < 1 || std::size_t(entry.slot) > layoutRows.size())
            continue;
        SVTTileBitmap& bitmap = t->viewerBitmap(uint32_t(viewerSlot));
        // Column 2 is the offset of level 0, a multiple of 64, so the division is exact: bit 128
        // is byte 16.
        const uint64_t firstByte = layoutRows[std::size_t(entry.slot - 1)][2] / 8;
        const std::size_t words = bitmap.words().size();
        // Starts as zeros, so an empty result clears the viewer's bitmap, and words beyond the end
        // of the result read as not visible.
        std::vector<uint64_t> copy(words, 0);
        if (firstByte < resultBytes.size())
            std::memcpy(copy.data(), resultBytes.data() + firstByte,
                std::min<std::size_t>(words * 8, resultBytes.size() - std::size_t(firstByte)));
        bitmap.assignWords(copy.data());
    }
    return true;
}

} // namespace Qvx::SVT
