/*
 * Sorts the blocks of a tile grid by their pixels in a source texture and packs the result as two
 * bits a block, sixteen blocks to a 32-bit word: 0 for all zero, 1 for all one, 2 for one other
 * value throughout, 3 for mixed. One compute dispatch writes the words directly; where compute is
 * unavailable or switched off, two full-screen passes do it, first one flag per texel and then the
 * packing. Both ways shift the source by an offset and count pixels outside it as zero. Once the
 * words are in client memory, they can be tallied on the CPU.
 */
#include "paintengine/src/core/EngineBlockClassification.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglImageUnitBinding.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineTileMap.h"

#include <atomic>
#include <string>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

// Shared by every engine in the process and read anew at each classification, so a change takes
// effect with the next call.
std::atomic<bool> computeAllowed { true };

// Indexed by the log2 of the block size. Users mask the index to 0..7, so a shift above 7 would
// silently wrap to a small size instead of reading past the table.
const char* const kBlockSizeText[8] = { "1", "2", "4", "8", "16", "32", "64", "128" };

// One work group of 128 by 8 invocations covers 16 blocks side by side, 8 by 8 invocations each,
// and yields one word. An invocation compares a patch of blockSize / 8 pixels squared, 2 by 2 for
// 16-pixel blocks, so the block edge must be a multiple of 8. The barriers separate three steps:
// the first 16 invocations store each block's reference pixel, all invocations clear the uniform
// mark of a block that differs, then the flags are merged. Without them a patch could be compared
// with a reference not yet written.
const char* const kComputeBody = R"(#define QVX_SL_BLKWPERWG 16u
#define QVX_SL_PIXWPERWG (16u * QVX_SL_BLKSIZE)
layout(local_size_x = 128, local_size_y = 8) in;
layout(r32ui) writeonly uniform uimage2D uoutimg;
QVX_SAMPLER(usrcsmp)
#ifdef QVX_SL_OUTOFBOUNDFETCH
uniform ivec2 uoffs;
uniform ivec2 utexsize;
#endif
#if defined(QVX_SL_R)
#define QVX_CHTYPE float
#define QVX_SWIZZLE r
#elif defined(QVX_SL_RG)
#define QVX_CHTYPE vec2
#define QVX_SWIZZLE rg
#else
#define QVX_CHTYPE vec4
#define QVX_SWIZZLE rgba
#endif
shared int sisuniform[16];
shared QVX_CHTYPE svalue[16];
shared uint sresult;
QVX_CHTYPE fetchTexel(ivec2 p)
{
    return texelFetch(usrcsmp, p, 0).QVX_SWIZZLE;
}
QVX_CHTYPE fetchPixel(ivec2 p)
{
#ifdef QVX_SL_OUTOFBOUNDFETCH
    p += uoffs;
    if (p.x < 0 || p.y < 0 || p.x >= utexsize.x || p.y >= utexsize.y)
        return QVX_CHTYPE(0.0);
#endif
    return fetchTexel(p);
}
QVX_CHTYPE fetchReference(ivec2 p)
{
#ifdef QVX_SL_OUTOFBOUNDFETCH
    p = max(p + uoffs, ivec2(0));
    if (p.x >= utexsize.x || p.y >= utexsize.y)
        return QVX_CHTYPE(0.0);
#endif
    return fetchTexel(p);
}
void main()
{
    uint index = gl_LocalInvocationIndex;
    ivec2 group = ivec2(gl_WorkGroupID.xy);
    int blockSize = int(QVX_SL_BLKSIZE);
    if (index == 0u)
        sresult = 0u;
    if (index < QVX_SL_BLKWPERWG) {
        sisuniform[index] = 1;
        svalue[index] = fetchReference(ivec2((group.x * 16 + int(index)) * blockSize, group.y * blockSize));
    }
    memoryBarrierShared();
    barrier();
    uint block = gl_LocalInvocationID.x * 16u / 128u;
    int patchSize = blockSize / 8;
    ivec2 start = ivec2(gl_GlobalInvocationID.xy) * patchSize;
    QVX_CHTYPE reference = svalue[block];
    bool same = true;
    for (int y = 0; y < patchSize; ++y)
        for (int x = 0; x < patchSize; ++x)
            same = same && fetchPixel(start + ivec2(x, y)) == reference;
    if (!same)
        atomicAnd(sisuniform[block], 0);
    memoryBarrierShared();
    barrier();
    if (index < QVX_SL_BLKWPERWG) {
        QVX_CHTYPE v = svalue[index];
        uint flag = 2u;
        if (sisuniform[index] == 0)
            flag = 3u;
        else if (v == QVX_CHTYPE(0.0))
            flag = 0u;
        else if (v == QVX_CHTYPE(1.0))
            flag = 1u;
        atomicOr(sresult, flag << (2u * index));
    }
    memoryBarrierShared();
    barrier();
    if (index == 0u)
        imageStore(uoutimg, group, uvec4(sresult));
}
)";

// Writes one flag per block, with one fragment standing for one block, and stops at the first
// pixel that differs from the reference. The channel mask zeroes channels the source lacks: a
// one-channel texture fetches alpha as 1, which would otherwise keep an all-zero block from
// matching zero. For the same reason "all one" is tested against the mask, not against vec4(1.0).
const char* const kBlockPassBody = R"(uniform sampler2D usrcsmp;
uniform ivec2 uoffs;
uniform ivec2 utexsize;
uniform vec4 uchannelsmsk;
out uvec4 ocolor;
bool inside(ivec2 p)
{
    return p.x >= 0 && p.y >= 0 && p.x < utexsize.x && p.y < utexsize.y;
}
vec4 fetchPixel(ivec2 p)
{
    return inside(p) ? texelFetch(usrcsmp, p, 0) * uchannelsmsk : vec4(0.0);
}
void main()
{
    int blockSize = int(QVX_SL_BLKSIZE);
    ivec2 topLeft = ivec2(gl_FragCoord.xy) * blockSize + uoffs;
    vec4 value = fetchPixel(max(topLeft, ivec2(0)));
    bool uniformBlock = true;
    for (int y = 0; y < blockSize && uniformBlock; ++y)
        for (int x = 0; x < blockSize; ++x)
            if (fetchPixel(topLeft + ivec2(x, y)) != value) {
                uniformBlock = false;
                break;
            }
    uint flag = !uniformBlock ? 3u : (value == vec4(0.0) ? 0u : (value == uchannelsmsk ? 1u : 2u));
    ocolor = uvec4(flag);
}
)";

// Block i of a word lands in bits 2i and 2i + 1, the layout the compute shader also writes.
// Columns past the grid give 0: with 20 columns, the second word holds blocks 16 to 19 in its low
// 8 bits and zeros above.
const char* const kWordPassBody = R"(uniform usampler2D usrcsmp;
uniform int utexw;
out uvec4 ocolor;
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    uint word = 0u;
    for (int i = 0; i < 16; ++i) {
        int column = 16 * p.x + i;
        uint flag = column < utexw ? texelFetch(usrcsmp, ivec2(column, p.y), 0).r & 3u : 0u;
        word |= flag << uint(2 * i);
    }
    ocolor = uvec4(word);
}
)";

// Each combination of arguments gives a different program text. Three-channel sources take the
// vec4 variant, as only one and two channels have their own define.
std::string computeSource(bool outOfBounds, uint32_t components, uint32_t log2BlockSize)
{
    return std::string(ProgramText::kComputeHeader)
        + (outOfBounds ? "#define QVX_SL_OUTOFBOUNDFETCH \n" : ProgramText::kOff)
        + (components == 1 ? ProgramText::kFeatureR : ProgramText::kOff)
        + (components == 2 ? ProgramText::kFeatureRG : ProgramText::kOff) + "#define QVX_SL_BLKSIZE "
        + kBlockSizeText[log2BlockSize & 7] + "u\n" + ProgramText::kSamplerPrelude + kComputeBody;
}

void classifyCompute(EngineRenderContext& context, const OglTexture& target, const OglTexture& source,
    EngineVec2i offset, const EngineTileMap& grid)
{
    const uint32_t bs = grid.blockSize();
    // The variant without bounds tests is used only if the groups cover the source exactly. With
    // 20 columns, two groups touch 32 blocks, so the last 12 would fetch beyond a source that ends
    // with the grid, and such fetches are undefined without the test.
    const bool outOfBounds = offset.x != 0 || offset.y != 0 || grid.columns() % 16 != 0
        || grid.columns() * bs != source.desc.width || grid.rows() * bs != source.desc.height;
    const uint32_t count = internalFormatInfo(source.desc.internalFormat).count;
    OglProgram* program = context.programs().computeProgram(computeSource(outOfBounds, count, grid.shift()));
    OglProgram::Binder binder(*program);
    OglProgram::TextureBinding src(binder, "usrcsmp", source.id);
    if (outOfBounds) {
        // The offset is the source's position in the grid, so it is subtracted to get from grid
        // pixels to source texels. With offset 32 and 16-pixel blocks, block 2 starts at source
        // texel 0.
        const GLint offs[2] = { -offset.x, -offset.y };
        const GLint size[2] = { GLint(source.desc.width), GLint(source.desc.height) };
        setIVec2(binder.uniform("uoffs"), offs);
        setIVec2(binder.uniform("utexsize"), size);
    }
    OglImageUnitBinding image = bindImageUnit(binder, "uoutimg", target, GL_WRITE_ONLY, 0);
    // Makes image writes of earlier shaders visible to this dispatch.
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    glDispatchCompute((grid.columns() + 15) / 16, grid.rows(), 1);
    // Orders the image stores before later texture uploads, copies and glGetTexImage reads of the
    // target.
    glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
}

void classifyFragment(EngineRenderContext& context, const OglTexture& target, const OglTexture& source,
    EngineVec2i offset, const EngineTileMap& grid)
{
    // Intermediate texture with one texel per block. It is released only after the second pass has
    // sampled it.
    OglTextureDesc blockDesc;
    blockDesc.width = grid.columns();
    blockDesc.height = grid.rows();
    blockDesc.internalFormat = GL_R8UI;
    const OglTexture blocks = context.acquireTexture(blockDesc);
    const uint32_t count = internalFormatInfo(source.desc.internalFormat).count;
    {
        const char* pieces[5] = { ProgramText::kVersionHeader, "#define QVX_SL_BLKSIZE ",
            kBlockSizeText[grid.shift() & 7], "u\n", kBlockPassBody };
        OglProgram* program
            = context.programs().program(ProgramText::fullScreenVertexSource(), OglShaderSource(pieces, 5));
        OglProgram::Binder binder(*program);
        OglProgram::TextureBinding src(binder, "usrcsmp", source.id);
        const GLint offs[2] = { -offset.x, -offset.y };
        const GLint size[2] = { GLint(source.desc.width), GLint(source.desc.height) };
        const GLfloat mask[4] = { 1.0f, count >= 2 ? 1.0f : 0.0f, count >= 3 ? 1.0f : 0.0f, count >= 4 ? 1.0f : 0.0f };
        setIVec2(binder.uniform("uoffs"), offs);
        setIVec2(binder.uniform("utexsize"), size);
        setVec4(binder.uniform("uchannelsmsk"), mask);
        OglStates states;
        context.drawFullScreen(blocks, states);
    }
    {
        const char* pieces[2] = { ProgramText::kVersionHeader, kWordPassBody };
        OglProgram* program
            = context.programs().program(ProgramText::fullScreenVertexSource(), OglShaderSource(pieces, 2));
        OglProgram::Binder binder(*program);
        OglProgram::TextureBinding src(binder, "usrcsmp", blocks.id);
        setInt(binder.uniform("utexw"), GLint(grid.columns()));
        OglStates states;
        context.drawFullScreen(target, states);
    }
    context.releaseTexture(blocks);
}

} // namespace

// Chooses between the two paths for later calls; allowing compute does not force it, as the
// context must still support it.
void setClassificationComputeAllowed(bool allowed)
{
    computeAllowed = allowed;
}

bool classificationUsesCompute()
{
    // The entry points are tested beside the capability, since calling one that was not loaded
    // would jump through a null pointer.
    return computeAllowed && glCapabilities().computeShader && glDispatchCompute != nullptr
        && glDispatchComputeIndirect != nullptr;
}

// The target needs a 32-bit unsigned integer format, with one texel per 16 columns, rounded up,
// and one row per block row. An empty grid leaves it untouched.
void classifyBlocks(EngineRenderContext& context, const OglTexture& target, const OglTexture& source,
    EngineVec2i offset, const EngineTileMap& grid)
{
    if (grid.columns() == 0 || grid.rows() == 0)
        return;
    if (classificationUsesCompute())
        classifyCompute(context, target, source, offset, grid);
    else
        classifyFragment(context, target, source, offset, grid);
}

// The returned texture was acquired from the context and is not released here, so that falls to
// the caller.
OglTexture classifyBlocks(
    EngineRenderContext& context, const OglTexture& source, EngineVec2i offset, const EngineTileMap& grid)
{
    OglTextureDesc desc;
    desc.width = grid.wordsPerRow();
    desc.height = grid.rows();
    desc.internalFormat = GL_R32UI;
    const OglTexture target = context.acquireTexture(desc);
    classifyBlocks(context, target, source, offset, grid);
    return target;
}

// Counts only flags 3 and 2; blocks of all zero or all one appear in neither sum. The words must
// be packed without row padding.
ContentCounts countContentFlags(const uint32_t* words, const EngineTileMap& grid)
{
    ContentCounts c;
    const size_t n = size_t(grid.wordsPerRow()) * grid.rows();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t w = words[i];
        // Shifting brings each flag's high bit onto its low bit, and the mask keeps one bit per
        // flag so that neighbours do not mix. For 0xE4, which holds flags 0, 1, 2 and 3 from the
        // low end, this line counts one mixed block and the next one uniform block.
        c.mixed += uint32_t(__builtin_popcount(w & (w >> 1) & 0x55555555u));
        c.uniform += uint32_t(__builtin_popcount((w >> 1) & ~w & 0x55555555u));
    }
    return c;
}

std::pair<uint32_t, uint32_t> flagGridSize(const EngineTileMap& grid)
{
    return grid.gridWords();
}

// Lists 22 texts: six compute variants and one block pass for each block size of 16, 32 and 64,
// plus the packing pass. The fragment texts repeat the pieces joined in classifyFragment, so a
// change there has to be made here too.
std::vector<std::pair<std::string, std::string>> classificationProgramTexts()
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (uint32_t log2 : { 4u, 5u, 6u }) {
        for (bool outOfBounds : { false, true })
            for (uint32_t components : { 1u, 2u, 4u })
                texts.emplace_back("comp", computeSource(outOfBounds, components, log2));
        texts.emplace_back("frag",
            std::string(ProgramText::kVersionHeader) + "#define QVX_SL_BLKSIZE " + kBlockSizeText[log2] + "u\n"
                + kBlockPassBody);
    }
    texts.emplace_back("frag", std::string(ProgramText::kVersionHeader) + kWordPassBody);
    return texts;
}

} // namespace Qvx::PaintEngine
