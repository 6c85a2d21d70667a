#pragma once

// One image a client of the paint engine asked for: one channel of one compositing object of the document
// mirror (read from the pin that produces the channel, so that any change upstream marks the output dirty), or
// a texture the client supplied, processed in the context of one texture set. Every frame that needs it, the
// output asks the render job of its source node to keep its result flattened, then resolves that result into
// its own tiled surface with the post-processing its settings ask for: alpha premultiplication or matting,
// padding outside the UV islands, dilation across UV seams, green flip, the slope of a height image, and
// resampling to a power-of-two size. The front end's result then takes the textures out of that surface.
//
// Engine thread only, inside a frame or inside the back end's change handling; no locks.

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineDagDirtyBase.h"
#include "paintengine/src/core/EngineResult.h"
#include "paintengine/src/core/EngineTiledSurface.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Qvx::PaintEngine {

class EngineBackEnd;
class EngineCompositingBase;
class EngineDagNodeBase;
class EngineDagNodeContext;
class EngineDirtyTileGrid;
class EngineObjectRegistry;
class EngineSurface;
class EngineSurfacePool;
class EngineSurfaceReaderBase;
class EngineTextureSetContext;
class EngineTileRendererQueue;
struct EngineMeshMaps;

// What a client passes for a channel output.
struct EngineChannelOutputRequest
{
    uint64_t objectUid = 0; // the document object whose channel is wanted
    // Only prints its indices over the image when not (0, 0) and a post-processing pass runs.
    std::array<int32_t, 2> uvTile { 0, 0 };
    std::array<int32_t, 2> log2Size { -1, -1 }; // a negative value: the source's size
    int32_t channelType = 0; // one DataChannelType bit
    int32_t pinSelector = 0; // 0 the object's result, 1 what lies below it, 2 what its result node blends over
};

// A client texture processed in the context of one texture set.
struct EngineMaterialOutputRequest
{
    OglUtils::OglTexture texture;
    uint64_t objectUid = 0; // stored, not used for connecting
    std::array<int32_t, 2> uvTile { 0, 0 };
    std::array<int32_t, 2> log2Size { -1, -1 };
    int32_t channelType = 0;
    int32_t pinSelector = 0;
    uint64_t materialUid = 0; // the texture set's engine material
};

struct PostProcessSettings
{
    enum Kind : int32_t
    {
        Never = 0, // never computed
        Flattened = 1, // one texture, always flattened; without a source, the channel's default colour
        Single = 2, // one texture; an empty source gives an empty surface unless matte or colour padding
        SingleSkippable = 3, // as 2; a frame may skip it when its source reports nothing dirty
        Tiled = 4, // post-processed tile by tile when the source has a dirty grid; otherwise as 3
    };
    enum AlphaMode : int32_t
    {
        AlphaNone = 0,
        AlphaPremultiplyTiled = 1,
        AlphaMatte = 2, // inside the islands colour goes toward the background as alpha falls
        AlphaPremultiplyFlat = 3,
    };
    enum PaddingFill : int32_t
    {
        PaddingNone = 0,
        PaddingColor = 1, // the background colour outside the islands
        PaddingZero = 2,
        PaddingCoverage = 3, // the flattened texture times the UV coverage mask
    };

    int32_t kind = Never;
    int32_t alphaMode = AlphaNone;
    int32_t paddingFill = PaddingNone;
    // 0 none; < 0 unlimited; 1 the one-texel ring around the islands; n > 1 up to n - 1 texels beyond it.
    int32_t dilation = 0;
    bool heightToNormal = false;
    bool flipGreen = false;

    bool operator==(const PostProcessSettings& o) const
    {
        return kind == o.kind && alphaMode == o.alphaMode && paddingFill == o.paddingFill && dilation == o.dilation
            && heightToNormal == o.heightToNormal && flipGreen == o.flipGreen;
    }
};

// What `update` and `resolve` need of the frame.
struct EngineOutputFrameContext
{
    EngineBackEnd* backEnd = nullptr;
    // The texture set's render arguments: its key, the scene's change bounds, the mesh maps. May be null for an
    // output rendered outside a texture set (key 0, no change bounds, no post-processing needing mesh maps).
    EngineTextureSetContext* args = nullptr;
    EngineTileRendererQueue* queue = nullptr;
    // Surfaces and render context; when null, the frame's surface pool.
    EngineSurfacePool* pool = nullptr;
    // The advection map and composite table, and the UV coverage mask; when null they come from the texture
    // set's mesh cache (none without args).
    EngineMeshMaps* meshMaps = nullptr;
    EngineSurface* coverageMask = nullptr;
    // The texture set's UV padding mode (0 UV-space neighbours, 1 3-D neighbours); -1: the texture set's own.
    int32_t paddingMode = -1;

    EngineSurfacePool* surfacePool() const;
};

// The default value of a channel type, alpha 1.
std::array<float, 4> channelDefaultColor(int32_t channelType);

class EngineOutput : public EngineDagDirtyBase
{
public:
    class PostProcessRenderer;
    static constexpr int32_t RegionKind = PostProcessSettings::Tiled;

    EngineOutput(const EngineChannelOutputRequest& request, const PostProcessSettings& settings, uint64_t id);
    EngineOutput(const EngineMaterialOutputRequest& request, const PostProcessSettings& settings, uint64_t id);
    // The optional parts, then the link to the pin.
    ~EngineOutput() override;

    // What changed upstream: the back end drops the output after this change batch.
    void markDirty() override { dirty = true; }

    // Ties a channel output to its pin: false, after a message on "EngineOutput", when the registry has no
    // object under objectUid or that object does not composite. A pin that cannot be found is not an error:
    // the output stays unconnected and is filled by fillEmpty.
    bool connect(const EngineObjectRegistry& registry);
    using EngineDagLink::connect;
    // The node that owns the pin read, through bridges; null when unconnected.
    EngineDagNodeBase* sourceNode() const;

    // Whether the output is a normal map (the normal channel, not a slope): a zero vector is no normal, so its
    // texels without alpha hold the flat normal, an empty source gives the flat normal and padding (by coverage
    // or transparent) lowers alpha only.
    bool holdsNormals() const;
    // Adapts the settings to the job read: one component drops alpha work, unlimited dilation drops padding,
    // slope drops both, and a tiled kind that cannot stay tiled becomes kind 3.
    void normalizeSettings(const EngineDagNodeContext& job);
    // The same for a source of `components` components and base-2 size `sizeLog2`.
    void normalizeSettings(uint32_t components, std::array<int32_t, 2> sizeLog2);
    // Computes the output in a frame: from the source job's flattened cache, from the client's texture, or
    // by fillEmpty; then key, full-change flag and 3-D bounds.
    void update(const EngineOutputFrameContext& frame);
    // An output without a source: the channel's default colour with alpha 0 (kind 1, matte, colour padding or
    // a normal map), otherwise an image without tiles.
    void fillEmpty(EngineSurfacePool& pool);
    // The source read through `reader` into `surface`, post-processed as the settings say; a dirty grid
    // (kind 4) renders only the tiles it marks.
    void resolve(
        const EngineOutputFrameContext& frame, EngineSurfaceReaderBase& reader, const EngineDirtyTileGrid* dirtyGrid);

    // Planning (the frame's job settlement). For an output with a pending request whose node has a job this
    // frame: enters the output among that job's outputs and reads the job's first one that is not skipped,
    // which counts one read more and is marked as read by an output. Answers that job, or null.
    EngineDagNodeContext* attachProducer();
    EngineDagNodeContext* requestForOutput() { return attachProducer(); }
    // Leaves the job's list of outputs and forgets the job read.
    void detachFromJob();
    // The job whose node the output reads, and the job it reads after skipping bypassed ones.
    EngineDagNodeContext* job() const { return job_; }
    EngineDagNodeContext* producer() const { return producer_; }
    EngineOutput* nextInJob() const { return nextInJob_; }

    uint64_t id() const { return id_; }
    uint64_t key() const { return key_; }
    EngineTiledSurface* surface() { return surface_ ? &*surface_ : nullptr; }
    const EngineTiledSurface* surface() const { return surface_ ? &*surface_ : nullptr; }
    const EngineBox3& bounds3D() const { return bounds3D_; }
    bool fullChange() const { return fullChange_; }
    EngineCompositingBase* owner() const { return owner_; }
    bool isMaterialOutput() const { return fixedTexture_.has_value(); }
    const std::optional<EngineMaterialOutputRequest>& fixedTexture() const { return fixedTexture_; }

    uint64_t objectUid = 0;
    std::array<int32_t, 2> uvTile { 0, 0 };
    std::array<int32_t, 2> log2Size { -1, -1 };
    int32_t channelType = 0;
    int32_t pinSelector = 0;
    PostProcessSettings settings;
    // The graph upstream changed: the back end drops the output.
    bool dirty = false;
    // The output wants to be computed in the next frame.
    bool needsUpdate = false;

private:
    friend class EngineDagNodeContext;
    void resolveFlattened(const EngineOutputFrameContext& frame, EngineSurfaceReaderBase& reader);
    // The texture-set size for an output without a source: the job's, then the owner's texture set's.
    std::array<int32_t, 2> fallbackSizeLog2() const;

    EngineOutput* nextInJob_ = nullptr;
    uint64_t id_;
    EngineCompositingBase* owner_ = nullptr;
    EngineDagNodeContext* job_ = nullptr;
    EngineDagNodeContext* producer_ = nullptr;
    std::optional<EngineTiledSurface> surface_;
    std::optional<EngineMaterialOutputRequest> fixedTexture_;
    uint64_t key_ = 0;
    EngineBox3 bounds3D_ = kEmptyBox3;
    bool fullChange_ = false;
};

} // namespace Qvx::PaintEngine
