/*
 * Wraps one engine result, keeping it in a shared registry under its id for as long as the wrapper
 * lives. Readers either look at the texture, which stays with the result, or take it, which passes
 * ownership on. Every path that hands out or deletes textures waits on the result's fence first,
 * so the GPU work behind them is done.
 */
#include "engineintegration/src/EngineResultBinding.h"

#include "engineintegration/src/EngineFrontEndBinding.h"
#include "paintengine/src/core/EngineResult.h"

#include <QRect>

namespace Qvx {

EngineResultBinding::EngineResultBinding(
    std::unique_ptr<PaintEngine::EngineResult> result, std::shared_ptr<EngineResultRegistry> registry)
    : result_(std::move(result))
    , registry_(std::move(registry))
{
    registry_->add(result_->id(), this);
}

EngineResultBinding::~EngineResultBinding()
{
    // Unregister first: the id is read from the result, which the next line destroys.
    registry_->remove(result_->id());
    result_.reset();
}

uint64_t EngineResultBinding::id() const
{
    return result_->id();
}

int EngineResultBinding::status() const
{
    return int(result_->status());
}

bool EngineResultBinding::isDirty() const
{
    return result_->dropped();
}

uint64_t EngineResultBinding::textureBytes() const
{
    return result_->textureBytes();
}

void EngineResultBinding::collectDirty(DirtyRegion& region) const
{
    // Any other status leaves the region untouched.
    const int32_t status = result_->status();
    if (status != PaintEngine::EngineResult::TextureDelivered && status != PaintEngine::EngineResult::TilesDelivered)
        return;
    region.dirty = true;
    const PaintEngine::EngineBox3& box = result_->bounds3D();
    // The box holds three minimums, then three maximums; the region grows to the union. With
    // boxMin[0] at 0.2 and box[0] at 0.1, boxMin[0] becomes 0.1.
    for (int i = 0; i < 3; ++i) {
        region.boxMin[i] = std::min(region.boxMin[i], box[size_t(i)]);
        region.boxMax[i] = std::max(region.boxMax[i], box[size_t(i) + 3]);
    }
    if (status == PaintEngine::EngineResult::TextureDelivered) {
        const PaintEngine::EnginePositionedTexture& t = result_->texture();
        region.rects.append(QRect(t.x, t.y, int(t.desc.width), int(t.desc.height)));
        return;
    }
    for (const PaintEngine::EnginePositionedTexture& tile : result_->tiles())
        region.rects.append(QRect(tile.x, tile.y, int(tile.desc.width), int(tile.desc.height)));
}

namespace {

EngineTexture toEngineTexture(const OglUtils::OglTexture& texture)
{
    EngineTexture out;
    out.id = texture.id;
    out.width = int32_t(texture.desc.width);
    out.height = int32_t(texture.desc.height);
    out.internalFormat = texture.desc.internalFormat;
    return out;
}

} // namespace

EngineTexture EngineResultBinding::texture()
{
    result_->waitFence();
    return toEngineTexture(result_->peekTexture());
}

EngineTexture EngineResultBinding::takeTexture()
{
    result_->waitFence();
    return toEngineTexture(result_->takeTexture());
}

std::vector<PlacedTexture> EngineResultBinding::takeTextures()
{
    result_->waitFence();
    const auto placed = [](const PaintEngine::EnginePositionedTexture& t) {
        return PlacedTexture { t.name, t.desc.width, t.desc.height, t.desc.internalFormat, t.x, t.y, t.owned };
    };
    const PaintEngine::EnginePositionedTexture& single = result_->texture();
    if (single.name != 0) {
        // Copied before the take, because `single` refers to the result's own entry.
        const PlacedTexture out = placed(single);
        if (single.owned)
            result_->takeTexture();
        return { out };
    }
    std::vector<PlacedTexture> out;
    for (PaintEngine::EnginePositionedTexture& tile : result_->tiles()) {
        if (tile.name == 0)
            continue;
        // Unowned tiles are listed too but keep their name, so a second call returns them again.
        // Names 7 (owned), 0 and 9 (unowned) give 7 and 9, leaving 0, 0 and 9.
        out.push_back(placed(tile));
        if (tile.owned)
            tile.name = 0;
    }
    return out;
}

void EngineResultBinding::releaseTextures()
{
    result_->waitFence();
    if (result_->texture().name != 0) {
        // Taking it out leaves this function to delete the GL name, which needs the context
        // current.
        const OglUtils::OglTexture owned = result_->takeTexture();
        if (owned.id != 0)
            glDeleteTextures(1, &owned.id);
        return;
    }
    result_->releaseTiles();
}

QMetaObject::Connection EngineResultBinding::connectDirty(QObject* context, std::function<void()> onDirty)
{
    // The connection ends when `context` or the owned result is destroyed, so at the latest with
    // this binding.
    return QObject::connect(result_.get(), &PaintEngine::EngineResult::dirty, context, std::move(onDirty));
}

} // namespace Qvx
