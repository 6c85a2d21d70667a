/*
 * Draws brush stamps into the tile that a write cursor points at, as mesh triangles laid out in UV
 * space or as points expanded to quads. A renderer copies its parameters, derives its switches
 * once and picks one program from them. Each draw call then walks its stamps in order: refresh the
 * sources, make sure the GL state is up, send the stamp's uniforms, draw. The GL state lives in a
 * DrawState that is built on demand and dropped at the end of a loop, or earlier when a source
 * needs the context. The drawer classes at the end build a renderer once a target exists and pass
 * their calls to it.
 */
#include "paintengine/src/tiles/EngineStampsRenderer.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglStreamBuffer.h"
#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSamplingCost.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineSourceRender.h"
#include "paintengine/src/mirrors/EngineSourceRendererBase.h"
#include "paintengine/src/mirrors/EngineSourceUniformJitter.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/strokes/EngineMeshStampList3D.h"
#include "paintengine/src/strokes/EngineStampsRenderContext.h"
#include "paintengine/src/strokes/EngineStampsTriangleQueue.h"
#include "paintengine/src/tiles/EngineStampPrograms.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"

#include <Eigen/Dense>
#include <cmath>
#include <cstring>
#include <new>

namespace Qvx::PaintEngine {

namespace T = StampProgramText;

namespace {

// This order is shared by slots_, the bindings in DrawState::sources, the source array in
// buildCommon() and the slotFlags argument of definesFor().
enum SlotIndex : size_t
{
    ColourSlot = 0,
    TransparencySlot = 1,
    StencilSlot = 2,
};

// A UV stamp item is also the vertex: its bytes are drawn from the stream as they are, so the
// struct's layout has to agree with the attribute offsets in drawPointStampPage().
constexpr size_t kPointStride = sizeof(EngineStampItemUV);

// One flag byte for the stamps node that fills it and the renderer that reads it.
static_assert(int(EngineStampsRenderContext::Projection) == int(EngineStampsRenderParams::ProjectedColour));
static_assert(int(EngineStampsRenderContext::NoFiltering) == int(EngineStampsRenderParams::HighQuality));
static_assert(int(EngineStampsRenderContext::Culling) == int(EngineStampsRenderParams::Culling));
static_assert(int(EngineStampsRenderContext::AlignmentThree) == int(EngineStampsRenderParams::DepthWarp));
static_assert(int(EngineStampsRenderContext::LargeBrush) == int(EngineStampsRenderParams::FlushFullPages));
static_assert(int(EngineStampsRenderContext::FloatStamps) == int(EngineStampsRenderParams::ReplacePainting));

// The normal matrix of a 4 x 4 transform: transpose(inverse(upper-left 3 x 3)), column-major.
std::array<float, 9> normalMatrix(const float* m4)
{
    // The map reads column-major data, as GL does. The inverse transpose keeps normals
    // perpendicular under uneven scale: a scale of (2, 1, 1) yields (0.5, 1, 1). The 3 x 3 part
    // has to be invertible, as inverse() makes no check.
    const Eigen::Matrix3f m = Eigen::Map<const Eigen::Matrix4f>(m4).topLeftCorner<3, 3>();
    const Eigen::Matrix3f n = m.inverse().transpose();
    std::array<float, 9> out {};
    Eigen::Map<Eigen::Matrix3f>(out.data()) = n;
    return out;
}

// Both item types begin with 8 bytes of key followed by 4 bytes of value, so these two readers
// serve mesh and point stamps alike. memcpy avoids any alignment or aliasing demand on the item.
uint64_t stampKeyOf(const void* item)
{
    uint64_t key = 0;
    std::memcpy(&key, item, sizeof key);
    return key;
}

uint32_t stampValueOf(const void* item)
{
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const char*>(item) + 8, sizeof value);
    return value;
}

// The projection a stamp selects: the low four bits of its copy byte.
uint32_t projectionIndexOf(uint32_t origin)
{
    // The copy byte is the top one: an origin of 0x13000000 has copy byte 0x13 and selects
    // projection 3. The callers clamp the result to the projections present.
    return (origin >> 24) & 15u;
}

// Bit 1 stands for the S axis and bit 2 for T, so a wrap mode of 3 repeats on both and 0 clamps
// both to the border.
GLenum wrapAxis(uint32_t wrapMode, uint32_t bit)
{
    return (wrapMode & bit) ? GLenum(GL_REPEAT) : GLenum(GL_CLAMP_TO_BORDER);
}

// A fixed buffer for one sampler's settings. The add methods do not check the bound: the longest
// lists built here have six entries, so there is room for one more.
struct SamplerList
{
    std::array<OglUtils::OglSamplerParam, 7> params {};
    size_t count = 0;

    void add(GLenum name, GLint value) { params[count++] = { name, value, {} }; }
    void addFloat(GLenum name, float value) { params[count++] = { name, 0, { { value, 0.f, 0.f, 0.f } } }; }
    void addBorder() { params[count++] = { GL_TEXTURE_BORDER_COLOR, 0, { { 0.f, 0.f, 0.f, 0.f } } }; }
    const OglUtils::OglSamplerParam* begin() const { return params.data(); }
    const OglUtils::OglSamplerParam* end() const { return params.data() + count; }
};

} // namespace

EngineStampsSourceSlot::EngineStampsSourceSlot() = default;
EngineStampsSourceSlot::~EngineStampsSourceSlot() = default;

void EngineStampsSourceSlot::drop()
{
    // The pin is released before the render, because it holds a surface that came from that
    // render. The flags stay: they were fixed at construction and the program was chosen by them.
    pin.reset();
    texture = 0;
    render.reset();
}

// What is bound in GL for a run of stamps; destroying it takes the bindings down again. Uniform
// locations start at -1, which GL ignores in glUniform calls, so a uniform that the chosen program
// lacks needs no test where it is sent.
struct EngineStampsRenderer::DrawState
{
    OglUtils::OglStates states;
    boost::optional<OglUtils::OglProgram::Binder> binder;
    GLint transMult = -1;
    GLint col = -1;
    GLint wrapSt = -1;
    GLint projMat = -1;
    GLint nrmMat = -1;
    GLint projTrans = -1;
    GLint colTr = -1;
    GLint rotMat = -1;
    std::array<boost::optional<OglUtils::OglProgram::TextureBinding>, 3> sources;
    std::array<boost::optional<OglUtils::OglProgram::TextureBinding>, 3> worldMaps;
    GLuint vertexArray = 0;
    boost::optional<OglUtils::OglVertexAttribBinder> attributes;
    float lastTransMult = 1.f;

    ~DrawState()
    {
        // Reset by hand because members are destroyed only after this body, by which time the
        // vertex array would be gone. The attributes are released while that array can still be
        // bound, and the texture bindings before the program binder they were made with.
        attributes = boost::none;
        for (auto& b : worldMaps)
            b = boost::none;
        for (auto& b : sources)
            b = boost::none;
        binder = boost::none;
        glBindVertexArray(0);
        if (vertexArray != 0)
            glDeleteVertexArrays(1, &vertexArray);
    }
};

// point_ has to be set first, since derive(), called from buildCommon(), reads it. The program
// comes last because it depends on the derived switches.
EngineStampsRenderer::EngineStampsRenderer(const EngineStampsRenderParams& params, Kind kind)
{
    point_ = kind == Kind::PointStamps;
    buildCommon(params);
    buildProgram();
}

EngineStampsRenderer::~EngineStampsRenderer()
{
    // The draw state goes first, as its bindings use textures that the slots keep pinned.
    state_.reset();
    for (EngineStampsSourceSlot& slot : slots_)
        slot.drop();
}

void EngineStampsRenderer::buildCommon(const EngineStampsRenderParams& params)
{
    // More projections than the fixed array can hold are refused here, before anything is copied.
    if (params.projectionCount > projections_.size())
        throw std::bad_array_new_length();
    params_ = params;
    // Keeps the low six flag bits and drops the other two.
    params_.flags = uint8_t(params.flags & 0x3Fu);
    for (uint64_t i = 0; i < params.projectionCount; ++i)
        projections_[size_t(i)] = params.projections[i];
    // Points at the renderer's own copy, so the caller's array need not outlive the constructor.
    params_.projections = projections_.data();

    backEnd_ = params.engine ? params.engine->backEnd : nullptr;
    meshCache_ = params.engine ? params.engine->meshCache : nullptr;

    if (EngineTileWriteCursor* target = params.target) {
        const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(target->targetTexture().desc.internalFormat);
        componentType_ = info.type;
        componentCount_ = info.count;
        formatFlags_ = info.flags;
        const EngineTileGrid& grid = target->output()->grid();
        // Size of the whole grid in pixels, not of one tile: stamp positions and sizes are
        // relative to the full surface.
        width_ = float(grid.columns * grid.tileWidth);
        height_ = float(grid.rows * grid.tileHeight);
        const EngineVec2i origin = target->tileRect().pixelOrigin();
        const EngineRect& dest = target->destRect();
        // The part being drawn, in surface pixels. With a tile origin of 512 and a destination
        // from 0 to 256, the x range is 512 to 768 and clipX_ is 2 / 256, the clip units per
        // pixel. An empty range gives 0 instead of a division by zero.
        tile_ = { origin.x + dest.x0, origin.y + dest.y0, origin.x + dest.x1, origin.y + dest.y1 };
        tileOrigin_ = { float(origin.x), float(origin.y) };
        clipX_ = tile_[2] > tile_[0] ? 2.f / float(tile_[2] - tile_[0]) : 0.f;
        clipY_ = tile_[3] > tile_[1] ? 2.f / float(tile_[3] - tile_[1]) : 0.f;
    }

    EngineSourceRendererBase* sources[3] = { params.colourSource, params.transparencySource, params.stencilSource };
    // The low four bits of a source's kind become the slot's flags. A slot with no source has no
    // flags, so it switches no feature on.
    for (size_t i = 0; i < 3; ++i)
        slots_[i].flags = sources[i] ? (sources[i]->kind() & 15u) : 0u;
    stampCounter_ = params.stampCounterStart;
    // Last, because it reads the slot flags, the component count and the mesh cache set above.
    derive();
}

// Derives the switches from plain values, with no back end, target or sources. The projection
// matrices are not copied, only their clamped count, so nothing but the switches of such an object
// is of use.
EngineStampsRenderer::EngineStampsRenderer(const EngineStampsRenderParams& params, Kind kind, uint32_t targetComponents,
    const std::array<uint32_t, 3>& slotFlags)
{
    point_ = kind == Kind::PointStamps;
    params_ = params;
    params_.flags = uint8_t(params.flags & 0x3Fu);
    params_.projections = projections_.data();
    params_.projectionCount = std::min<uint64_t>(params.projectionCount, projections_.size());
    componentCount_ = targetComponents;
    for (size_t i = 0; i < 3; ++i)
        slots_[i].flags = slotFlags[i];
    derive();
}

EngineStampsRenderer::Defines EngineStampsRenderer::definesFor(const EngineStampsRenderParams& params, Kind kind,
    uint32_t targetComponents, const std::array<uint32_t, 3>& slotFlags)
{
    // Goes through the same derive() as a drawing renderer, so the answer matches what that
    // renderer would build from the same inputs, and no GL call is made.
    const EngineStampsRenderer r(params, kind, targetComponents, slotFlags);
    return { r.fragmentDefines_, r.vertexDefines(), r.a5_ };
}

// These bits must agree with the fragment switches from buildStampFragmentStage(), as both stages
// declare the shared varyings under them. A world projection needs no bit here: the mesh position
// is passed on in any case. Point stamps have just the normal switch.
uint32_t EngineStampsRenderer::vertexDefines() const
{
    if (point_)
        return a2_ ? uint32_t(T::VertexNormalTr) : 0u;
    uint32_t v = 0;
    if (effectiveKind_ == 1)
        v |= T::VertexProjUV;
    if (params_.flags & EngineStampsRenderParams::Culling)
        v |= T::VertexCulling;
    if (a2_)
        v |= T::VertexNormalTr;
    if (a4_)
        v |= T::VertexTangentSpace;
    return v;
}

// Reduces the parameters and slot flags to the few decisions that the program choice and the
// uniform code share. The order counts, as later flags are built from earlier ones. The members
// set here stay fixed for the renderer's life.
void EngineStampsRenderer::derive()
{
    const EngineStampsRenderParams& params = params_;

    const bool colourTexture = (slots_[ColourSlot].flags & EngineStampsSourceSlot::HasTexture) != 0;
    // A colour projected with no projection kind (2) has nothing to be projected by: it is drawn plain.
    const bool projected
        = (params_.flags & EngineStampsRenderParams::ProjectedColour) != 0 && params.projectionKind != 2;
    b0_ = projected && colourTexture;
    // A uniform colour needs projecting only if the projection's edge can cut it off. With wrap
    // mode 3 it repeats on both axes and so covers everything, and is drawn without the
    // projection.
    b1_ = projected && !colourTexture && params.wrapMode != 3;
    b2_ = b0_ || b1_;
    const bool stencilTexture = (slots_[StencilSlot].flags & EngineStampsSourceSlot::HasTexture) != 0;
    // The projection counts only if the colour or a stencil texture reads it; otherwise the kind
    // becomes 2, none, and the projection uniforms and maps are skipped.
    effectiveKind_ = (b2_ || stencilTexture) ? params.projectionKind : 2u;
    // Set when stamps may pick different projections, in which case the matrix is sent per stamp.
    // With last index 0, the one matrix is sent at setup.
    a0_ = params.lastProjectionIndex > 0 && effectiveKind_ != 2 && params.projectionCount > 0;
    // Set if at least one source gives a different result for each stamp, which forces point
    // stamps to be drawn one at a time.
    a1_ = false;
    for (const EngineStampsSourceSlot& slot : slots_)
        a1_ = a1_ || (slot.flags & EngineStampsSourceSlot::VariesPerStamp) != 0;
    // Colour modes 3 and 4 paint normals, which have to be turned with the stamp or projection. A
    // plain uniform colour outside any projection has no orientation and is left out.
    a2_ = (params.colourMode == 3 || params.colourMode == 4) && (colourTexture || b1_);
    // Normals that follow the projection by a 3 x 3 matrix. Point stamps under a UV projection are
    // the exception: they use the 2 x 2 rotations below, so a3_ and rotation_ are not both set.
    a3_ = a2_ && b2_ && (effectiveKind_ == 0 || !point_);
    a4_ = params.engine && params.engine->normalSpace == 1;
    // A two-component target has no alpha channel to blend by, and replace painting needs its own
    // factor for the destination, so both write a second output for the blend stage.
    a5_ = componentCount_ == 2 || (params_.flags & EngineStampsRenderParams::ReplacePainting) != 0;
    // Clamped to the matrices that exist: an index of 5 with 3 projections becomes 2.
    const uint32_t last = std::min<uint32_t>(
        params.lastProjectionIndex, uint32_t(params.projectionCount ? params.projectionCount - 1 : 0));
    if (a3_) {
        normalMatrixCount_ = params.projectionCount ? last + 1 : 0;
        for (uint32_t i = 0; i < normalMatrixCount_; ++i)
            normalMatrices_[i] = normalMatrix(projections_[i].data());
    }
    if (point_) {
        rotation_ = a2_ && b2_ && effectiveKind_ == 1;
        if (rotation_ && params.projectionCount) {
            rotationCount_ = last + 1;
            for (uint32_t i = 0; i < rotationCount_; ++i) {
                const EngineStampMatrix& p = projections_[i];
                // The upper-left 2 x 2 part of the column-major matrix, inverted and stored by
                // columns. The shader takes x from elements 0 and 2 and y from 1 and 3, which is
                // matrix times vector. A scale in it does no harm, as the shader sets the length
                // of xy again afterwards.
                const Eigen::Matrix2f r = (Eigen::Matrix2f() << p[0], p[4], p[1], p[5]).finished().inverse();
                rotations_[i] = { r(0, 0), r(1, 0), r(0, 1), r(1, 1) };
            }
        }
        // World projections of point stamps read the mesh's positions (and its frame for normals) in UV space.
        EngineSurfacePool* pool = params.engine ? params.engine->surfacePool : nullptr;
        // The constructor without a back end stops here, so deriving switches alone fetches no
        // maps. The maps are asked for at the texture set's log2 size; tangents and bitangents are
        // added only for projected normals.
        if (effectiveKind_ == 0 && meshCache_ && pool && backEnd_ && params.target) {
            const int32_t lw = params.engine->log2Width;
            const int32_t lh = params.engine->log2Height;
            worldMaps_[0] = meshCache_->meshMap(*backEnd_, *pool, EngineMeshCache::PositionMap, lw, lh);
            if (a2_ && b2_) {
                worldMaps_[1] = meshCache_->meshMap(*backEnd_, *pool, EngineMeshCache::TangentMap, lw, lh);
                worldMaps_[2] = meshCache_->meshMap(*backEnd_, *pool, EngineMeshCache::BitangentMap, lw, lh);
            }
        }
    }
    fragmentDefines_ = buildStampFragmentStage();
}

// Translates the derived flags into FragmentDefine bits; it has to run after they are set. Mode 0
// writes coverage only, so HasColor is off. Depth fading is dropped for replace painting and for
// the depth warp, which leaves the harder falloff near the ends of the stamp box. The warp bit may
// be set for point stamps too, but the shader text uses it only in the mesh branch.
uint32_t EngineStampsRenderer::buildStampFragmentStage() const
{
    const uint8_t f = params_.flags;
    const uint32_t mode = params_.colourMode;
    uint32_t d = 0;
    auto set = [&d](uint32_t bit, bool on) {
        if (on)
            d |= bit;
    };
    set(T::RG, componentCount_ == 2);
    set(T::Point, point_);
    set(T::SampleHQ, (f & EngineStampsRenderParams::HighQuality) != 0);
    set(T::WFading,
        !point_ && (f & (EngineStampsRenderParams::DepthWarp | EngineStampsRenderParams::ReplacePainting)) == 0);
    set(T::WWarp, (f & EngineStampsRenderParams::DepthWarp) != 0);
    set(T::Culling, !point_ && (f & EngineStampsRenderParams::Culling) != 0);
    set(T::TexColor, (slots_[ColourSlot].flags & EngineStampsSourceSlot::HasTexture) != 0);
    set(T::TexTrans, (slots_[TransparencySlot].flags & EngineStampsSourceSlot::HasTexture) != 0);
    set(T::HasColor, mode != 0);
    set(T::ColorL, mode == 2);
    set(T::ProjW, effectiveKind_ == 0);
    set(T::ProjUV, effectiveKind_ == 1);
    set(T::ColorProj, b2_);
    set(T::TexStencil, (slots_[StencilSlot].flags & EngineStampsSourceSlot::HasTexture) != 0);
    set(T::NormalTr, a2_);
    set(T::NormalPdBlend, mode == 3);
    set(T::NormalPremulBlend, mode == 4);
    set(T::Replace, (f & EngineStampsRenderParams::ReplacePainting) != 0);
    set(T::TangentSpace, a4_);
    set(T::ColorTr, (slots_[ColourSlot].flags & EngineStampsSourceSlot::UvTransform) != 0);
    return d;
}

void EngineStampsRenderer::buildProgram()
{
    // Leaves program_ as it is; the draw methods test it and return early without one.
    if (!backEnd_)
        return;
    const T::FragmentStage fragment = T::fragmentStage(fragmentDefines_);
    const auto& outputs = T::dualOutputs();
    const OglUtils::OglFragmentOutput* outBegin = a5_ ? outputs.data() : nullptr;
    const OglUtils::OglFragmentOutput* outEnd = a5_ ? outputs.data() + outputs.size() : nullptr;
    // Vertex goes in slot 0, geometry in 3 and fragment in 4. The others stay empty, and so does 3
    // for mesh stamps.
    std::array<OglUtils::OglShaderSource, 5> stages {};
    stages[4] = OglUtils::OglShaderSource(fragment.data(), int32_t(fragment.size()));
    if (point_) {
        const T::PointStage vertex = T::pointVertexStage(a2_);
        const T::PointStage geometry = T::pointGeometryStage(a2_);
        stages[0] = OglUtils::OglShaderSource(vertex.data(), int32_t(vertex.size()));
        stages[3] = OglUtils::OglShaderSource(geometry.data(), int32_t(geometry.size()));
        program_ = backEnd_->programs().program(stages, T::pointAttributes(), outBegin, outEnd);
    } else {
        const bool culling = (params_.flags & EngineStampsRenderParams::Culling) != 0;
        const T::MeshVertexStage vertex = T::meshVertexStage(vertexDefines());
        stages[0] = OglUtils::OglShaderSource(vertex.data(), int32_t(vertex.size()));
        program_ = backEnd_->programs().program(stages, T::meshAttributes(a2_, culling), outBegin, outEnd);
    }
}

OglUtils::OglStates EngineStampsRenderer::blendStates(uint32_t colourMode, bool dualOutput)
{
    OglUtils::OglStates s;
    s.set(OglUtils::OglStates::Blend, true);
    s.blendEquationRgb = s.blendEquationAlpha = GL_FUNC_ADD;
    // Colour is weighted by what the destination's alpha leaves open, while alpha accumulates: 0.5
    // drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    if (colourMode == 3) {
        s.blendSrcRgb = GL_ONE_MINUS_DST_ALPHA;
        s.blendSrcAlpha = GL_ONE;
        s.blendDstRgb = s.blendDstAlpha = GL_ONE_MINUS_SRC_ALPHA;
    } else if (colourMode == 0) {
        // Coverage only: the shader writes t to all four channels, so each channel can use its own
        // value as the factor and the target needs no alpha. 0.5 over 0.5 gives 0.75 here too.
        s.setBlend(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    } else {
        // The colour arrives already multiplied by coverage, so its factor is one. With two
        // outputs the destination is scaled by ocolor1, which holds 1 - t; otherwise the same
        // amount comes from the source alpha.
        s.setBlend(GL_ONE, dualOutput ? GL_SRC1_COLOR : GL_ONE_MINUS_SRC_ALPHA);
    }
    return s;
}

// The setup that mesh and point stamps share. prepareStampSources() has to run first, since
// texture names, sizes and the uniform colour are read from the slots. The states are collected
// here and applied by the engage methods once they have added their own.
void EngineStampsRenderer::setupStampDrawState()
{
    state_ = std::make_unique<DrawState>();
    DrawState& s = *state_;
    s.states = blendStates(params_.colourMode, a5_);
    backEnd_->bindRenderTarget(params_.target->targetTexture(), s.states);
    params_.target->setViewport(s.states);
    s.binder.emplace(*program_);
    const GLuint id = program_->id();
    s.transMult = glGetUniformLocation(id, "utransmult");
    s.col = glGetUniformLocation(id, "ucol");
    s.wrapSt = glGetUniformLocation(id, "uwrapst");
    s.projMat = glGetUniformLocation(id, "uprojmat");
    s.nrmMat = glGetUniformLocation(id, "unrmmat");

    const bool hq = (params_.flags & EngineStampsRenderParams::HighQuality) != 0;
    // A GPU's quality where the device filters for free; trilinear on a CPU rasteriser, whose anisotropic
    // filter loops over the whole footprint per pixel (EngineSamplingCost.h).
    const GLint anisotropy = engineAnisotropy(hq ? 4 : 16);
    // The bias picks finer mip levels, so a fetch at level 3 reads around 1.5. High quality
    // sampling goes without it.
    const float bias = hq ? 0.f : -1.5f;
    auto sizeUniform = [id](const char* name, float w, float h) {
        glUniform4f(glGetUniformLocation(id, name), w, h, 1.f / w, 1.f / h);
    };

    EngineStampsSourceSlot& colour = slots_[ColourSlot];
    if (colour.flags & EngineStampsSourceSlot::HasTexture) {
        SamplerList list;
        const bool replace = (params_.flags & EngineStampsRenderParams::ReplacePainting) != 0;
        const bool mipmapped = (colour.flags & EngineStampsSourceSlot::Mipmapped) != 0;
        // The shader reads four single texels at level 0 and blends them by itself, so neither mip
        // levels nor anisotropy are asked for.
        if (replace) {
            list.add(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            list.add(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        } else if (!mipmapped) {
            list.add(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            list.add(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
            list.addBorder();
        } else {
            list.add(GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            list.add(GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
            list.addFloat(GL_TEXTURE_LOD_BIAS, bias);
            list.addBorder();
            // The wrap mode belongs to the projection. A colour image placed by the stamp itself
            // ends at its border.
            list.add(GL_TEXTURE_WRAP_S, b0_ ? wrapAxis(params_.wrapMode, 1) : GLenum(GL_CLAMP_TO_BORDER));
            list.add(GL_TEXTURE_WRAP_T, b0_ ? wrapAxis(params_.wrapMode, 2) : GLenum(GL_CLAMP_TO_BORDER));
        }
        s.sources[ColourSlot].emplace(*s.binder, "ucolsmp", colour.texture, list.begin(), list.end());
        const float w = colour.render ? colour.textureSize[0] : 256.f;
        const float h = colour.render ? colour.textureSize[1] : 256.f;
        if (replace || !mipmapped || hq)
            sizeUniform("ucolsize", w, h);
        if (params_.colourMode == 2) {
            const bool twoComponents = OglUtils::internalFormatInfo(colour.textureFormat).count == 2;
            // Tells the shader where alpha comes from by a = ualphag * (g - 1) + 1: with two
            // components that is g, with one it is 1 whatever g holds.
            glUniform1f(glGetUniformLocation(id, "ualphag"), twoComponents ? 1.f : 0.f);
            // A size of 0 marks a repeating axis, which gets no edge fade. On a 256 wide image
            // that does not repeat, the fade is 0 at u = 0 and reaches 1 at u = 1 / 512, half a
            // texel in.
            if (b0_)
                glUniform2f(glGetUniformLocation(id, "uwrapsize"), (params_.wrapMode & 1) ? 0.f : w,
                    (params_.wrapMode & 2) ? 0.f : h);
        }
    } else if (params_.colourMode != 0) {
        const std::array<float, 4> c = colour.render ? colour.render->color : std::array<float, 4> { 0, 0, 0, 1 };
        glUniform3f(s.col, c[0], c[1], c[2]);
        if (b1_)
            glUniform1ui(s.wrapSt, params_.wrapMode);
    }
    EngineStampsSourceSlot& trans = slots_[TransparencySlot];
    if (trans.flags & EngineStampsSourceSlot::HasTexture) {
        SamplerList list;
        list.add(GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        list.add(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        list.addBorder();
        list.add(GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        list.addFloat(GL_TEXTURE_LOD_BIAS, bias);
        s.sources[TransparencySlot].emplace(*s.binder, "utranssmp", trans.texture, list.begin(), list.end());
        if (hq)
            sizeUniform("utranssize", trans.textureSize[0], trans.textureSize[1]);
    }
    EngineStampsSourceSlot& stencil = slots_[StencilSlot];
    if (stencil.flags & EngineStampsSourceSlot::HasTexture) {
        SamplerList list;
        list.add(GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // The stencil is read through the projected coordinates, so it follows the wrap mode
        // without the test that the colour needs.
        list.add(GL_TEXTURE_WRAP_S, wrapAxis(params_.wrapMode, 1));
        list.add(GL_TEXTURE_WRAP_T, wrapAxis(params_.wrapMode, 2));
        list.addBorder();
        list.add(GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        list.addFloat(GL_TEXTURE_LOD_BIAS, bias);
        s.sources[StencilSlot].emplace(*s.binder, "ustencilsmp", stencil.texture, list.begin(), list.end());
        if (hq)
            sizeUniform("ustencilsize", stencil.textureSize[0], stencil.textureSize[1]);
    }

    // The uniform and its cached copy must start equal, or sendTransMult() could skip a value that
    // the program has not received.
    glUniform1f(s.transMult, 1.f);
    s.lastTransMult = 1.f;
    // Maps surface UV to the clip space of the drawn part. For a 2048 wide surface and x from 512
    // to 768, the scale is 2048 * 2 / 256 = 16 and the offset -4 - 1 = -5: u = 0.25 lands at -1
    // and u = 0.375 at 1.
    glUniform4f(glGetUniformLocation(id, "usurf2clip"), width_ * clipX_, height_ * clipY_,
        -clipX_ * float(tile_[0]) - 1.f, -clipY_ * float(tile_[1]) - 1.f);
    // One projection for all stamps is sent once here; if a0_ is set, each stamp sends its own
    // instead.
    if (params_.lastProjectionIndex == 0 && effectiveKind_ != 2 && params_.projectionCount > 0)
        glUniformMatrix4fv(s.projMat, 1, GL_FALSE, projections_[0].data());
    if (params_.flags & EngineStampsRenderParams::ReplacePainting)
        glUniform1f(
            glGetUniformLocation(id, "ufpboost"), componentType_ == GL_UNSIGNED_SHORT ? T::replaceBoost16() : 0.f);
    if (a3_ && params_.lastProjectionIndex == 0 && normalMatrixCount_ > 0)
        glUniformMatrix3fv(s.nrmMat, 1, GL_FALSE, normalMatrices_[0].data());
    // Left bound on purpose: the mesh attributes and the element buffer bound next are recorded in
    // it.
    glGenVertexArrays(1, &s.vertexArray);
    glBindVertexArray(s.vertexArray);
}

void EngineStampsRenderer::engageMesh(EngineStreamBinderSlot& binding)
{
    setupStampDrawState();
    DrawState& s = *state_;
    const GLuint id = program_->id();
    s.projTrans = glGetUniformLocation(id, "uprojtrans");
    // Must follow setupStampDrawState(), which binds the vertex array that takes these attributes.
    s.attributes.emplace(meshCache_->meshBuffers().mesh()->vertices(), program_->attributeLocations());
    // The angle is in half turns: 0.5 gives a cosine of 0, and the shader then fades the stamp in
    // between facing values of -0.25 and 0.25.
    if (params_.flags & EngineStampsRenderParams::Culling)
        glUniform1f(glGetUniformLocation(id, "ucullangle"), std::cos(params_.cullingAngle * 3.1415927f));
    backEnd_->glState()->setStates(s.states);
    // The element stream goes into this state's vertex array.
    binding->release();
    engageElementStream(*binding);
}

void EngineStampsRenderer::engagePoint()
{
    setupStampDrawState();
    DrawState& s = *state_;
    const GLuint id = program_->id();
    s.colTr = glGetUniformLocation(id, "ucoltr");
    s.rotMat = glGetUniformLocation(id, "urotmat");
    glUniform2f(glGetUniformLocation(id, "usizep"), width_, height_);
    glUniform2f(glGetUniformLocation(id, "upix2clip"), clipX_, clipY_);
    // Turns a fragment's pixel position in the tile into surface UV. With a tile origin of 512 on
    // a 2048 wide surface, pixel 0.5 becomes 512.5 / 2048.
    if (effectiveKind_ != 2)
        glUniform4f(glGetUniformLocation(id, "upix2surf"), 1.f / width_, 1.f / height_, tileOrigin_[0] / width_,
            tileOrigin_[1] / height_);
    if (effectiveKind_ == 0) {
        const OglUtils::OglSamplerParam linear[] = { { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} } };
        const char* names[3] = { "uposwsmp", "utngwsmp", "ubitwsmp" };
        // The position map is bound whenever it exists; the tangent and bitangent maps only when
        // normals follow the projection.
        for (size_t i = 0; i < 3; ++i)
            if (worldMaps_[i] && (i == 0 || a3_))
                s.worldMaps[i].emplace(
                    *s.binder, names[i], worldMaps_[i]->texture().name(), std::begin(linear), std::end(linear));
    }
    if (effectiveKind_ == 1 && rotation_ && params_.lastProjectionIndex == 0 && rotationCount_ > 0)
        glUniform4fv(s.rotMat, 1, rotations_[0].data());
    s.states.set(OglUtils::OglStates::ProgramPointSize, true);
    backEnd_->glState()->setStates(s.states);
}

// May be called at any time, also from within a source's render callback. The slots keep their
// sources, so the next stamp only has to set up GL state again.
void EngineStampsRenderer::disengage()
{
    state_.reset();
}

// Skips the upload if the program already holds the value. This relies on state_ being present and
// on lastTransMult being reset with each new state.
void EngineStampsRenderer::sendTransMult(float value)
{
    DrawState& s = *state_;
    // An unordered comparison (NaN) counts as a change.
    if (value == s.lastTransMult)
        return;
    glUniform1f(s.transMult, value);
    s.lastTransMult = value;
    ++transMultUploads_;
}

// A source that has produced nothing counts as 1. Two sources with alpha 0.5 and a third without a
// render give 0.25.
float EngineStampsRenderer::stampOpacityProduct() const
{
    float v = slots_[ColourSlot].render ? slots_[ColourSlot].render->color[3] : 1.f;
    if (slots_[TransparencySlot].render)
        v *= slots_[TransparencySlot].render->color[3];
    if (slots_[StencilSlot].render)
        v *= slots_[StencilSlot].render->color[3];
    return v;
}

// Runs before the draw state is looked at, because rendering a source may drop that state.
void EngineStampsRenderer::prepareStampSources(uint64_t stampKey, uint32_t stampValue)
{
    EngineStampsSourceSlot& colour = slots_[ColourSlot];
    if (colour.render || params_.colourSource)
        refreshStampSource(colour, params_.colourSource, stampKey, stampValue, true);
    if (!colour.render)
        colour.render = std::make_unique<EngineSourceRender>(std::array<float, 4> { 0.f, 0.f, 0.f, 1.f });
    refreshStampSource(slots_[TransparencySlot], params_.transparencySource, stampKey, stampValue, false);
    refreshStampSource(slots_[StencilSlot], params_.stencilSource, stampKey, stampValue, false);
}

void EngineStampsRenderer::refreshStampSource(
    EngineStampsSourceSlot& slot, EngineSourceRendererBase* source, uint64_t key, uint32_t value, bool colourSlot)
{
    if (!source)
        return;
    const bool varies = (slot.flags & EngineStampsSourceSlot::VariesPerStamp) != 0;
    // A source that does not vary is rendered once and reused by later loops.
    if (slot.render && !varies)
        return;
    // The old result is given up before the new one is rendered, so the slot does not hold two at
    // once.
    slot.drop();
    EngineSourceVariation variation;
    // The 64-bit key is split into its low and high halves, followed by the value, so the
    // variation depends on the stamp's own bytes and not on its place in the loop.
    variation.words = { uint32_t(key), uint32_t(key >> 32), value, 9, 9 };
    // A source that draws with the GL context first takes the draw state down; the next stamp rebuilds it.
    slot.render = source->render(backEnd_, variation, [this](bool) { disengage(); });
    if (!slot.render)
        return;
    // A per-stamp uniform colour comes from the jitter source, chosen by the stamp's key; it
    // replaces the colour of the render just made.
    if (colourSlot && varies)
        if (const auto* jitter = dynamic_cast<const EngineSourceUniformJitter::SourceRenderer*>(source))
            slot.render->color = jitter->stampColor(key);
    // Uniform results have no surface: the texture name stays 0 and only the colour is used. The
    // pin holds the surface for as long as the slot refers to its texture name.
    if (const EngineTiledSurface* surface = slot.render->surface())
        if (EngineSurface* first = surface->firstSurface()) {
            slot.pin = std::make_unique<EngineSurfacePin>(first);
            slot.texture = first->texture().name();
            slot.textureFormat = first->texture().desc().internalFormat;
            slot.textureSize = { float(first->texture().desc().width), float(first->texture().desc().height) };
        }
}

// The cheap path for when the state survived prepareStampSources(): just the slots that vary are
// touched, by swapping the texture or, for a uniform colour, sending the new value.
void EngineStampsRenderer::rebindStampSources()
{
    DrawState& s = *state_;
    for (size_t i = 0; i < slots_.size(); ++i) {
        EngineStampsSourceSlot& slot = slots_[i];
        if (!(slot.flags & EngineStampsSourceSlot::VariesPerStamp))
            continue;
        if (s.sources[i])
            s.sources[i]->rebind(slot.texture);
        else if (i == ColourSlot && params_.colourMode != 0 && slot.render)
            glUniform3f(s.col, slot.render->color[0], slot.render->color[1], slot.render->color[2]);
    }
}

// Fixed sources keep their result for the next loop; varying ones would be replaced at the next
// stamp anyway.
void EngineStampsRenderer::releaseStampSources()
{
    for (EngineStampsSourceSlot& slot : slots_)
        if (slot.flags & EngineStampsSourceSlot::VariesPerStamp)
            slot.drop();
}

void EngineStampsRenderer::beginMeshLoop(EngineStreamBinderSlot& binding)
{
    // The caller owns the binder and passes it to call after call, so the element stream is bound
    // only if the slot is still empty.
    if (!binding)
        binding.emplace(meshCache_->stampGeometry().elementStream());
}

void EngineStampsRenderer::endLoop()
{
    if (a1_)
        releaseStampSources();
    // Other passes draw between the consumer's flushes: the next loop sets its state up again.
    disengage();
}

// Brings everything up to date for one stamp but leaves the draw to the caller. The order is
// fixed: sources first, as they may drop the state, then the state, then the uniforms that go into
// it.
void EngineStampsRenderer::meshStamp(EngineStreamBinderSlot& binding, const EngineStampItem3D& item)
{
    prepareStampSources(stampKeyOf(&item), stampValueOf(&item));
    // A fresh state has just bound the current sources, so rebinding is needed only when an older
    // state is kept.
    if (!state_)
        engageMesh(binding);
    else if (a1_)
        rebindStampSources();
    DrawState& s = *state_;
    glUniformMatrix4fv(s.projTrans, 1, GL_FALSE, item.transform);
    // Mesh stamps carry their flow in the uniform; point stamps carry theirs as a vertex
    // attribute.
    sendTransMult(stampOpacityProduct() * item.flow);
    if (a0_) {
        // A stamp may name a projection past the last one, so the index is held to the last matrix
        // present. The normal matrices have their own count and clamp.
        const uint32_t p = std::min<uint32_t>(projectionIndexOf(item.origin), uint32_t(params_.projectionCount - 1));
        glUniformMatrix4fv(s.projMat, 1, GL_FALSE, projections_[p].data());
        if (a3_)
            glUniformMatrix3fv(s.nrmMat, 1, GL_FALSE, normalMatrices_[std::min(p, normalMatrixCount_ - 1)].data());
    }
    // Normals outside a projection follow the stamp itself, so their matrix comes from the stamp's
    // transform and changes with each stamp.
    if (a2_ && !b2_)
        glUniformMatrix3fv(s.nrmMat, 1, GL_FALSE, normalMatrix(item.transform).data());
}

// Draws the queue in its linked order, with each entry's range of the shared element stream. An
// entry with an empty range still prepares its sources and advances the stamp counter; only its
// draw is left out.
void EngineStampsRenderer::drawMeshStampRanges(EngineStreamBinderSlot& binding, const EngineStampsTriangleQueue& queue)
{
    if (queue.size() == 0 || !program_ || !meshCache_ || !params_.target)
        return;
    beginMeshLoop(binding);
    for (const EngineStampsTriangleEntry* e = queue.first(); e; e = e->next) {
        const EngineStampItem3D& item = EngineStampPage3D::from(e->page)->items()[e->stampIndex];
        meshStamp(binding, item);
        if (!e->range.isEmpty())
            drawStreamRange(*binding, e->range);
        ++stampCounter_;
    }
    endLoop();
}

// The array counterpart of drawMeshStampRanges(), for entries laid out one after another. Ranges
// are half open, so equal ends mean there is nothing to draw.
void EngineStampsRenderer::drawMeshStampArray(
    EngineStreamBinderSlot& binding, const EngineStampsMeshEntry* begin, const EngineStampsMeshEntry* end)
{
    if (begin == end || !program_ || !meshCache_ || !params_.target)
        return;
    beginMeshLoop(binding);
    for (const EngineStampsMeshEntry* e = begin; e != end; ++e) {
        meshStamp(binding, e->items[e->stampIndex]);
        if (e->rangeEnd > e->rangeBegin)
            drawStreamRange(*binding, { e->rangeBegin, e->rangeEnd });
        ++stampCounter_;
    }
    endLoop();
}

// Draws the complete mesh once per stamp and leaves it to the fragment stage to discard what lies
// outside the stamp, so no triangle ranges are needed.
void EngineStampsRenderer::drawMeshStampsWhole(
    EngineStreamBinderSlot& binding, const EngineStampItem3D* const* stamps, size_t count)
{
    if (count == 0 || !program_ || !meshCache_ || !params_.target)
        return;
    const OglUtils::OglMesh* mesh = meshCache_->meshBuffers().mesh();
    if (!mesh)
        return;
    beginMeshLoop(binding);
    for (size_t i = 0; i < count; ++i) {
        meshStamp(binding, *stamps[i]);
        // The whole mesh: its own element buffer in this state's vertex array.
        binding->release();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indexBuffer());
        glDrawElements(GL_TRIANGLES, GLsizei(meshCache_->meshBuffers().indexCount()), GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Puts the element stream back, so the next meshStamp() finds the vertex array as
        // engageMesh() left it.
        engageElementStream(*binding);
        ++stampCounter_;
    }
    endLoop();
}

// Draws a run of UV stamps that already lies in the vertex stream. The page gives the CPU copy,
// read for keys and projections, and run.begin gives the position of the same items in the stream.
void EngineStampsRenderer::drawPointStampPage(EngineStreamBinderSlot& binding, const EngineStampRunUV& run)
{
    const uint64_t n = run.count();
    if (n == 0 || !program_ || !backEnd_ || !params_.target || !run.page)
        return;
    if (!binding)
        binding.emplace(backEnd_->vertexBuffer());
    OglUtils::OglStreamBuffer& stream = binding->stream();
    // If nothing differs between stamps, the run is a single draw; if projections or sources vary,
    // uniforms must change in between and each stamp is its own draw. A run of 40 is then 40 draws
    // instead of 1.
    const uint64_t batch = (a0_ || a1_) ? 1 : n;
    // A location is -1 if the linked program does not use the attribute, hence the tests in
    // drawPiece.
    const GLint opacityLocation = program_->attributeLocations()[1];
    const GLint stampLocation = program_->attributeLocations()[6];
    // Offsets 12 and 16 are the opacity and the four floats behind it, right after the 12 bytes of
    // key and value.
    auto drawPiece = [&](uint64_t offset, uint64_t count) {
        if (opacityLocation >= 0) {
            glEnableVertexAttribArray(GLuint(opacityLocation));
            glVertexAttribPointer(GLuint(opacityLocation), 1, GL_FLOAT, GL_FALSE, GLsizei(kPointStride),
                reinterpret_cast<const void*>(uintptr_t(offset + 12)));
        }
        if (stampLocation >= 0) {
            glEnableVertexAttribArray(GLuint(stampLocation));
            glVertexAttribPointer(GLuint(stampLocation), 4, GL_FLOAT, GL_FALSE, GLsizei(kPointStride),
                reinterpret_cast<const void*>(uintptr_t(offset + 16)));
        }
        glDrawArrays(GL_POINTS, 0, GLsizei(count));
    };
    for (uint64_t k = 0; k < n; k += batch) {
        const uint64_t count = std::min(batch, n - k);
        const EngineStampItemUV& item = run.page->items()[run.first + k];
        // The first item speaks for the whole batch: larger batches occur only when no source
        // varies.
        prepareStampSources(stampKeyOf(&item), stampValueOf(&item));
        if (!state_)
            engagePoint();
        else if (a1_)
            rebindStampSources();
        DrawState& s = *state_;
        if (slots_[ColourSlot].flags & EngineStampsSourceSlot::UvTransform)
            if (const std::array<float, 9>* tr = slots_[ColourSlot].render->secondSurface())
                glUniformMatrix3fv(s.colTr, 1, GL_FALSE, tr->data());
        sendTransMult(stampOpacityProduct());
        if (a0_) {
            const uint32_t p
                = std::min<uint32_t>(projectionIndexOf(item.origin), uint32_t(params_.projectionCount - 1));
            glUniformMatrix4fv(s.projMat, 1, GL_FALSE, projections_[p].data());
            if (a3_)
                glUniformMatrix3fv(s.nrmMat, 1, GL_FALSE, normalMatrices_[std::min(p, normalMatrixCount_ - 1)].data());
            else if (rotation_)
                glUniform4fv(s.rotMat, 1, rotations_[std::min(p, rotationCount_ - 1)].data());
        }
        // Bound again for each batch, before the pointers are set, because the attribute setup is
        // recorded in whichever vertex array is bound.
        glBindVertexArray(s.vertexArray);
        binding->release();
        binding->bindBuffer(stream.buffer());
        // Across the ring's end the batch is drawn in two pieces.
        const uint64_t offset = stream.ringOffset(run.begin + k * kPointStride);
        // With room for 3 items before the ring's end, a batch of 5 is drawn as 3 at the offset
        // and 2 from the start. The division rounds down, so no item may straddle the end.
        const uint64_t first = std::min(count, (stream.capacity() - offset) / kPointStride);
        if (first > 0)
            drawPiece(offset, first);
        if (first < count)
            drawPiece(0, count - first);
        stampCounter_ += uint32_t(count);
    }
    // Placed after the last draw that reads the run, so the fence covers all of its bytes.
    stream.fence(run.end);
    // Only a full page with the flag set is flushed; partial pages wait for a later flush.
    if ((params_.flags & EngineStampsRenderParams::FlushFullPages) && n == kFullPage)
        glFlush();
    endLoop();
}

EngineStampsRenderParams stampsRenderParams(const EngineStampsRenderContext& context, EngineStampsEngineContext* engine)
{
    EngineStampsRenderParams p;
    // A negative mode becomes 0, coverage only. Below, the projection kind is held to 0 to 2,
    // where 2 means none, and a negative last index becomes 0.
    p.colourMode = uint32_t(std::max(context.mode, 0));
    // Copied without translation, which holds only because the two flag enums agree bit for bit,
    // as asserted at the top.
    p.flags = context.flags;
    p.engine = engine;
    p.target = context.outputTarget;
    p.stampCounterStart = uint32_t(context.position);
    p.colourSource = context.colourSource;
    p.transparencySource = context.transparencySource;
    p.stencilSource = context.stencilSource;
    p.projectionKind = uint32_t(std::clamp(context.strokeSpace, 0, 2));
    p.wrapMode = uint32_t(context.samplingWrap);
    // A pointer into the context's storage; the renderer's constructor copies the matrices.
    p.projections = context.instances.data();
    p.projectionCount = context.instanceCount;
    p.lastProjectionIndex = uint32_t(std::max(context.duplicates, 0));
    p.cullingAngle = context.cullingAngle;
    return p;
}

namespace {

EngineStampsEngineContext engineContextOf(const EngineStampsRenderContext& context)
{
    EngineStampsEngineContext e;
    e.backEnd = context.renderContext;
    // Without a texture set there is no mesh cache, and the 3D drawer then draws nothing. UV
    // stamps can still be drawn, but without the world maps.
    if (EngineTextureSetContext* set = context.textureSet) {
        e.meshCache = EngineMeshCache::acquire(*set);
        e.surfacePool = set->frame().backEnd().surfacePool;
        e.log2Width = set->resolutionLog2X();
        e.log2Height = set->resolutionLog2Y();
        e.normalSpace = set->tangentSpaceMode();
    }
    return e;
}

// A drawer builds its renderer when it first draws into a target (the consumer opens it before).
class StampsDrawerUV : public EngineStampDrawerUV
{
public:
    explicit StampsDrawerUV(EngineStampsRenderContext& context)
        : context_(context)
        , engine_(engineContextOf(context))
    {
    }
    void drawRun(EngineStreamBinderSlot& binder, const EngineStampRunUV& run) override
    {
        if (!context_.outputTarget)
            return;
        // Built once: the parameters are read from the context at this moment, and later changes
        // to it do not reach the renderer.
        if (!renderer_)
            renderer_.emplace(stampsRenderParams(context_, &engine_), EngineStampsRenderer::Kind::PointStamps);
        renderer_->drawPointStampPage(binder, run);
    }

private:
    EngineStampsRenderContext& context_;
    // Declared before the renderer, which keeps a pointer to it, so it is destroyed after the
    // renderer.
    EngineStampsEngineContext engine_;
    boost::optional<EngineStampsRenderer> renderer_;
};

// Offers three ways in, one for each mesh loop of the renderer: a list's queued ranges, one stamp
// over the whole mesh, and one single node.
class StampsDrawer3D : public EngineStampDrawer3D
{
public:
    explicit StampsDrawer3D(EngineStampsRenderContext& context)
        : context_(context)
        , engine_(engineContextOf(context))
    {
    }
    void drawList(EngineStreamBinderSlot& binder, EngineMeshStampList& list) override
    {
        auto* meshList = dynamic_cast<EngineMeshStampList3D*>(&list);
        if (meshList && renderer())
            renderer_->drawMeshStampRanges(binder, meshList->queue());
    }
    void drawStamp(EngineStreamBinderSlot& binder, const EngineStampItem3D& item) override
    {
        const EngineStampItem3D* one = &item;
        if (renderer())
            renderer_->drawMeshStampsWhole(binder, &one, 1);
    }
    void drawNode(EngineStreamBinderSlot& binder, EngineMeshStampList&, const EngineStampsTriangleEntry& node) override
    {
        if (!node.page || !renderer())
            return;
        // Wraps the node as an array of one, so it takes the same path as longer arrays. The entry
        // lives on the stack, which is enough because the draw call does not keep it.
        const EngineStampsMeshEntry entry { EngineStampPage3D::from(node.page)->items(), node.stampIndex,
            node.range.begin, node.range.end };
        renderer_->drawMeshStampArray(binder, &entry, &entry + 1);
    }

private:
    // Checks target and mesh cache on each call, so the result can be null even after a renderer
    // was built. Callers have to test it.
    EngineStampsRenderer* renderer()
    {
        if (!context_.outputTarget || !engine_.meshCache)
            return nullptr;
        if (!renderer_)
            renderer_.emplace(stampsRenderParams(context_, &engine_), EngineStampsRenderer::Kind::MeshStamps);
        return &*renderer_;
    }

    EngineStampsRenderContext& context_;
    EngineStampsEngineContext engine_;
    boost::optional<EngineStampsRenderer> renderer_;
};

// Without a texture set (no mesh) every stamp goes to the whole-mesh path, which draws nothing.
class NoMeshStampList : public EngineMeshStampList
{
public:
    bool belongsToMesh() const override { return true; }
    EngineStampBox3D stampBox(EngineStampPage3D* page, uint64_t index) const override
    {
        return stampBox3D(page, index, 0.f);
    }
    // Turns each query down and holds no nodes, so there are no triangle ranges to draw.
    bool acceptsQuery(const EngineStampBox3D&) const override { return false; }
    void add(EngineRoiStampAddContext&, const EngineStampBox3D&) override { }
    uint64_t nodeCount() const override { return 0; }
    int64_t firstPageSerial() const override { return -1; }
    void clear() override { }
};

} // namespace

std::unique_ptr<EngineStampDrawerUV> EngineStampsDrawing::createDrawerUV(EngineStampsRenderContext& context)
{
    return std::make_unique<StampsDrawerUV>(context);
}

std::unique_ptr<EngineStampDrawer3D> EngineStampsDrawing::createDrawer3D(EngineStampsRenderContext& context)
{
    return std::make_unique<StampsDrawer3D>(context);
}

std::unique_ptr<EngineMeshStampList> EngineStampsDrawing::createStampList3D(EngineStampsRenderContext& context)
{
    // Creating the real list can fail even with a texture set; the empty list then takes its
    // place, so the caller gets a valid object either way.
    if (context.textureSet)
        if (std::unique_ptr<EngineMeshStampList3D> list = EngineMeshStampList3D::create(*context.textureSet))
            return list;
    return std::make_unique<NoMeshStampList>();
}

} // namespace Qvx::PaintEngine
