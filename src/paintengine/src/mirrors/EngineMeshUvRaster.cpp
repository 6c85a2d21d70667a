/*
 * Rasterizes a mesh into its UV square to produce attribute, coverage and density textures, and
 * reduces world positions to bounds per block of texels. The map functions take a cleared target,
 * attach it and draw through drawMeshElements, or through a program of their own for density. For
 * the bounds, two blended passes gather the minimum and maximum position per texel. A compute or
 * fragment pass then folds them into blocks of 16 texels, which are read back and halved on the
 * CPU to 32 and 64. EngineMeshBlockBounds keeps these levels until the raster's resolution
 * changes.
 */
#include "paintengine/src/mirrors/EngineMeshUvRaster.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineProgramLines.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineTileConversion.h"

#include <algorithm>
#include <array>
#include <limits>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
bool computeDisabledForTests = false;

// Indexed by the attribute kind. Kind 0 has no input, since it draws a constant colour.
const char* const kAttributeNames[5] = { nullptr, "apos", "anrm", "atng", "abit" };

using ProgramText::joinLines;

// Maps UV 0..1 to the full viewport: w is 0.5, so after the division x becomes 2u - 1, and u =
// 0.75 lands at 0.5. Whatever lies outside the unit square is clipped unless the fold stage moves
// it in.
const std::string& rasterVertexBody()
{
    static const std::string s
        = joinLines({ "QVX_IN(vec2,auv) ", "#ifdef QVX_SL_ELEMENT2COLOR ", "QVX_IN(vec3,QVX_SL_ELEMENT2COLOR) ",
            "#endif ", "#if defined(QVX_SL_UV2COLOR) || defined(QVX_SL_ELEMENT2COLOR) ", "QVX_OUT(vec4,vcolor) ",
            "#endif ", "void main() ", "{ ", "gl_Position = vec4(auv-vec2(0.5),0.0,0.5); ", "#ifdef QVX_SL_UV2COLOR ",
            "vcolor = vec4(auv,0.0,1.0); ", "#elif defined(QVX_SL_ELEMENT2COLOR) ",
            "vcolor = vec4(QVX_SL_ELEMENT2COLOR,1.0); ", "#endif ", "} " });
    return s;
}

const std::string& foldGeometrySource()
{
    static const std::string s = std::string("#version 330\n")
        + joinLines({ "layout(triangles) in; ", "layout(triangle_strip, max_vertices = 3) out; ", "in vec4 vcolor[]; ",
            "out vec4 gcolor; ", "void main() ", "{ ",
            "vec2 mid = (gl_in[0].gl_Position.xy+gl_in[1].gl_Position.xy+gl_in[2].gl_Position.xy)/3.0; ",
            "vec2 offset = floor(mid+vec2(0.5)); ", "for (int i = 0; i < 3; ++i) { ", "vec4 p = gl_in[i].gl_Position; ",
            "p.xy -= offset; ", "gl_Position = p; ", "gcolor = vcolor[i]; ", "EmitVertex(); ", "} ", "EndPrimitive(); ",
            "} " });
    return s;
}

// With an input name the fragment passes that interpolated colour through, and the name must match
// the output of the stage before it. With null it writes the ucolor uniform.
std::string rasterFragmentSource(const char* input)
{
    std::string s = std::string(ProgramText::kVersionHeader) + ProgramText::kFragmentPrelude;
    if (input)
        s += std::string("QVX_IN(vec4,") + input + ") \nvoid main() \n{ \nQVX_FRAGCOLOR = " + input + "; \n} \n";
    else
        s += "uniform vec4 ucolor; \nvoid main() \n{ \nQVX_FRAGCOLOR = ucolor; \n} \n";
    return s;
}

std::string rasterVertexSource(int kind)
{
    // The define must come after the version header, which GLSL requires first, and before the
    // body that tests it. The macro expands to the attribute's name, so the body declares and
    // reads the input through the same macro. The kind indexes the name table and must be below 5.
    std::string defines = kind > 0 ? std::string("#define QVX_SL_ELEMENT2COLOR ") + kAttributeNames[kind] + " \n"
                                   : std::string(ProgramText::kOff);
    return std::string(ProgramText::kVersionHeader) + defines + ProgramText::kVertexPrelude + rasterVertexBody();
}

const std::string& densityVertexSource()
{
    static const std::string s = std::string(ProgramText::kVersionHeader) + ProgramText::kVertexPrelude
        + joinLines(
            { "QVX_IN(vec2,auv) ", "QVX_IN(vec3,apos) ", "QVX_OUT(vec2,vuv0) ", "QVX_OUT(vec3,vpos) ", "void main() ",
                "{ ", "gl_Position = vec4(auv-vec2(0.5),0.0,0.5); ", "vuv0 = auv; ", "vpos = apos; ", "} " });
    return s;
}

// Computes UV length over world length for the three edges and gives each corner the mean of the
// two edges that meet there. Ratios of 0.2, 0.4 and 0.6 for edges 01, 12 and 20 give corners of
// 0.4, 0.3 and 0.5. An edge without world length counts as 1, which avoids a division by zero.
const std::string& densityGeometrySource()
{
    static const std::string s = std::string("#version 330\n")
        + joinLines({ "layout(triangles) in; ", "layout(triangle_strip, max_vertices = 3) out; ", "in vec2 vuv0[]; ",
            "in vec3 vpos[]; ", "out vec4 vcolor; ",
            "float ratio(int a, int b) { float l = length(vpos[a]-vpos[b]); "
            "return l > 0.0 ? length(vuv0[a]-vuv0[b])/l : 1.0; } ",
            "void main() ", "{ ", "float t01 = ratio(0,1); ", "float t12 = ratio(1,2); ", "float t20 = ratio(2,0); ",
            "float ts[3] = float[3](0.5*(t01+t20), 0.5*(t01+t12), 0.5*(t20+t12)); ", "for (int i = 0; i < 3; ++i) { ",
            "gl_Position = gl_in[i].gl_Position; ", "vcolor = vec4(ts[i]); ", "EmitVertex(); ", "} ",
            "EndPrimitive(); ", "} " });
    return s;
}

// One work group covers one block of 16 by 16 texels. Its 256 values are folded in halves, 128
// down to 1, so after eight rounds entry 0 holds the result. The barrier after each round keeps
// the next one from reading entries still being written. Invocation 0 then stores the minimum at
// an even x and the maximum at the odd x beside it.
const std::string& boundsComputeSource()
{
    static const std::string s = std::string(ProgramText::kComputeHeader) + ProgramText::kSamplerPrelude
        + joinLines({ "layout(local_size_x = 16, local_size_y = 16) in; ",
            "layout(rgba32f) writeonly uniform image2D uoutimg; ", "QVX_SAMPLER(uposwminsmp) ",
            "QVX_SAMPLER(uposwmaxsmp) ", "shared vec4 smin[256]; ", "shared vec4 smax[256]; ", "void main() ", "{ ",
            "uint i = gl_LocalInvocationIndex; ", "ivec2 p = ivec2(gl_GlobalInvocationID.xy); ",
            "smin[i] = texelFetch(uposwminsmp, p, 0); ", "smax[i] = texelFetch(uposwmaxsmp, p, 0); ", "barrier(); ",
            "for (uint d = 128u; d > 0u; d >>= 1u) { ",
            "if (i < d) { smin[i] = min(smin[i], smin[i+d]); smax[i] = max(smax[i], smax[i+d]); } ", "barrier(); ",
            "} ", "if (i == 0u) { ", "ivec2 g = ivec2(gl_WorkGroupID.xy); ",
            "imageStore(uoutimg, ivec2(2*g.x, g.y), smin[0]); ", "imageStore(uoutimg, ivec2(2*g.x+1, g.y), smax[0]); ",
            "} ", "} " });
    return s;
}

// Produces the same layout as the compute variant, one output pixel at a time. Even columns fold
// the minimum map; odd columns fold the negated maximum map with the same min and negate the
// result, so one loop serves both. The two variants must keep the same layout, because the
// readback does not know which one ran.
const std::string& boundsFragmentSource()
{
    static const std::string s = std::string(ProgramText::kVersionHeader) + ProgramText::kFragmentPrelude
        + joinLines({ "QVX_SAMPLER(uposwminsmp) ", "QVX_SAMPLER(uposwmaxsmp) ", "void main() ", "{ ",
            "ivec2 o = ivec2(gl_FragCoord.xy); ", "bool isMax = (o.x & 1) == 1; ",
            "ivec2 base = ivec2((o.x >> 1) * 16, o.y * 16); ", "vec4 m = vec4(3.4028235e38); ",
            "for (int y = 0; y < 16; ++y) for (int x = 0; x < 16; ++x) { ", "ivec2 t = base + ivec2(x, y); ",
            "m = min(m, isMax ? -texelFetch(uposwmaxsmp, t, 0) : texelFetch(uposwminsmp, t, 0)); ", "} ",
            "QVX_FRAGCOLOR = isMax ? -m : m; ", "} " });
    return s;
}

OglProgram* program(
    EngineRenderContext& context, const std::string& vertex, const std::string* geometry, const std::string& fragment)
{
    // Stages without a source keep their default value; only the geometry stage is optional here.
    std::array<OglShaderSource, 5> stages;
    stages[0] = vertex;
    if (geometry)
        stages[3] = *geometry;
    stages[4] = fragment;
    return context.programs().program(stages);
}

// Binds the named float attribute of `buffer` to the bound program's input, when it has one.
void bindAttribute(
    GLuint programId, const char* name, GLuint buffer, GLint components, uint32_t stride = 0, uint32_t offset = 0)
{
    // The location is -1 when the program does not use the input, which is normal because most
    // programs read only some of the attributes. A skipped attribute stays disabled in the vertex
    // array.
    const GLint location = glGetAttribLocation(programId, name);
    if (location < 0 || buffer == 0)
        return;
    // glVertexAttribPointer records whichever buffer is bound at that moment, so the binding has
    // to come first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(GLuint(location));
    glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, GLsizei(stride),
        reinterpret_cast<const void*>(uintptr_t(offset)));
}

// Draws the mesh's triangles with `program` bound, through a vertex array of its own.
void drawTriangles(const EngineMeshElements& mesh, const OglProgram& program)
{
    if (mesh.triangleCount == 0 || mesh.indexBuffer == 0 || mesh.uvBuffer == 0)
        return;
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    bindAttribute(program.id(), "auv", mesh.uvBuffer, 2, mesh.stride, mesh.uvOffset);
    // Offers all the attributes; the program's own inputs decide which are bound.
    for (int kind = 1; kind < 5; ++kind)
        bindAttribute(program.id(), kAttributeNames[kind], mesh.attributes[kind], 3, mesh.stride, mesh.offsets[kind]);
    // The index buffer binding is part of the vertex array's state, so it is made while that array
    // is bound. Unbinding the array afterwards keeps later element bindings out of it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.triangleCount * 3), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteVertexArrays(1, &vao);
}

OglTextureDesc rasterDesc(const EngineMeshUvRaster& raster, GLenum format)
{
    OglTextureDesc desc;
    desc.width = uint32_t(raster.width);
    desc.height = uint32_t(raster.height);
    desc.internalFormat = format;
    return desc;
}

// A pool texture of the raster's size filled with `value`, attached as the target with `states` set up.
OglTexture clearedTarget(EngineMeshUvRaster& raster, GLenum format, const std::array<float, 4>& value)
{
    EngineRenderContext& context = *raster.renderContext;
    return context.fillTexture(rasterDesc(raster, format), value);
}

// Applies the states here, so a caller that wants blending must set it in them before the call.
void attachForDrawing(EngineMeshUvRaster& raster, const OglTexture& target, OglStates& states)
{
    EngineRenderContext& context = *raster.renderContext;
    context.bindRenderTarget(target, states);
    context.glState()->setStates(states);
}

} // namespace

// The size comes from the logarithms, so it is a power of two: 10 gives 1024. A null context is
// accepted here and leaves the owner null, but the drawing functions need one.
EngineMeshUvRaster::EngineMeshUvRaster(EngineRenderContext* context, EngineSurfacePool* surfacePool,
    const EngineMeshElements* elements, int32_t log2W, int32_t log2H)
    : owner(context ? context->owner() : nullptr)
    , pool(surfacePool)
    , renderContext(context)
    , meshElements(elements)
    , log2Width(log2W)
    , log2Height(log2H)
    , width(int32_t(1) << log2W)
    , height(int32_t(1) << log2H)
{
}

// The flag is shared by all rasters and read only when the 16-texel level is computed. Levels
// already cached stay as they are.
void setMeshBoundsComputeDisabledForTests(bool disabled)
{
    computeDisabledForTests = disabled;
}

// Draws into the target that is already attached, under the states in force. Missing elements or a
// kind outside 0 to 4 draw nothing. Folding applies only to kinds above 0, because the
// constant-colour program has no vcolor output for the geometry stage to read.
void drawMeshElements(EngineMeshUvRaster& raster, int kind, bool fold)
{
    if (!raster.meshElements || kind < 0 || kind > 4)
        return;
    EngineRenderContext& context = *raster.renderContext;
    const std::string vertex = rasterVertexSource(kind);
    // The fold stage outputs gcolor and the plain vertex stage vcolor, so the fragment input
    // follows the choice of geometry stage.
    const std::string fragment = rasterFragmentSource(kind > 0 ? (fold ? "gcolor" : "vcolor") : nullptr);
    OglProgram* p = program(context, vertex, fold && kind > 0 ? &foldGeometrySource() : nullptr, fragment);
    OglProgram::Binder binder(*p);
    if (kind == 0) {
        const float one[4] = { 1.f, 1.f, 1.f, 1.f };
        setVec4(binder.uniform("ucolor"), one);
    }
    drawTriangles(*raster.meshElements, *p);
}

OglTexture attributeMap(EngineMeshUvRaster& raster, int kind, GLenum internalFormat)
{
    // Zero marks texels no triangle reached. The vertex stage writes alpha 1 for attributes, so in
    // formats with alpha that channel tells covered texels from a genuine zero value.
    const OglTexture target = clearedTarget(raster, internalFormat, { 0.f, 0.f, 0.f, 0.f });
    OglStates states;
    attachForDrawing(raster, target, states);
    drawMeshElements(raster, kind, false);
    return target;
}

OglTexture positionMap(EngineMeshUvRaster& raster)
{
    // Positions get full 32-bit floats, while the direction maps below make do with 16-bit ones.
    return attributeMap(raster, EngineMeshElements::Position, GL_RGBA32F);
}

OglTexture normalMap(EngineMeshUvRaster& raster)
{
    return attributeMap(raster, EngineMeshElements::Normal, GL_RGBA16F);
}

OglTexture tangentMap(EngineMeshUvRaster& raster)
{
    return attributeMap(raster, EngineMeshElements::Tangent, GL_RGBA16F);
}

OglTexture bitangentMap(EngineMeshUvRaster& raster)
{
    return attributeMap(raster, EngineMeshElements::Bitangent, GL_RGBA16F);
}

OglTexture coverageMask(EngineMeshUvRaster& raster)
{
    // Draws the constant 1 over the cleared 0, without reading any attribute beyond the UVs.
    return attributeMap(raster, EngineMeshElements::None, GL_R8);
}

OglTexture texelDensityMap(EngineMeshUvRaster& raster)
{
    // The neutral density 1 fills the gaps, and without mesh elements it is the whole result.
    const OglTexture target = clearedTarget(raster, GL_R32F, { 1.f, 1.f, 1.f, 1.f });
    if (!raster.meshElements)
        return target;
    OglStates states;
    attachForDrawing(raster, target, states);
    OglProgram* p = program(
        *raster.renderContext, densityVertexSource(), &densityGeometrySource(), rasterFragmentSource("vcolor"));
    {
        // The inner scope releases the program binding before the padding below sets up its own
        // program.
        OglProgram::Binder binder(*p);
        drawTriangles(*raster.meshElements, *p);
    }
    // Padding needs the surface pool; without one the map is returned as drawn.
    if (!raster.pool)
        return target;
    // Texels off the islands take their edge's density, so that samplers reading across an island border see
    // no step down to 1.
    EngineTiledSurface drawn(raster.pool, target);
    EngineSurfaceReader reader(&drawn);
    EngineTileConversion conversion;
    conversion.setupNew(EngineConversionContext { raster.renderContext, raster.pool, nullptr, raster.padMaps }, &reader,
        nullptr, ConversionParams { 0, 1, 1, 1, 3, 3, 0 }, PadExtrapolate);
    // The descriptor comes from the conversion, so the padded surface can be created only after
    // setupNew, and it must be set as output before the tile is rendered.
    EngineTiledSurface padded(raster.pool, 0, conversion.newSurfaceDescriptor());
    conversion.output = &padded;
    conversion.buildProgram();
    conversion.renderFirstTile();
    // The texture is detached because the padded surface is local and ends with this function. If
    // the conversion yields no texture, the caller gets an empty one.
    EngineSurface* result = padded.firstSurface();
    return result && result->hasTexture() ? result->detachTexture() : OglTexture {};
}

// Leaves in each texel the component-wise minimum or maximum position of all triangles covering
// it, and in alpha the number of those triangles. Folding is on, so triangles from other UV tiles
// count too.
void drawPositionBound(EngineMeshUvRaster& raster, const OglTexture& target, GLenum equation)
{
    EngineRenderContext& context = *raster.renderContext;
    // The start value is the one that any real position replaces: the largest float for a minimum,
    // its negative for a maximum. Texels no triangle covers keep it, with alpha 0.
    const float big = equation == GL_MIN ? kFloatMax : -kFloatMax;
    {
        OglProgram* fill
            = context.programs().program(ProgramText::fullScreenVertexSource(), ProgramText::fillFragmentSource());
        OglProgram::Binder binder(*fill);
        const float clear[4] = { big, big, big, 0.f };
        setVec4(binder.uniform("ucolor"), clear);
        OglStates states;
        context.drawFullScreen(target, states);
    }
    OglStates states;
    states.flags |= OglStates::Blend;
    states.blendEquationRgb = equation;
    // Colour takes the minimum or maximum, which ignores the blend factors. Alpha is added with
    // factors of one, and each triangle contributes 1, so two overlapping triangles leave 2.
    // hasOverlap depends on this count.
    states.blendEquationAlpha = GL_FUNC_ADD;
    states.blendSrcRgb = states.blendSrcAlpha = states.blendDstRgb = states.blendDstAlpha = GL_ONE;
    attachForDrawing(raster, target, states);
    drawMeshElements(raster, EngineMeshElements::Position, true);
    OglStates off;
    // Default states are restored so that blending does not carry over into later drawing.
    context.glState()->setStates(off);
}

// Lists the shader texts built here, each with its stage, covering all five vertex kinds and the
// three fragment inputs. A new shader variant has to be added by hand to appear in it.
std::vector<std::pair<std::string, std::string>> meshUvProgramTexts()
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (int kind = 0; kind < 5; ++kind)
        texts.push_back({ "vert", rasterVertexSource(kind) });
    texts.push_back({ "geom", foldGeometrySource() });
    texts.push_back({ "frag", rasterFragmentSource(nullptr) });
    texts.push_back({ "frag", rasterFragmentSource("vcolor") });
    texts.push_back({ "frag", rasterFragmentSource("gcolor") });
    texts.push_back({ "vert", densityVertexSource() });
    texts.push_back({ "geom", densityGeometrySource() });
    texts.push_back({ "comp", boundsComputeSource() });
    texts.push_back({ "frag", boundsFragmentSource() });
    return texts;
}

// Merges two by two blocks into one. A block is a pair of texels, minimum then maximum, so the
// width is divided by 4 to count the new blocks: an image of 128 by 64 texels holds 64 by 64
// blocks and becomes 64 by 32 texels.
EngineMeshBoundsImage halveMeshBounds(const EngineMeshBoundsImage& image)
{
    EngineMeshBoundsImage out;
    const int32_t blocksX = std::max(1, image.width / 4);
    out.width = blocksX * 2;
    out.height = std::max(1, image.height / 2);
    out.strideBytes = std::max(16, out.width * 16);
    out.texels.assign(size_t(out.strideBytes / 4) * size_t(out.height), 0.f);
    const int32_t oldBlocksX = image.width / 2;
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            // A row is counted in floats here, and a block takes 8 of them: four for the minimum,
            // four for the maximum.
            float* mn = out.texels.data() + size_t(y) * size_t(out.strideBytes / 4) + size_t(bx) * 8;
            float* mx = mn + 4;
            for (int c = 0; c < 4; ++c) {
                // These start values lose against any real bound, and merging blocks that are
                // empty leaves them in place.
                mn[c] = kFloatMax;
                mx[c] = -kFloatMax;
            }
            // The limits matter when a side is already down to one block, where the second source
            // row or column does not exist.
            for (int32_t sy = 2 * y; sy < std::min(2 * y + 2, image.height); ++sy)
                for (int32_t sx = 2 * bx; sx < std::min(2 * bx + 2, oldBlocksX); ++sx) {
                    const float* a = image.texel(2 * sx, sy);
                    const float* b = image.texel(2 * sx + 1, sy);
                    for (int c = 0; c < 4; ++c) {
                        mn[c] = std::min(mn[c], a[c]);
                        mx[c] = std::max(mx[c], b[c]);
                    }
                }
        }
    return out;
}

// The levels are keyed by resolution only. A change empties all three and the overlap result
// together, since each is derived from the level below. References returned earlier point at these
// members, so their contents go as well.
void EngineMeshBlockBounds::validate(const EngineMeshUvRaster& raster)
{
    if (raster.log2Width == keyLog2Width && raster.log2Height == keyLog2Height)
        return;
    level16_ = {};
    level32_ = {};
    level64_ = {};
    overlapKnown = false;
    overlap = false;
    keyLog2Width = raster.log2Width;
    keyLog2Height = raster.log2Height;
}

// Computes the finest level on the GPU and reads it back. The result is cached, so the passes and
// the wait for the readback happen once per resolution.
const EngineMeshBoundsImage& EngineMeshBlockBounds::level16(EngineMeshUvRaster& raster)
{
    validate(raster);
    if (!level16_.isEmpty())
        return level16_;
    EngineRenderContext& context = *raster.renderContext;
    const OglTexture minMap = context.acquireTexture(rasterDesc(raster, GL_RGBA32F));
    const OglTexture maxMap = context.acquireTexture(rasterDesc(raster, GL_RGBA32F));
    drawPositionBound(raster, minMap, GL_MIN);
    drawPositionBound(raster, maxMap, GL_MAX);
    OglTextureDesc outDesc;
    // Two texels for each block 16 wide, hence a division by 8: a raster of 2048 by 1024 gives 256
    // by 64. The lower limits keep at least one block for very small rasters.
    outDesc.width = uint32_t(std::max(2, raster.width / 8));
    outDesc.height = uint32_t(std::max(1, raster.height / 16));
    outDesc.internalFormat = GL_RGBA32F;
    const OglTexture output = context.acquireTexture(outDesc);
    // Both paths fill the same output texture, so everything after the branch is shared.
    const bool compute = hasComputeShaders() && !computeDisabledForTests;
    if (compute) {
        OglProgram* p = context.programs().computeProgram(boundsComputeSource());
        OglProgram::Binder binder(*p);
        OglProgram::TextureBinding minBinding(binder, "uposwminsmp", minMap.id);
        OglProgram::TextureBinding maxBinding(binder, "uposwmaxsmp", maxMap.id);
        const OglProgram::UniformInfo* image = p->findImage("uoutimg");
        const GLuint unit = image ? GLuint(image->unit) : 0;
        glBindImageTexture(unit, output.id, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32F);
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
        // One group per block: half the output width, because each group writes two texels.
        glDispatchCompute(GLuint(outDesc.width / 2), outDesc.height, 1);
        // Image stores are not ordered against later reads by themselves. The texture update bit
        // covers the glGetTexImage below.
        glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT);
        glBindImageTexture(unit, 0, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32F);
    } else {
        OglProgram* p = context.programs().program(ProgramText::fullScreenVertexSource(), boundsFragmentSource());
        OglProgram::Binder binder(*p);
        OglProgram::TextureBinding minBinding(binder, "uposwminsmp", minMap.id);
        OglProgram::TextureBinding maxBinding(binder, "uposwmaxsmp", maxMap.id);
        OglStates states;
        context.drawFullScreen(output, states);
    }
    EngineMeshBoundsImage image;
    image.width = int32_t(outDesc.width);
    image.height = int32_t(outDesc.height);
    image.strideBytes = image.width * 16;
    image.texels.resize(size_t(image.width) * size_t(image.height) * 4);
    // Rows of 16-byte texels have no padding at this alignment, which matches the tight stride set
    // above.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, output.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, image.texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The readback has finished by now, so the three textures can go back for reuse.
    context.releaseTexture(output);
    context.releaseTexture(minMap);
    context.releaseTexture(maxMap);
    level16_ = std::move(image);
    return level16_;
}

const EngineMeshBoundsImage& EngineMeshBlockBounds::level32(EngineMeshUvRaster& raster)
{
    validate(raster);
    // Each coarser level is derived on the CPU from the one below, so asking for it may trigger
    // the GPU passes of level16.
    if (level32_.isEmpty())
        level32_ = halveMeshBounds(level16(raster));
    return level32_;
}

const EngineMeshBoundsImage& EngineMeshBlockBounds::level64(EngineMeshUvRaster& raster)
{
    validate(raster);
    if (level64_.isEmpty())
        level64_ = halveMeshBounds(level32(raster));
    return level64_;
}

// Tells whether some texel is covered by two or more triangles. Triangles that merely share an
// edge do not count, because rasterization gives a texel on that edge to one of them.
bool EngineMeshBlockBounds::hasOverlap(EngineMeshUvRaster& raster)
{
    validate(raster);
    if (overlapKnown)
        return overlap;
    // The coarsest level suffices, since the maximum survives each halving, and it has the fewest
    // texels to scan: 32 by 16 for a raster of 1024 by 1024.
    const EngineMeshBoundsImage& image = level64(raster);
    overlap = false;
    // Only odd columns are read, as they hold the maxima; their fourth component is the highest
    // triangle count in the block.
    for (int32_t y = 0; y < image.height && !overlap; ++y)
        for (int32_t x = 1; x < image.width && !overlap; x += 2)
            overlap = image.texel(x, y)[3] >= 2.f;
    overlapKnown = true;
    return overlap;
}

} // namespace Qvx::PaintEngine
