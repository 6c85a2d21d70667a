/*
 * Fills channels with a source's colour or texture, laid on through UV space or projected over the
 * mesh. Each channel's branch owns a fill node and a blend node, and relink() picks which of them,
 * or the plain input, is the result. To render, the fill node first renders its source, then
 * queues either a uniform-colour renderer or a full one whose settings select the shader, the
 * matrices and the drawing path. Blending and sources must be current before relink() runs,
 * because it reads both.
 */
#include "paintengine/src/actions/EngineActionFill.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSamplingCost.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineSourceRender.h"
#include "paintengine/src/mirrors/EngineSourceRendererBase.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineDagNodeReader.h"
#include "paintengine/src/tiles/EngineDagNodeUniform.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"

#include <cmath>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

const EngineActionFill::Members kMembers;

// Nothing is put between the pieces, so each one has to bring its own line breaks.
std::string joined(const std::vector<std::string>& pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

// Float equality on every component; a NaN is never equal.
bool sameUvTransform(const PaintData::Data2DTransformation& a, const PaintData::Data2DTransformation& b)
{
    return a.translation.x() == b.translation.x() && a.translation.y() == b.translation.y() && a.rotation == b.rotation
        && a.scale.x() == b.scale.x() && a.scale.y() == b.scale.y();
}

bool sameBlending(const EngineBlending& a, const EngineBlending& b)
{
    // An exact comparison: a NaN opacity never matches, so such a channel is set and linked anew
    // on each blending change.
    return a.mode == b.mode && a.opacity == b.opacity;
}

std::array<float, 3> float3(const PaintData::Float3& v)
{
    return { v.x(), v.y(), v.z() };
}

} // namespace

EngineActionFill::Members::Members()
    : MembersBase(PaintData::DataActionFill::staticDescriptor(), &EngineActionBase::Members::instance())
{
    // Shared by the fields whose change always calls for a new render. The two UV transformations
    // and the blending list have handlers of their own that first check whether anything differs.
    const auto pushDirty = [](EngineActionFill& a, const MemberNotification& n) { CommitPushDirty(a, n); };
    entry(Sources).setter = [](EngineActionFill& a, EngineObjectContext& c) { a.syncSources(c); };
    entry(Sources).onChange = pushDirty;
    entry(Projection).onChange = pushDirty;
    // This has to be a preChange hook: the handler compares the copy still held with the incoming
    // values. Once the copy had taken them, the two would match and the change would be missed.
    entry(UvTransformation0).preChange
        = [](EngineActionFill& a, const MemberNotification& n) { a.commitUvTransformation(0, n); };
    entry(UvTransformation1).preChange
        = [](EngineActionFill& a, const MemberNotification& n) { a.commitUvTransformation(1, n); };
    // The loop relies on the member indices from DddPosition to SideHardness being consecutive; a
    // member inserted between them gets this handler too. The same holds for the culling range
    // below.
    for (uint32_t i = DddPosition; i <= SideHardness; ++i)
        entry(i).onChange = pushDirty;
    entry(PerChannelBlending).onChange
        = [](EngineActionFill& a, const MemberNotification&) { a.onPerChannelBlendingChanged(); };
    for (uint32_t i = DepthCulling; i <= BackfaceCullingHardness; ++i)
        entry(i).onChange = pushDirty;
}

const EngineActionFill::Members& EngineActionFill::Members::instance()
{
    return kMembers;
}

EngineActionFill::EngineActionFill(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionBase(owner, copy)
    , EngineSourcesList(sources_)
{
}

EngineActionFill::~EngineActionFill()
{
    // Runs before any member or base is torn down, so the child sources go while their owner is
    // still whole.
    sources_.clear();
}

const EngineObjectBase::Members* EngineActionFill::members() const
{
    return &Members::instance();
}

const PaintData::DataActionFill& EngineActionFill::copy() const
{
    // The cast is unchecked, so the constructor must have been given a DataActionFill.
    return *static_cast<const PaintData::DataActionFill*>(snapshot());
}

EngineActionFill::DagBranch* EngineActionFill::fillBranch(uint32_t channel) const
{
    const auto it = branches().find(channel);
    // Null means the channel has no branch. The cast relies on createBranch(), which makes this
    // class's branch type.
    return it == branches().end() ? nullptr : static_cast<DagBranch*>(it->second);
}

EngineCompositingBase::DagBranch* EngineActionFill::createBranch(uint32_t channel)
{
    return new DagBranch(*this, channel); // entered into the branch map, which owns it
}

void EngineActionFill::applyChanges(EngineUpdateContext& context)
{
    // The sources may have come or gone since the last update, so the links are set before the
    // base class applies the changes.
    for (auto& entry : branches())
        relink(*static_cast<DagBranch*>(entry.second));
    EngineActionBase::applyChanges(context);
}

// The first matching entry wins, so order matters where channel masks overlap. With masks 1 and 6,
// channel 4 takes the second entry and channel 8 none, which gives BlendDisable at opacity 1.
// Channel 0 takes the first entry whatever its mask.
EngineBlending EngineActionFill::blendingFor(uint32_t channel) const
{
    const auto& entries = copy().perChannelBlending;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (channel == 0 || (entries[i].channelTypes & channel) != 0)
            return { uint32_t(entries[i].blendingMode), entries[i].opacity };
    }
    return { BlendDisable, 1.0f };
}

// Chooses between three wirings: the plain input without a source, the fill node alone for a
// simple blend, and the blend node otherwise. It reads the blending stored in the blend node, so
// setBlending() has to come first.
void EngineActionFill::relink(DagBranch& branch)
{
    if (!sourceFor(branch.channel)) {
        branch.resultBridge.connect(&branch.inputBridge);
        return;
    }
    const EngineBlending& b = branch.blendNode.blending();
    // At full opacity these two modes need no blend pass: the fill node reads background and mask
    // itself and becomes the result. Normal at opacity 0.5 fails the test and takes the blend
    // node.
    if ((b.mode == BlendNormal || b.mode == BlendPassthru) && b.opacity == 1.0f) {
        branch.fillNode.input(0).connect(&branch.inputBridge);
        branch.fillNode.input(2).connect(&branch.maskBridge);
        branch.resultBridge.connect(&branch.fillNode);
    } else {
        // The blend node already reads the background and the mask. The fill node must drop both,
        // or the mask would be applied twice and the background would be part of the fill being
        // blended.
        branch.fillNode.input(0).connect(nullptr);
        branch.fillNode.input(2).connect(nullptr);
        branch.resultBridge.connect(&branch.blendNode);
    }
    attachNode(branch.fillNode, branch.fillNode.channel());
}

void EngineActionFill::commitUvTransformation(uint32_t field, const MemberNotification& notification)
{
    // Without new values there is nothing to compare, and nothing is marked dirty.
    const auto* committed = static_cast<const PaintData::DataActionFill*>(notification.newValues);
    if (!committed)
        return;
    const PaintData::DataActionFill& d = copy();
    // Writing back an equal transformation causes no new render. A NaN component never compares
    // equal, so it always does.
    const bool same = field == 0 ? sameUvTransform(d.uvTransformation0, committed->uvTransformation0)
                                 : sameUvTransform(d.uvTransformation1, committed->uvTransformation1);
    if (!same)
        commitPushDirty(*this);
}

void EngineActionFill::onPerChannelBlendingChanged()
{
    for (auto& entry : branches()) {
        auto& branch = *static_cast<DagBranch*>(entry.second);
        const EngineBlending wanted = blendingFor(branch.channel);
        // Channels whose blending stays the same are skipped and keep their links and state.
        if (sameBlending(wanted, branch.blendNode.blending()))
            continue;
        // The order matters: relink() picks the wiring from the blending stored here, and the node
        // is flagged once its links are final.
        branch.blendNode.setBlending(wanted);
        relink(branch);
        branch.blendNode.setFlags(0);
    }
}

void EngineActionFill::syncSources(EngineObjectContext& context)
{
    syncChildList(sources_, copy().sources, this, context);
}

EngineActionFill::DagNode::DagNode(EngineActionFill& owner, uint32_t channel)
    : EngineDagNodeBase(&owner, channel)
    , action(&owner)
{
}

EngineActionFill::DagBranch::DagBranch(EngineActionFill& action, uint32_t channel)
    : EngineActionBase::DagBranch(action, channel)
    , fillNode(action, channel)
    , blendNode(&action, channel, action.blendingFor(channel))
{
    // The blend node's inputs are wired here whichever path is in use; relink() changes just the
    // fill node's inputs and the result. The blend node must already hold its blending at that
    // point, which the initialiser above sees to.
    blendNode.input(0).connect(&inputBridge);
    blendNode.input(1).connect(&fillNode);
    blendNode.input(2).connect(&maskBridge);
    action.relink(*this);
}

EngineActionFill::DagBranch::~DagBranch()
{
    // Nothing reads the nodes once the result bridge lets go of them.
    resultBridge.connect(nullptr);
}

void EngineActionFill::DagBranch::update(EngineChannelChange& change)
{
    // A branch for channel 0 takes every change. Others need a shared bit: a change mask of 6
    // reaches channels 2 and 4 but not 1.
    if (channel == 0 || (uint32_t(change.channelMask) & channel) != 0)
        fillNode.setFlags(change.mask);
}

// Renders the source first, because its outcome decides the rest: without a texture the fill may
// reduce to one colour for the whole output, which needs neither mesh nor shader pass.
void EngineActionFill::DagNode::createTileRenderer(EngineNodeRenderContext& context)
{
    const PaintData::DataActionFill& d = action->copy();
    const EngineTileRendererContext rendererContext = tileRendererContext(context, *this);
    const uint32_t components = rendererContext.format.count;

    EngineSourceRequest request;
    // A four-component output asks for layout 4; one, two or three components ask for 3.
    request.layout = components == 4 ? 4 : 3;
    request.colorSpace = 0;
    request.channelType = int32_t(channel());
    request.alphaType = 1;
    request.mipmapped = 1;
    std::unique_ptr<EngineSourceRender> render;
    // A source that reads other nodes (a reference) renders from their finished output: what is queued goes first.
    if (context.queue && action->hasListeners())
        context.queue->flush();
    {
        // Both the lookup of the source renderer and its render happen inside this scope. The
        // result is declared outside so that it outlives the scope; it stays null when no renderer
        // answers the request.
        EngineSourcesContainer::RenderScope scope(*action, context.job);
        if (EngineSourceRendererBase* renderer = action->rendererFor(request)) {
            EngineSourceVariation variation;
            // The output size travels as powers of two: a width of 1024 is passed as 10.
            variation.words = { 0, 0, 0, uint32_t(rendererContext.widthLog2), uint32_t(rendererContext.heightLog2) };
            render = renderer->render(context.renderContext, variation, {});
        }
    }
    // Inputs from 3 on feed the source render, not this node's renderer.
    for (uint32_t i = 3; i < uint32_t(inputCount()); ++i) {
        EngineDagNodeReader reader(*this, i);
        reader.consumeAllTiles();
    }

    // Gathers what decides whether one colour can stand for the output. The two input flags tell
    // whether the job has a context for the background and for the mask.
    EngineFillUniformQuery query;
    query.hasTexture = render && render->surface();
    query.projection = int32_t(d.projection);
    query.dddWrap = int32_t(d.dddWrap);
    query.uvSamplingWrap = int32_t(d.uvSamplingWrap);
    query.depthCulling = d.depthCulling;
    query.backfaceCulling = d.backfaceCulling;
    query.normalSpace = channel() == kFillNormalChannel && components == 4;
    query.input0 = context.job && context.job->inputContext(0);
    query.input2 = context.job && context.job->inputContext(2);
    std::unique_ptr<EngineTileRendererBase> tileRenderer;
    if (fillWritesUniformTile(query)) {
        // The colour is copied before the source render is released below. Without a render it is
        // all zero, which is transparent.
        const std::array<float, 4> colour = render ? render->color : std::array<float, 4> { 0.f, 0.f, 0.f, 0.f };
        render.reset();
        tileRenderer = std::make_unique<EngineDagNodeUniform::TileRenderer>(rendererContext, colour);
    } else {
        // The mesh is acquired just for projections other than UV and needs a texture set. When it
        // stays null for such a projection, draw() returns early.
        EngineMeshCache* mesh = nullptr;
        int32_t tangentSpaceMode = 0;
        if (context.textureSet) {
            tangentSpaceMode = context.textureSet->tangentSpaceMode();
            if (d.projection != PaintData::DataProjection_UV)
                mesh = EngineMeshCache::acquire(*context.textureSet);
        }
        tileRenderer = std::make_unique<EngineTileRendererImpl<TileRendererBase>>(
            rendererContext, *action, std::move(render), mesh, tangentSpaceMode);
    }
    // Without a queue the renderer is destroyed on return, along with the source render it may
    // hold.
    if (context.queue)
        context.queue->addOwned(std::move(tileRenderer));
}

EngineActionFill::TileRendererBase::TileRendererBase(const EngineTileRendererContext& context,
    const EngineActionFill& action, std::unique_ptr<EngineSourceRender> render, EngineMeshCache* mesh,
    int32_t tangentSpaceMode)
    : EngineTileRendererBinaryBase(context)
    , data_(action.copy())
    , render_(std::move(render))
    , mesh_(mesh)
{
    // The steps build on each other: settings give the features, the features decide which
    // matrices are needed, and both together give the shader text. A setting changed after that
    // would no longer match the program.
    const PaintData::DataActionFill& d = data_;
    sourceTexture_ = render_ ? render_->surface() : nullptr;
    // Just tile (0, 0) of the source is ever bound, so a surface without it counts as no texture
    // and the plain colour is used.
    if (sourceTexture_ && !sourceTexture_->tileAt(0, 0))
        sourceTexture_ = nullptr;
    settings.projection = int32_t(d.projection);
    settings.uvSamplingWrap = int32_t(d.uvSamplingWrap);
    settings.dddWrap = int32_t(d.dddWrap);
    settings.filtering = int32_t(d.filtering);
    settings.depthCulling = d.depthCulling;
    settings.backfaceCulling = d.backfaceCulling;
    settings.components = context.format.count;
    settings.channel = context.node ? context.node->channel() : 0;
    settings.hasTexture = sourceTexture_ != nullptr;
    settings.textureComponents
        = sourceTexture_ ? OglUtils::internalFormatInfo(sourceTexture_->desc().internalFormat).count : 4;
    settings.input0 = input0.surface != nullptr;
    settings.input2 = input2.surface != nullptr;
    settings.tangentSpaceMode = tangentSpaceMode;
    features = fillFeatures(settings);

    // The second UV transformation is used by this projection alone. Its matrices are added after
    // the first ones, and setCommonUniforms() relies on that order when it pairs them with uniform
    // names.
    const bool caps = settings.projection == FillProjectionCylindricalCaps;
    const auto uvMatrix = [](const PaintData::Data2DTransformation& t) {
        return fillUvMatrix(t.translation.x(), t.translation.y(), t.rotation, t.scale.x(), t.scale.y());
    };
    // Normals follow the rotation but not the translation or scale. The angle is in radians: a
    // quarter turn gives about { 0, -1, 1, 0 }.
    const auto normalRotation = [](const PaintData::Data2DTransformation& t) {
        const float c = std::cos(t.rotation);
        const float s = std::sin(t.rotation);
        return std::array<float, 4> { c, -s, s, c };
    };
    if (features.uvMatrices) {
        uvMatrices.push_back(uvMatrix(d.uvTransformation0));
        if (caps)
            uvMatrices.push_back(uvMatrix(d.uvTransformation1));
    }
    if (features.normalSpace) {
        normalMatrices.push_back(normalRotation(d.uvTransformation0));
        if (caps)
            normalMatrices.push_back(normalRotation(d.uvTransformation1));
    }
    if (features.transform3d) {
        // The normal matrix is derived from the position matrix, so this one has to be set first.
        positionMatrix = fillPositionMatrix(float3(d.dddPosition), float3(d.dddEulerAngles), float3(d.dddSize));
        if (features.tangentFrame)
            normalTransform = fillNormalMatrix(positionMatrix);
    }
    program = renderContext->programs().program(joined(fillVertexPieces(settings, features)),
        joined(fillFragmentPieces(settings, features)), fillAttributes(features));
    flags = sourceTexture_ ? 1u : 0u;
}

EngineActionFill::TileRendererBase::~TileRendererBase() = default;

// Settles the cheap cases first: an unchanged tile ends at once, and a tile the fill does not
// reach shares the background's. Paths that go on must consume the inputs, report the change and
// end the tile, in that order.
void EngineActionFill::TileRendererBase::renderTileImpl(EngineTilePosition tile)
{
    EngineTileOutputWriter::Tile t = output.beginTile(tile);
    const EngineTileRect tr = output.tileRect(tile);
    const EngineRect all = outputTileRect();
    const EngineRect update = output.incremental ? t.update : all;
    if (endUnchangedTile(t, tile))
        return;
    // A fill that brings nothing here leaves the background as it is: its tile is shared, or the tile is empty.
    const bool noFill = !render_ || !(render_->color[3] > 0.0f) || (input2.surface && input2.tileBounds(tr).isEmpty());
    if (noFill) {
        const EngineSurfaceRef* share = nullptr;
        // A background tile can stand in for an output tile just when both surfaces have the same
        // mode. If there is none to share, the slot gets a new surface instead.
        if (input0.surface && input0.surface->mode() == output.surface().mode())
            share = &input0.surface->tileAt(tile.column, tile.row);
        // The slot may have held a drawn tile before, so its whole content counts as replaced, cut
        // down to the update area when reported.
        EngineRect changed = all;
        if (share && *share)
            *t.slot = *share;
        else
            *t.slot = newOutputSurface();
        consumeInputs(tile);
        output.reportChanged(t, changed.intersected(update));
        output.endTile(t);
        return;
    }
    // An earlier pass may have put the background's own tile in this slot. Drawing into it would
    // alter the background too, so the output gets a private tile first.
    if (*t.slot)
        output.makePrivate(t);
    // The mesh path clears what it draws into, so it always draws the whole tile.
    const EngineRect r = (features.uvProjection && output.clipToUpdate) ? update : all;
    draw(tile, r);
    consumeInputs(tile);
    // The mesh path redraws the whole tile, yet just the part inside the update area is reported
    // as changed.
    output.reportChanged(t, r.intersected(update));
    output.endTile(t);
}

// The binding is written into the caller's optional because it has to stay alive until the draw is
// done. It stays empty without a texture, and setCommonUniforms() then sends the colour instead.
void EngineActionFill::TileRendererBase::bindSourceTexture(
    const OglProgram::Binder& binder, boost::optional<OglProgram::TextureBinding>& binding) const
{
    if (!sourceTexture_)
        return;
    const EngineSurface* surface = sourceTexture_->tileAt(0, 0).get();
    const bool nearest = settings.filtering == 1;
    const bool mipmaps = sourceTexture_->desc().hasMipmaps();
    // Bit 1 repeats along S and bit 2 along T, so a wrap of 1 repeats in S and clamps in T.
    // Without repeat, UV fills and single-channel sources extend their edge texels, while other
    // projected fills read the border colour outside the source.
    const auto wrap = [&](int32_t bit) -> GLint {
        if (features.wrap & bit)
            return GL_REPEAT;
        return (features.singleChannelSource || features.uvProjection) ? GL_CLAMP_TO_EDGE : GL_CLAMP_TO_BORDER;
    };
    const OglSamplerParam params[] = {
        { GL_TEXTURE_MIN_FILTER, GLint(nearest ? GL_NEAREST : (mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)) },
        { GL_TEXTURE_MAG_FILTER, GLint(nearest ? GL_NEAREST : GL_LINEAR) },
        { GL_TEXTURE_WRAP_S, wrap(1) },
        { GL_TEXTURE_WRAP_T, wrap(2) },
        // The sampler leaves anisotropy out where the context lacks the extension.
        { GL_TEXTURE_MAX_ANISOTROPY_EXT, nearest ? 1 : engineAnisotropy(4) },
        { GL_TEXTURE_LOD_BIAS, 0, { settings.filtering == 0 ? -1.5f : 0.0f, 0.f, 0.f, 0.f } },
    };
    binding.emplace(binder, "usrcsmp", surface->texture().name(), std::begin(params), std::end(params));
    if (settings.filtering == 2) {
        const float w = float(sourceTexture_->desc().width);
        const float h = float(sourceTexture_->desc().height);
        // The shader gets the size and its reciprocal together: 512 by 256 gives { 512, 256,
        // 1/512, 1/256 }.
        const GLfloat size[4] = { w, h, 1.0f / w, 1.0f / h };
        setVec4(binder.uniform("usrcsize"), size);
    }
}

void EngineActionFill::TileRendererBase::setCommonUniforms(
    const OglProgram::Binder& binder, const std::array<float, 4>& placement) const
{
    // The source's alpha serves as the fill's opacity, with a texture as well as without. A
    // missing render yields zero.
    const std::array<float, 4> colour = render_ ? render_->color : std::array<float, 4> { 0.f, 0.f, 0.f, 0.f };
    if (!sourceTexture_)
        setVec3(binder.uniform("ucolor"), colour.data());
    setFloat(binder.uniform("uopacity"), colour[3]);
    // The placement holds scale x, scale y, offset x and offset y. As a column-major matrix it
    // takes a tile position to output UV: with { 0.25, 0.25, 0.5, 0 }, x from 0 to 1 covers u from
    // 0.5 to 0.75.
    const std::array<float, 9> tilePlacement { placement[0], 0.f, 0.f, 0.f, placement[1], 0.f, placement[2],
        placement[3], 1.f };
    // There are two names, so the matrix lists may hold two entries at most; the constructor adds
    // no more.
    const char* const uvNames[2] = { "utrmat0", "utrmat1" };
    for (std::size_t i = 0; i < uvMatrices.size(); ++i) {
        // A UV fill starts from positions within the tile, so the placement is folded into the
        // matrix. The mesh path sends the matrix unchanged, as its tile placement goes into the
        // separate target transform.
        const std::array<float, 9> m = features.uvProjection ? multiply3(uvMatrices[i], tilePlacement) : uvMatrices[i];
        setMat3(binder.uniform(std::string(uvNames[i])), m.data());
    }
    const char* const normalNames[2] = { "unormalmat0", "unormalmat1" };
    for (std::size_t i = 0; i < normalMatrices.size(); ++i)
        setVec4(binder.uniform(std::string(normalNames[i])), normalMatrices[i].data());
}

// Takes one of two paths. UV fills leave binding and drawing to the cursor set; projected fills
// bind their inputs here and draw the mesh laid out in UV space, with the tile acting as a window
// onto it.
void EngineActionFill::TileRendererBase::draw(EngineTilePosition tile, const EngineRect& rect)
{
    const bool uv = features.uvProjection;
    if (!program || !program->id())
        return;
    if (!uv && (!mesh_ || !mesh_->meshBuffers().mesh()))
        return;
    // For the mesh path the cursors are marked as bound by the caller, which is why background and
    // mask are bound by hand further down.
    const uint32_t perFragment = uv ? 0u : (EngineTileReadCursor::UnpackedRead | EngineTileReadCursor::CallerBound);
    EngineTileReadCursor background(&input0, perFragment);
    EngineTileReadCursor mask(&input2, perFragment | EngineTileReadCursor::MissingIsOne);
    // Declared ahead of the cursor set and the texture binding, so the source stays pinned until
    // both are gone.
    const EngineSurfacePin pin(sourceTexture_ ? sourceTexture_->tileAt(0, 0).get() : nullptr);
    boost::optional<EngineTileCursorSet> set;
    const EngineTileRect tileRect = output.tileRect(tile);
    set.emplace(EngineTilePassDesc { &output.surface(), tileRect, rect, 0 },
        std::initializer_list<EngineTileReadCursor*> { &background, &mask });
    // The source binding is made from this binder and declared after it, so it is released first.
    OglProgram::Binder binder(*program);
    boost::optional<OglProgram::TextureBinding> source;
    bindSourceTexture(binder, source);
    const std::array<float, 4> placement = destinationUvTransform(set->output());
    setCommonUniforms(binder, placement);
    if (uv) {
        set->bindAndDraw(binder);
        return;
    }
    // Without an output tile there is no target to draw into.
    if (!set->output().tile())
        return;
    // Maps UV to clip space so that this tile's part of UV fills the viewport from -1 to 1. With
    // scale 0.25 and offset 0.5 the factor is 8 and the shift -5: u = 0.5 gives -1 and u = 0.75
    // gives 1.
    const GLfloat target[4] = { 2.0f / placement[0], 2.0f / placement[1], -2.0f * placement[2] / placement[0] - 1.0f,
        -2.0f * placement[3] / placement[1] - 1.0f };
    setVec4(binder.uniform("uuvtrgtr"), target);
    // From here on uniforms are sent under the same feature flags that went into the shader text,
    // so the two must change together.
    if (features.transform3d)
        setMat4(binder.uniform("upostr"), positionMatrix.data());
    if (features.depthCulling)
        setFloat(binder.uniform("uwculling"), data_.depthCullingHardness);
    if (features.angleCulling) {
        const std::array<float, 2> fade = fillAngleCulling(data_.backfaceCullingAngle, data_.backfaceCullingHardness);
        setFloat(binder.uniform("uanglecullbeg"), fade[0]);
        setFloat(binder.uniform("uanglecullend"), fade[1]);
    }
    if (features.sideBlending)
        setFloat(binder.uniform("usidesmooth"), fillSideSmooth(data_.sideHardness));
    if (features.tangentFrame)
        setMat3(binder.uniform("unrmtr"), normalTransform.data());
    // The background goes to source slot 0 and the mask to slot 1, under the same settings the
    // program was built with.
    if (settings.input0)
        bindSourceWithUvTransform(binder, 0, background, set->output(), background.tileUvTransform());
    if (settings.input2)
        bindSourceWithUvTransform(binder, 1, mask, set->output(), mask.tileUvTransform());

    OglStates states;
    renderContext->bindRenderTarget(set->output().targetTexture(), states);
    set->output().setViewport(states);
    OglContextData& gl = *renderContext->glState();
    gl.setStates(states);
    // Texels that no triangle covers end up transparent. Just the colour buffer is cleared, so the
    // depth value given here has no effect.
    gl.clear({ 0.f, 0.f, 0.f, 0.f }, 1.f, GL_COLOR_BUFFER_BIT);
    // The vertex array lives for this one draw and must be bound before the mesh sets up its
    // attributes, since that setup is recorded in it.
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    {
        // The inner scope ends the mesh binder while the vertex array is still bound; unbinding
        // and deleting follow.
        const OglMesh& mesh = *mesh_->meshBuffers().mesh();
        const OglMesh::Binder meshBinder(mesh, program->attributeLocations());
        meshBinder.drawElements(GL_TRIANGLES);
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
}

} // namespace Qvx::PaintEngine
