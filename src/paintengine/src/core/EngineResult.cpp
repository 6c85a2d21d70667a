/*
 * Moves finished engine output into GL textures for a consumer on a sharing context, with the
 * changed regions recorded beside them. A delivery either replaces the single texture or appends
 * one list entry per non-empty tile, then places a fence and signals the consumer. Over tiled
 * deliveries the UV rectangle keeps growing and untaken entries stay in the list, whereas a
 * single-surface delivery sets the rectangle to the whole square. Ownership travels with the
 * texture names: what the consumer takes is the consumer's to delete, and what it leaves is
 * deleted here.
 */
#include "paintengine/src/core/EngineResult.h"

#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTiledSurface.h"

#include <algorithm>

namespace Qvx::PaintEngine {

// The position stays as it was, and a name that is not owned is forgotten without being deleted.
void EnginePositionedTexture::release()
{
    if (name != 0 && owned) {
        glDeleteTextures(1, &name);
    }
    name = 0;
    owned = true;
    desc = {};
}

EngineResult::EngineResult(uint64_t id)
    : id_(id)
{
}

EngineResult::~EngineResult()
{
    // Goes out while fence, tiles and texture still exist, so a directly connected slot runs
    // before anything is torn down.
    emit unregister(id_);
    deleteFence();
    releaseTiles();
    texture_.release();
}

void EngineResult::waitFence()
{
    if (!fence_) {
        return;
    }
    glFlush();
    // This does not block the CPU: the GL server holds back the later commands of this context
    // until the fence signals. The sync object may be deleted straight away, because GL keeps it
    // until the wait is over.
    glWaitSync(fence_, 0, GL_TIMEOUT_IGNORED);
    deleteFence();
}

void EngineResult::collectDirty(EngineDirtySummary& summary) const
{
    summary.anyFullChange = summary.anyFullChange || fullChange();
    // An empty box changes nothing here, since its minima are the largest float and its maxima the
    // lowest.
    for (int i = 0; i < 3; ++i) {
        summary.bounds3D[std::size_t(i)] = std::min(summary.bounds3D[std::size_t(i)], bounds3D_[std::size_t(i)]);
        summary.bounds3D[std::size_t(i + 3)]
            = std::max(summary.bounds3D[std::size_t(i + 3)], bounds3D_[std::size_t(i + 3)]);
    }
    if (isUvRectEmpty(uvRect_)) {
        return;
    }
    // Rectangles of one key grow to their common bounds: { 0, 0, 0.5, 0.5 } and { 0.25, 0.25, 1,
    // 0.75 } become { 0, 0, 1, 0.75 }.
    for (EngineDirtySummary::Entry& entry : summary.rects) {
        if (entry.key == key_) {
            entry.uvRect[0] = std::min(entry.uvRect[0], uvRect_[0]);
            entry.uvRect[1] = std::min(entry.uvRect[1], uvRect_[1]);
            entry.uvRect[2] = std::max(entry.uvRect[2], uvRect_[2]);
            entry.uvRect[3] = std::max(entry.uvRect[3], uvRect_[3]);
            return;
        }
    }
    summary.rects.push_back({ key_, uvRect_ });
}

OglUtils::OglTexture EngineResult::takeTexture()
{
    if (!texture_.owned) {
        return {};
    }
    const OglUtils::OglTexture t = texture_.texture();
    // Clearing the name is enough to end the ownership: release skips name 0, so the next delivery
    // cannot delete a texture the caller now holds.
    texture_.name = 0;
    return t;
}

EngineResult::TileList EngineResult::takeTiles()
{
    TileList out;
    out.swap(tiles_);
    return out;
}

void EngineResult::releaseTiles()
{
    for (EnginePositionedTexture& t : tiles_) {
        t.release();
    }
    tiles_.clear();
}

uint64_t EngineResult::textureBytes() const
{
    // The description outlives a take, so the name decides whether there is anything to count.
    uint64_t bytes = texture_.name ? OglUtils::textureByteSize(texture_.desc) : 0;
    for (const EnginePositionedTexture& t : tiles_) {
        bytes += t.name ? OglUtils::textureByteSize(t.desc) : 0;
    }
    return bytes;
}

void EngineResult::setTexture(const OglUtils::OglTexture& texture)
{
    // The same name delivered again is the texture itself: deleting it would leave the result without one.
    if (texture_.name != texture.id) {
        texture_.release();
    }
    texture_.name = texture.id;
    texture_.desc = texture.desc;
    texture_.owned = true;
}

void EngineResult::deliver(EngineOutput& output)
{
    key_ = output.key();
    if (EngineTiledSurface* surface = output.surface()) {
        if (surface->mode() == 0) {
            // A tile whose texture an earlier delivery took has nothing left to give: handing over its name 0
            // would delete the texture delivered then.
            EngineSurface* tile = surface->firstSurface();
            if (tile && tile->isEmpty()) {
                tile = nullptr;
            }
            if (tile) {
                // Pinning brings an evicted or packed tile back into its texture; detachTexture
                // hands over that texture record and nothing else.
                tile->pin();
                setTexture(tile->detachTexture());
                setFence();
                status_ = TextureDelivered;
            } else {
                status_ = NoTexture;
            }
            texture_.x = 0;
            texture_.y = 0;
            flags_ |= FullChange;
            uvRect_ = { 0.f, 0.f, 1.f, 1.f };
            if (tile) {
                tile->unpin();
            }
        } else {
            const std::array<float, 2> inverseSize { 1.f / float(surface->desc().width),
                1.f / float(surface->desc().height) };
            const EngineTileGrid& grid = surface->grid();
            for (int32_t row = 0; row < grid.rows; ++row) {
                for (int32_t column = 0; column < grid.columns; ++column) {
                    if (EngineSurface* tile = surface->tileAt(column, row).get()) {
                        addDirtyRect(*surface, tile, column, row, inverseSize);
                    }
                }
            }
            // Flag and 3-D box are replaced by those of this delivery, unlike the UV rectangle,
            // which addDirtyRect only widens.
            flags_ = output.fullChange() ? uint8_t(flags_ | FullChange) : uint8_t(flags_ & ~FullChange);
            bounds3D_ = output.bounds3D();
            setFence();
            status_ = TilesDelivered;
        }
    } else {
        status_ = NoSurface;
    }
    emit finished();
}

void EngineResult::addDirtyRect(const EngineTiledSurface& surface, EngineSurface* tile, int32_t column, int32_t row,
    const std::array<float, 2>& inverseSize)
{
    if (tile->isEmpty()) {
        return;
    }
    tile->pin();
    EnginePositionedTexture entry;
    // The position has to be read before detachTexture, which sets the tile's origin back to (0,
    // 0).
    entry.x = column * surface.grid().tileWidth + tile->origin().x;
    entry.y = row * surface.grid().tileHeight + tile->origin().y;
    const OglUtils::OglTexture texture = tile->detachTexture();
    entry.name = texture.id;
    entry.desc = texture.desc;
    entry.owned = true;
    tiles_.push_back(entry);
    EngineUvRect r { float(entry.x), float(entry.y), float(entry.x + int32_t(texture.desc.width)),
        float(entry.y + int32_t(texture.desc.height)) };
    if (!isUvRectEmpty(r)) {
        // Pixels become UV: an entry at x = 256 that is 128 wide, on a surface 1024 wide, covers u
        // from 0.25 to 0.375.
        r = { r[0] * inverseSize[0], r[1] * inverseSize[1], r[2] * inverseSize[0], r[3] * inverseSize[1] };
    }
    uvRect_[0] = std::min(uvRect_[0], r[0]);
    uvRect_[1] = std::min(uvRect_[1], r[1]);
    uvRect_[2] = std::max(uvRect_[2], r[2]);
    uvRect_[3] = std::max(uvRect_[3], r[3]);
    tile->unpin();
}

void EngineResult::markDropped()
{
    dropped_ = true;
    emit dirty();
}

void EngineResult::setFence()
{
    // An earlier fence nobody waited for can go, as the new one stands behind the same commands
    // and the later ones too.
    deleteFence();
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Without the flush the fence might stay in this context's command queue, and a wait in
    // another context could go on for ever.
    glFlush();
}

void EngineResult::deleteFence()
{
    if (fence_) {
        glDeleteSync(fence_);
        fence_ = nullptr;
    }
}

} // namespace Qvx::PaintEngine
