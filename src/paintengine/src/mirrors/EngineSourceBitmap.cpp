/*
 * Turns a bitmap resource and a request into a renderer that holds a finished image description.
 * createRenderer does the deciding: it takes the bitmap's own description, lays the request over
 * it, then adjusts it for mesh maps of the texture set. The renderer later derives its cache key
 * and its image from that stored description, but asks the bitmap mirror for availability at each
 * call. The normalMapDetected_ flag ties requests to later changes: createRenderer sets it and
 * onChannelsChanged reads it.
 */
#include "paintengine/src/mirrors/EngineSourceBitmap.h"

#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineSourceKey.h"
#include "paintengine/src/mirrors/EngineSourceRenderCached.h"

namespace Qvx::PaintEngine {

namespace {

const EngineSourceBitmap::Members kMembers;

constexpr int32_t kNormalSemantic = 4;
constexpr int32_t kNormalXYZRight = 5;
constexpr int32_t kNormalXYZLeft = 6;

} // namespace

EngineSourceBitmap::Members::Members()
    : MembersBase(PaintData::DataSourceBitmap::staticDescriptor(), &EngineSourceBase::Members::instance())
{
    entry(Bitmap).setter = [](EngineSourceBitmap& s, EngineObjectContext& c) { s.syncBitmap(c); };
    entry(Bitmap).onChange = &EngineObjectBase::CommitPushDirty;
}

const EngineSourceBitmap::Members& EngineSourceBitmap::Members::instance()
{
    return kMembers;
}

EngineSourceBitmap::EngineSourceBitmap(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineSourceBase(owner, copy)
{
}

EngineSourceBitmap::~EngineSourceBitmap()
{
    bitmapMirror_.reset();
    // Renderers keep a reference to this source, so they go while it still exists.
    clearRenderers();
}

void EngineSourceBitmap::onChannelsChanged(EngineObjectContext&, uint32_t bits)
{
    if (normalMapDetected_ && (bits & EngineMaterial::NormalMapChanged))
        commitPushDirty(*this);
}

const EngineObjectBase::Members* EngineSourceBitmap::members() const
{
    return &Members::instance();
}

const PaintData::DataSourceBitmap& EngineSourceBitmap::copy() const
{
    return *static_cast<const PaintData::DataSourceBitmap*>(snapshot());
}

void EngineSourceBitmap::syncBitmap(EngineObjectContext& context)
{
    syncChildObject(bitmapMirror_, copy().bitmap, context, this);
}

std::unique_ptr<EngineSourceRendererBase> EngineSourceBitmap::createRenderer(const EngineSourceRequest& request)
{
    auto renderer = std::make_unique<Renderer>(*this);
    // Cleared on each call, so the flag speaks for the latest request only, even when that one
    // returns early.
    normalMapDetected_ = false;
    const EngineBitmap* bitmap = bitmapMirror_.get();
    if (!bitmap)
        return renderer;
    EngineBitmapDesc& desc = renderer->desc_;
    EngineSourceFormat& format = desc.format;
    // The bitmap's values come first because the request's fields are written over them below.
    bitmap->fillBitmapDesc(desc);
    format.layout = request.layout;
    format.semantic = channelSemantic(uint32_t(request.channelType));
    // A requested colour space of 0 asks for the default of the channel's semantic; other values
    // are taken as given.
    format.targetColorSpace = request.colorSpace != 0 ? request.colorSpace : defaultColorSpace(format.semantic);
    format.targetAlphaType = request.alphaType;
    format.mipmapped = request.mipmapped;

    // A mesh map of the texture set is bounded by its size; its normal map is read in the document's convention.
    EngineMaterial* textureSet = owner() ? textureSetAbove(owner()->owner()) : nullptr;
    if (bitmap->available() && textureSet) {
        const EngineTextureSetMap map = classifyTextureSetMap(textureSet->settings(), desc.url);
        if (map.kind != EngineTextureSetMap::None) {
            const QSize size = textureSet->textureSetSize();
            // In a 2048 by 1024 texture set the bound becomes 2048 by 1024, whatever the bitmap's
            // own description said.
            desc.width = size.width();
            desc.height = size.height();
            // A source colour space that is already set is kept; only 0 lets the document's
            // convention decide.
            if (map.kind == EngineTextureSetMap::NormalMap && format.sourceColorSpace == 0) {
                normalMapDetected_ = true;
                const EngineDocument* document = textureSet->document();
                const bool leftHanded
                    = document && document->copy().normalMapSyscoord == PaintData::DataNormalMapSyscoord_LeftHanded;
                format.sourceColorSpace = leftHanded ? kNormalXYZLeft : kNormalXYZRight;
                // The default chosen above came from the requested channel, which need not be a
                // normal channel, so it is replaced by the one for normals.
                if (request.colorSpace == 0)
                    format.targetColorSpace = defaultColorSpace(kNormalSemantic);
            }
        }
    }
    // Runs after the last format change, since key() and render() use the description as it stands
    // here.
    format.normalize();
    if (bitmap->available())
        renderer->kind_ = request.mipmapped == 1
            ? uint32_t(EngineSourceRendererBase::HasSurface | EngineSourceRendererBase::Mipmapped)
            : uint32_t(EngineSourceRendererBase::HasSurface);
    return renderer;
}

EngineSourceBitmap::Renderer::Renderer(const EngineSourceBitmap& source)
    : source_(source)
{
    desc_.format = { 0, 1, 1, 0, 3, 3, 0 };
}

EngineSourceKeyPtr EngineSourceBitmap::Renderer::key(const EngineSourceVariation&) const
{
    const EngineBitmap* bitmap = source_.bitmapMirror();
    if (!bitmap || !bitmap->available())
        return {};
    return makeSourceKey(desc_);
}

std::unique_ptr<EngineSourceRender> EngineSourceBitmap::Renderer::render(
    EngineRenderContext* context, const EngineSourceVariation&, const Notify& notify)
{
    EngineBitmapEntryHandle entry;
    const EngineBitmap* bitmap = source_.bitmapMirror();
    if (bitmap && bitmap->available())
        entry = EngineBitmap::bitmapSurface(desc_, EngineBitmap::loadContext(context), notify);
    // Opacity is read at render time and is no part of the description, so sources that differ
    // only in opacity share a key.
    return std::make_unique<EngineSourceRenderCached>(entry.get(), source_.copy().opacity);
}

} // namespace Qvx::PaintEngine
