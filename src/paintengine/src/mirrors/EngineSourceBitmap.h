#pragma once

// The mirror of a bitmap source: a source that paints with an image resource (a bitmap dropped into a fill's
// channel, a brush's colour source). It owns the mirror of its bitmap and makes one renderer per request, each
// describing the wanted image (resolved URL, size bound, pixel format) and rendering it through the source
// render cache, so equal descriptions share one decoded image. A bitmap that is one of its texture set's mesh
// maps is bounded by the texture set's size, and the texture set's normal map with an Auto colour space is read
// in the document's normal-map convention; a change of that convention re-renders it.
//
// Engine thread only.

#include "paintengine/src/mirrors/EngineBitmap.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/mirrors/EngineSourceDescs.h"

#include <cstdint>
#include <memory>

namespace Qvx::PaintData {
class DataSourceBitmap;
}

namespace Qvx::PaintEngine {

class EngineSourceBitmap : public EngineSourceBase
{
public:
    enum MemberIndices : uint32_t
    {
        Bitmap = 0,
    };
    class Members;
    class Renderer;

    EngineSourceBitmap(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The bitmap mirror first, then the renderers (factory side), then the object.
    ~EngineSourceBitmap() override;

    // NormalMapChanged re-renders a source whose last renderer read the texture set's normal map.
    void onChannelsChanged(EngineObjectContext& context, uint32_t bits) override;
    const EngineObjectBase::Members* members() const override;
    std::unique_ptr<EngineSourceRendererBase> createRenderer(const EngineSourceRequest& request) override;

    const PaintData::DataSourceBitmap& copy() const;
    EngineBitmap* bitmapMirror() const { return bitmapMirror_.get(); }
    bool normalMapDetected() const { return normalMapDetected_; }

    void syncBitmap(EngineObjectContext& context);

private:
    EngineChildSlot<EngineBitmap> bitmapMirror_;
    bool normalMapDetected_ = false;
};

class EngineSourceBitmap::Members : public EngineObjectBase::MembersBase<EngineSourceBitmap, 1>
{
public:
    Members();
    static const Members& instance();
};

// One request's image of a bitmap source. Never reused for another request.
class EngineSourceBitmap::Renderer : public EngineSourceRendererBase
{
public:
    explicit Renderer(const EngineSourceBitmap& source);

    uint32_t kind() const override { return kind_; }
    // The description's key while the bitmap is available; empty otherwise.
    EngineSourceKeyPtr key(const EngineSourceVariation& variation) const override;
    // The cached or decoded image (none when unavailable or undecodable) in colour (1, 1, 1, opacity).
    std::unique_ptr<EngineSourceRender> render(
        EngineRenderContext* context, const EngineSourceVariation& variation, const Notify& notify) override;
    bool matches(const EngineSourceRequest&) const override { return false; }

    const EngineBitmapDesc& desc() const { return desc_; }

private:
    friend class EngineSourceBitmap;
    const EngineSourceBitmap& source_;
    EngineBitmapDesc desc_;
    uint32_t kind_ = 0;
};

} // namespace Qvx::PaintEngine
