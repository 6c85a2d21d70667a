#pragma once

#include "oglutils/src/OglTexture.h"

#include <QObject>
#include <array>
#include <boost/container/flat_map.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Qvx::OglUtils {
class OglContextData;
} // namespace Qvx::OglUtils

namespace Qvx::SVT {

class SVTAsyncLevelFetcher;
struct TileCopy;

// The layout record of a texture set in the pool, carried unchanged to the shaders: a pointer and six fields,
// the third and fourth the tile grid width and height, the fifth the layout mode (1: repeat addressing).
struct SVTLayout
{
    const void* data = nullptr;
    std::array<uint32_t, 6> fields { { 0, 0, 1, 1, 1, 0 } };
};

// The pool's entry of one texture set.
struct SVTEntry
{
    int32_t slot = 0; // the uv-tile index of the set is slot + 1
    SVTLayout layout;
    std::array<uint32_t, 2> visibilitySizeLog2 { { 1, 1 } };
    GLuint lodMaskTexture = 0;
};

// Where a tile's loaded mip levels sit: sparse samplers shift the material-wide level mask right by `shift`, mask
// it with `mask` and or in `orValue`. Only an allocated page record means anything.
struct SVTPageRecord
{
    bool allocated = false;
    uint32_t shift = 0;
    uint32_t mask = 0;
    uint32_t orValue = 0;
};

// What identifies one tile within its texture.
struct SVTTileDescriptor
{
    uint64_t tileKey = 0;
    GLenum internalFormat = 0;
    bool streamed = false;
};

// One tile: its descriptor, the frame it was last drawn with (written by the materials' texture binding), the GL
// texture that holds it, its page record and the pointer the pool keeps with it.
struct SVTTileRecord
{
    SVTTileDescriptor descriptor;
    uint64_t lastUse = 0;
    OglUtils::OglTexture glTexture;
    SVTPageRecord page;
    void* data = nullptr;
};

// Description of a sparse texture: its id, then two fields of the pool's, the tile width and height, and two
// further fields.
struct SVTTextureDescription
{
    uint64_t id = 0;
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
};

// One sparse texture of the pool with its tiles sorted by key.
struct SVTTexture
{
    SVTTextureDescription description;
    boost::container::flat_map<uint64_t, SVTTileRecord> tiles;
};

using SVTTextureHandle = std::shared_ptr<SVTTexture>;

// What the viewers see of one tile: the generation it was last drawn with and its visibility set (bit 0 the 3D
// view, bit 1 the texture view).
struct SVTTileVisibility
{
    uint64_t tileKey = 0;
    uint64_t generation = 0;
    uint32_t visibility = 0;
};

// The tiles of one texture as the viewers' visibility reads them.
struct SVTTextureVisibility
{
    uint64_t textureId = 0;
    std::vector<SVTTileVisibility> tiles;
};

// A texture set as the scene files it: its uid, its UDIM tile, its size in texels.
struct SVTTextureSetDescription
{
    uint64_t uid = 0;
    int32_t tileU = 0;
    int32_t tileV = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t layers = 1;
};

// One layer of a texture set: a tile of the set's texture under the layer's id.
struct SVTLayerDescription
{
    uint64_t layerId = 0;
    GLenum internalFormat = 0;
    bool streamed = false;
};

// Pixels for one level of a layer; they must stay valid until the pool has no pending work.
struct SVTUploadRecord
{
    uint64_t textureSetKey = 0;
    uint64_t layerId = 0;
    uint32_t level = 0;
    OglUtils::OglTextureDesc desc;
    uint32_t rowBytes = 0;
    const void* pixels = nullptr;
};

// The memory a pool is set up to hold, which the paint engine's budgets leave to it: its resident pages in video
// memory and its page cache in RAM.
struct SVTPoolConfiguration
{
    uint64_t videoMemoryBytes = 0;
    uint64_t ramCacheBytes = 0;
};

// A rectangle of UV space a view shows of one texture, with the UV extent of one screen pixel, from which the
// sampled levels follow.
struct SVTUVRect
{
    uint64_t textureKey = 0;
    float footprintU = 0.0f;
    float footprintV = 0.0f;
    float uMin = 0.0f;
    float vMin = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
};

// The UV render of a view, which its visibility pass reads: a GL_RGBA8UI texture of the viewport downscaled by
// 2^shift (each texel the packed tile address it samples) and a GL_DEPTH_COMPONENT32F depth texture of the same
// size. Owned by its view; needs the view's GL context current.
struct SVTVisibilityTarget
{
    uint32_t shift = 0;
    GLuint texture = 0;
    OglUtils::OglTextureDesc desc;
    GLuint depthTexture = 0;
    OglUtils::OglTextureDesc depthDesc;

    // New storage for a viewport of width x height; the previous textures are deleted.
    void create(int width, int height, uint32_t shift);
    void release();
};

// The pool of sparse virtual textures: texture sets of a scene, each a sparse texture made of tiles. Used on the
// thread that owns the viewport's GL context. Lookups of a texture or a tile the pool does not hold raise
// std::out_of_range "flat_map::at key not found". Its signals are emitted on that thread (`visibilityChanged` may
// come from a worker; receivers connect it queued).
class SVTPool : public QObject
{
    Q_OBJECT

public:
    SVTPool() = default;
    ~SVTPool() override;

    // Texture sets, filed under their 64-bit keys.
    virtual bool contains(uint64_t key) const = 0;
    virtual const SVTEntry& entry(uint64_t key) const = 0;

    // Textures and their tiles.
    virtual SVTTextureHandle texture(uint64_t textureId) const = 0;
    static SVTTileRecord& tileRecord(const SVTTextureHandle& texture, uint64_t tileKey)
    {
        return texture->tiles.at(tileKey);
    }
    virtual void createTexture(OglUtils::OglContextData& context, const SVTTextureDescription& description,
        const std::array<uint8_t, 16>& extra)
        = 0;
    virtual void removeTexture(OglUtils::OglContextData& context, uint64_t textureId) = 0;
    virtual void addTile(OglUtils::OglContextData& context, uint64_t textureId, const SVTTileDescriptor& tile) = 0;
    virtual void removeTile(OglUtils::OglContextData& context, uint64_t textureId, uint64_t tileKey) = 0;
    // A batch of texel copies into tiles.
    virtual void updateTiles(OglUtils::OglContextData& context, const TileCopy* begin, const TileCopy* end) = 0;
    // Schedules the fetcher's transfers on the readback stage.
    virtual void fetchLevel(OglUtils::OglContextData& context, SVTAsyncLevelFetcher& fetcher) = 0;

    // The texture-set form of the same operations. A texture set is a texture filed under
    // hashCombine(hashCombine(uid, tile u), tile v), which is returned; its layers are tiles keyed by layer id.
    virtual uint64_t createTextureSet(OglUtils::OglContextData& context, const SVTTextureSetDescription& description,
        std::pair<int32_t, int32_t> options);
    virtual void addLayer(OglUtils::OglContextData& context, uint64_t textureSetKey, const SVTLayerDescription& layer);
    // Copies each record's pixels into the level of its layer's GL texture.
    virtual void uploadTextures(
        OglUtils::OglContextData& context, const SVTUploadRecord* begin, const SVTUploadRecord* end);
    // Releases every texture of the pool.
    virtual void clearTextures() = 0;

    // The frame counter, incremented by one as the paint viewer draws the viewport.
    virtual uint64_t frameCounter() const = 0;
    // The pool works with GL sparse textures.
    virtual bool isSparse() const = 0;
    // Some transfer or update is still queued.
    virtual bool hasPendingWork() const = 0;
    // Blocks while no request is queued and a stage is not ready.
    virtual void waitUntilReady() = 0;

    // The viewers' visibility, by kind index (0 the 3D view, 1 the texture view). A pool without visibility
    // tracking holds no texture for it and answers the defaults.
    virtual std::size_t visibilityTextureCount() const { return 0; }
    // The generation tiles drawn now are stamped with: the frame counter; the viewers advance it.
    virtual void setFrameCounter(uint64_t value) { (void)value; }
    virtual bool hasPendingVisibilityJob() const { return false; }
    virtual bool isResetting() const { return false; }
    virtual void setResetting(bool resetting) { (void)resetting; }
    virtual void clearVisibility(int kindIndex) { (void)kindIndex; }
    virtual std::vector<SVTTextureVisibility> tileVisibility() const { return {}; }
    // Makes bit `kindIndex` of every tile of the texture equal to whether the tile is listed.
    virtual void setVisibility(uint64_t textureId, std::vector<uint64_t> tileKeys, int kindIndex)
    {
        (void)textureId;
        (void)tileKeys;
        (void)kindIndex;
    }
    // Applies the recorded visibility; true when anything changed.
    virtual bool commitVisibility(OglUtils::OglContextData& context)
    {
        (void)context;
        return false;
    }
    // Uploads the streamed tiles; bit 1 of the answer: textures changed.
    virtual uint32_t uploadStreamedTextures(OglUtils::OglContextData& context)
    {
        (void)context;
        return 0;
    }
    // Bytes waiting to be written to the disk cache. Any thread.
    virtual uint64_t pendingDiskWriteFootprint() const { return 0; }
    // Any thread: the paint engine's budget checks read it on the engine thread.
    virtual SVTPoolConfiguration configuration() const { return {}; }

    // The rectangles a view shows, for viewer slot `viewer`, replacing what it showed before.
    virtual void markVisibleUVRects(int viewer, const SVTUVRect* begin, const SVTUVRect* end)
    {
        (void)viewer;
        (void)begin;
        (void)end;
    }
    // Starts the visibility pass of the viewer over its UV render; `visibilityChanged` tells when it is applied.
    virtual void computeVisibility(OglUtils::OglContextData& context, int viewer, const SVTVisibilityTarget& target)
    {
        (void)context;
        (void)viewer;
        (void)target;
    }
    // Tiles are still coming from disk or going to video memory.
    virtual bool isStreaming() const { return false; }
    // Bytes held by updates not yet released.
    virtual uint64_t pendingUpdateFootprint() const { return 0; }
    // The video memory the pool's two staging rings take for the present video memory size; the paint engine
    // keeps it out of its own budgets.
    static uint64_t stagingRingBytes();

signals:
    void texturesUpdated();
    void visibilityChanged();
    void transfersHDDComplete();
    void pendingHDDWriteFootprintDrops();
};

using SVTPoolFactory = std::function<std::unique_ptr<SVTPool>(OglUtils::OglContextData&)>;

// The pool a viewport scene is built with: what the installed factory makes, null while none is installed (the
// application then draws without a sparse pool).
std::unique_ptr<SVTPool> createSVTPool(OglUtils::OglContextData& context);
// Installs the factory of later scenes (an empty one gives null again); returns the previous one. Main thread.
SVTPoolFactory setSVTPoolFactory(SVTPoolFactory factory);

} // namespace Qvx::SVT
