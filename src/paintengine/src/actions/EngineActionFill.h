#pragma once

// The mirror of a fill action: per material channel it takes the channel's source (a colour, a bitmap, a
// procedural output, a reference), projects it into the texture set's UV space (UV, planar, tri-planar,
// spherical, cylindrical with or without caps), limits it by the selection and composites it over what lies
// below. Each branch has a fill node and a blend node: at Normal or Passthru and full opacity the fill node
// composites by itself (direct), otherwise the blend node composites the fill node's output (blended). A
// plain colour that covers every texel writes one uniform tile instead of drawing. Engine thread only.

#include "paintdata/src/DataActions.h"
#include "paintengine/src/actions/EngineSourcesList.h"
#include "paintengine/src/mirrors/EngineActionBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"
#include "paintengine/src/tiles/EngineFillPrograms.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

#include <array>
#include <boost/container/static_vector.hpp>
#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

class EngineMeshCache;
class EngineSourceRender;

class EngineActionFill : public EngineActionBase, public EngineSourcesList
{
public:
    // The positions of the document fill's own fields.
    enum MemberIndices : uint32_t
    {
        Sources = 0,
        Projection = 1,
        UvTransformation0 = 2,
        UvTransformation1 = 3,
        DddPosition = 4,
        DddEulerAngles = 5,
        DddSize = 6,
        DddWrap = 7,
        Filtering = 8,
        UvSamplingWrap = 9,
        SideHardness = 10,
        PerChannelBlending = 11,
        DepthCulling = 12,
        DepthCullingHardness = 13,
        BackfaceCulling = 14,
        BackfaceCullingAngle = 15,
        BackfaceCullingHardness = 16,
    };
    class Members;
    class DagNode;
    class DagBranch;
    class TileRendererBase;

    EngineActionFill(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The sources go first, then the branches with the action base.
    ~EngineActionFill() override;

    // The fill's own fields all have entries; what reaches here changes nothing.
    void onUnhandledChange(const EngineChangeSet*) override { }
    const EngineObjectBase::Members* members() const override;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;
    // Relinks every branch, then hands the folded change to them.
    void applyChanges(EngineUpdateContext& context) override;

    // A change of a source is one of the fill's own.
    void sourcesChanged(const MemberChange& change) override { pushChange(change); }

    // The first perChannelBlending entry sharing a bit with the channel (channel 0: the first entry), else
    // Disable at 1.0.
    EngineBlending blendingFor(uint32_t channel) const;
    // Direct or blended topology for the branch's blending; pass-through without a source.
    void relink(DagBranch& branch);
    // beforeChange of the UV transformations: a change of translation, rotation or scale redoes everything.
    void commitUvTransformation(uint32_t field, const MemberNotification& notification);
    // afterChange of perChannelBlending: only the blend nodes whose blending changed re-render.
    void onPerChannelBlendingChanged();
    void syncSources(EngineObjectContext& context);

    const PaintData::DataActionFill& copy() const;
    const EngineChildList<EngineSourceBase>& sources() const { return sources_; }
    DagBranch* fillBranch(uint32_t channel) const;

private:
    EngineChildList<EngineSourceBase> sources_;
};

// The node that draws the fill of one channel.
class EngineActionFill::DagNode : public EngineDagNodeBase
{
public:
    DagNode(EngineActionFill& action, uint32_t channel);

    // Keeps its cache over a partial input change and redraws regions.
    uint32_t jobTraits() const override { return 24; }
    uint32_t traits() const { return jobTraits(); }
    uint32_t nodeCapabilities() const { return jobTraits(); }
    // The source arrives through the source renderer, never on input 1.
    bool usesInput(uint32_t index) const override { return index != 1; }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    EngineActionFill* action;
};

class EngineActionFill::DagBranch : public EngineActionBase::DagBranch
{
public:
    DagBranch(EngineActionFill& action, uint32_t channel);
    ~DagBranch() override;

    // The fill node takes the keep mask when the change concerns the channel; the blend node is left alone.
    void update(EngineChannelChange& change) override;
    bool isDirect() const { return resultBridge.pin() == &fillNode; }

    DagNode fillNode;
    EngineDagNodeBlend blendNode;
};

// Draws one output tile of a fill node: UV projection through the tile's block grid, the 3-D projections by
// drawing the mesh at its UVs. All switches and matrices are fixed at construction.
class EngineActionFill::TileRendererBase : public EngineTileRendererBinaryBase
{
public:
    TileRendererBase(const EngineTileRendererContext& context, const EngineActionFill& action,
        std::unique_ptr<EngineSourceRender> render, EngineMeshCache* mesh, int32_t tangentSpaceMode);
    ~TileRendererBase() override;

    bool holdsSourceTexture() const { return sourceTexture_ != nullptr; }

    EngineFillSettings settings;
    EngineFillFeatures features;
    OglUtils::OglProgram* program = nullptr;
    boost::container::static_vector<std::array<float, 9>, 2> uvMatrices;
    boost::container::static_vector<std::array<float, 4>, 2> normalMatrices;
    std::array<float, 16> positionMatrix {};
    std::array<float, 9> normalTransform {};

protected:
    void renderTileImpl(EngineTilePosition tile);

private:
    void draw(EngineTilePosition tile, const EngineRect& rect);
    void bindSourceTexture(const OglUtils::OglProgram::Binder& binder,
        boost::optional<OglUtils::OglProgram::TextureBinding>& binding) const;
    void setCommonUniforms(const OglUtils::OglProgram::Binder& binder, const std::array<float, 4>& placement) const;

    const PaintData::DataActionFill& data_;
    std::unique_ptr<EngineSourceRender> render_;
    const EngineTiledSurface* sourceTexture_ = nullptr;
    EngineMeshCache* mesh_;
};

class EngineActionFill::Members : public EngineObjectBase::MembersBase<EngineActionFill, 17>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
