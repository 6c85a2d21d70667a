#pragma once

// The receiving end of one registered engine output. Each time the engine finishes the output in a frame, the
// engine thread moves the new pixels into the result as GL textures (one texture for a single-surface output,
// one entry per delivered tile of a tiled output), records which part of the UV square and of 3-D space
// changed, places a GL fence behind the commands that produced them and emits `finished`. The consumer waits
// on the fence in its own context (`waitFence`), then takes, copies or releases the textures.
//
// Threads: `deliver` and `markDropped` run on the engine thread while the front end holds its results mutex;
// the consumer reads the result on its own thread after `finished` and `waitFence`, without a lock. The engine
// only writes a result while delivering to it, so consumer and engine never touch it at once. The destructor
// emits `unregister` directly on the destroying thread and deletes GL objects, so it runs with a context current
// that shares objects with the engine's.

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"

#include <QObject>
#include <array>
#include <cstdint>
#include <list>
#include <vector>

namespace Qvx::PaintEngine {

class EngineOutput;
class EngineSurface;
class EngineTiledSurface;

// A GL texture with its place in the output image. An owned texture is deleted when it is replaced or released.
struct EnginePositionedTexture
{
    bool owned = true;
    GLuint name = 0;
    OglUtils::OglTextureDesc desc;
    int32_t x = 0;
    int32_t y = 0;

    // Deletes an owned texture; afterwards name 0, owned, description zeroed.
    void release();
    OglUtils::OglTexture texture() const { return { name, desc }; }
};

// A rectangle of the UV square: minimum (u, v) then maximum (u, v). Empty unless min < max on both axes.
using EngineUvRect = std::array<float, 4>;
// A 3-D box: minimum (x, y, z) then maximum (x, y, z). Empty when a minimum exceeds its maximum.
using EngineBox3 = std::array<float, 6>;

inline constexpr float kEngineEmptyMin = 3.4028234663852886e38f; // bits 0x7f7fffff
inline constexpr EngineUvRect kEmptyUvRect { kEngineEmptyMin, kEngineEmptyMin, -kEngineEmptyMin, -kEngineEmptyMin };
inline constexpr EngineBox3 kEmptyBox3 { kEngineEmptyMin, kEngineEmptyMin, kEngineEmptyMin, -kEngineEmptyMin,
    -kEngineEmptyMin, -kEngineEmptyMin };

inline bool isUvRectEmpty(const EngineUvRect& r)
{
    return !(r[0] < r[2] && r[1] < r[3]);
}

// What `collectDirty` accumulates over several results: at most one rectangle per texture-set key, in order of
// first appearance.
struct EngineDirtySummary
{
    struct Entry
    {
        uint64_t key = 0;
        EngineUvRect uvRect = kEmptyUvRect;
    };
    bool anyFullChange = false;
    EngineBox3 bounds3D = kEmptyBox3;
    std::vector<Entry> rects;
};

class EngineResult : public QObject
{
    Q_OBJECT

public:
    enum Status : int32_t
    {
        NotDelivered = 0,
        NoSurface = 1, // the output has no surface: nothing changed
        NoTexture = 2, // single-surface output without a surface to read
        TextureDelivered = 3, // `texture` replaced
        TilesDelivered = 4, // tile entries appended
    };
    static constexpr uint8_t FullChange = 1;
    using TileList = std::list<EnginePositionedTexture>;

    explicit EngineResult(uint64_t id);
    // Emits `unregister` first, then deletes a held fence and every owned texture.
    ~EngineResult() override;
    EngineResult(const EngineResult&) = delete;
    EngineResult& operator=(const EngineResult&) = delete;

    uint64_t id() const { return id_; }
    uint64_t key() const { return key_; }
    const EngineBox3& bounds3D() const { return bounds3D_; }
    const EngineUvRect& uvRect() const { return uvRect_; }
    bool fullChange() const { return (flags_ & FullChange) != 0; }
    int32_t status() const { return status_; }
    bool dropped() const { return dropped_; }
    bool hasFence() const { return fence_ != nullptr; }

    // A GPU-side wait in the calling context on the fence of the last delivery, which is then deleted; nothing
    // without a fence.
    void waitFence();
    // Merges this result's change into `summary`: the full-change flag, the 3-D box, and the UV rectangle into
    // the entry of this result's key.
    void collectDirty(EngineDirtySummary& summary) const;

    // The single texture: an owned one is handed over (the result no longer deletes it); otherwise name 0.
    OglUtils::OglTexture takeTexture();
    // The single texture without taking it.
    OglUtils::OglTexture peekTexture() const { return texture_.texture(); }
    const EnginePositionedTexture& texture() const { return texture_; }
    // The tile entries delivered and not yet taken, oldest first.
    TileList& tiles() { return tiles_; }
    const TileList& tiles() const { return tiles_; }
    // Hands every tile entry over (the caller then owns their textures) and empties the list.
    TileList takeTiles();
    // Deletes the owned tile textures and empties the list.
    void releaseTiles();
    // Bytes of level 0 of the single texture and of every tile entry.
    uint64_t textureBytes() const;

    // Engine thread, results mutex held: moves the finished output's textures in (no pixels are copied),
    // sets status and fence, and emits `finished`.
    void deliver(EngineOutput& output);
    // Engine thread, results mutex held: the engine dropped the output; `dirty` follows.
    void markDropped();

signals:
    void finished();
    void dirty();
    void unregister(quint64 id);

private:
    void setTexture(const OglUtils::OglTexture& texture);
    void addDirtyRect(const EngineTiledSurface& surface, EngineSurface* tile, int32_t column, int32_t row,
        const std::array<float, 2>& inverseSize);
    void setFence();
    void deleteFence();

    uint64_t id_;
    uint64_t key_ = 0;
    EngineBox3 bounds3D_ = kEmptyBox3;
    EngineUvRect uvRect_ = kEmptyUvRect;
    uint8_t flags_ = 0;
    EnginePositionedTexture texture_;
    TileList tiles_;
    int32_t status_ = NotDelivered;
    bool dropped_ = false;
    GLsync fence_ = nullptr;
};

} // namespace Qvx::PaintEngine
