/*
 * Supplies an image input of a procedural graph, converting a supplied tiled surface into a single
 * surface in the layout and colour space the input asks for. Configuring the binding fixes the
 * conversion parameters; an update then queues one or two conversion steps, and a later apply
 * collects their result, pins it and wraps it for the graph. Until that result exists, the
 * previous image stays in use. The queue is given references to steps owned here, so they must
 * stay alive until it has run them.
 */
#include "paintengine/src/mirrors/TweakImageBase.h"

#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineBitmapSettings.h"
#include "paintengine/src/mirrors/EngineProceduralOutputOptions.h"
#include "paintengine/src/mirrors/EngineProceduralTextureFormat.h"
#include "paintengine/src/mirrors/EngineSourceRender.h"
#include "paintengine/src/tiles/EngineTileRendererConversion.h"
#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/InputInstanceImage.h"

namespace Qvx::PaintEngine::EngineProceduralBindingTypes {

namespace {

constexpr uint8_t kFlip = FlipVertically;
constexpr uint8_t kPadNearestTexel = PadNearestTexel;
constexpr uint8_t kPadExtrapolate = PadExtrapolate;

// Rounds down for sizes that are not powers of two: 1024 gives 10, 1000 gives 9, and 0 gives -1.
int32_t floorLog2(uint32_t v)
{
    int32_t l = -1;
    for (; v; v >>= 1)
        ++l;
    return l;
}

// One conversion of a binding's update: it owns what it reads (a copy of the supplied surface and its
// reader) for as long as it is queued.
class ConversionStep : public EngineTileRendererBase
{
public:
    ConversionStep(const EngineConversionContext& context, const EngineTiledSurface& supplied,
        std::unique_ptr<EngineSurfaceReaderBase> reader, std::unique_ptr<EngineTiledSurface>& holder,
        const ConversionParams& params, uint8_t flags, bool afterEarlier)
        : supplied_(std::make_unique<EngineTiledSurface>(supplied))
        , reader_(reader ? std::move(reader) : std::make_unique<EngineSurfaceReader>(supplied_.get()))
        , renderer_(context, holder, reader_.get(), nullptr, params, flags)
        , afterEarlier_(afterEarlier)
    {
    }
    EngineTileGrid tileGrid() const override { return renderer_.tileGrid(); }
    void renderTile(EngineTilePosition tile) override { renderer_.renderTile(tile); }
    // A conversion of an earlier one's result waits for it.
    uint32_t queueFlags() const override { return afterEarlier_ ? FlushBefore : 0; }

private:
    // The order of these members matters: the default reader points at the surface copy and the
    // renderer at the reader, so they are built in this order and destroyed in reverse.
    std::unique_ptr<EngineTiledSurface> supplied_;
    std::unique_ptr<EngineSurfaceReaderBase> reader_;
    EngineTileRendererConversion renderer_;
    bool afterEarlier_;
};

} // namespace

uint32_t imageInputFlags(const TavrelAir::InputDescBase& input)
{
    const auto* image = dynamic_cast<const TavrelAir::InputDescImage*>(&input);
    if (!image)
        return 0;
    // Bit 0 marks a colour input and bit 1 a floating-point one, so a colour float input gives 3.
    // A plain greyscale input gives 0, the same as an input that is not an image.
    return (image->isColor ? 1u : 0u) | (image->isFloat ? 2u : 0u);
}

uint8_t conversionFlagsForSelect(int32_t channelSelect)
{
    // The selection is a single bit, 1, 2, 4 or 8, and each sets its own bit from 16 to 128 along
    // with bit 0: 4 gives 64 + 1 = 65. Other values, combinations included, select no channel and
    // only flip.
    switch (channelSelect) {
    case 1:
        return 17;
    case 2:
        return 33;
    case 4:
        return 65;
    case 8:
        return 129;
    default:
        return kFlip;
    }
}

TweakImageBase::TweakImageBase(const TweakImageDescription& description)
    : identifier(description.identifier)
    , colorSpace(description.colorSpace)
    , channelType(description.channelType)
    , channelSelect(description.channelSelect)
{
    // These values hold until configure replaces them; surfaceOption is the one it leaves as set
    // here.
    params.outputLayout() = 0;
    params.inputColorSpace() = 1;
    params.outputColorSpace() = 1;
    params.advectionMode() = 0;
    params.inputAlpha() = 3;
    params.outputAlpha() = 3;
    params.surfaceOption() = 0;
}

TweakImageBase::~TweakImageBase()
{
    releaseImage();
}

void TweakImageBase::addToKey(uint32_t*) const { }

void TweakImageBase::configure(const TavrelAir::InputDescBase& input)
{
    const EngineProceduralOutputOptions options
        = parseOutputOptions(std::string(input.userTag.begin(), input.userTag.end()));
    const uint32_t flags = imageInputFlags(input);
    const int32_t k = channelKind(uint32_t(channelType));
    padding = options.paddingExtend ? 1 : 0;
    // Zero means no colour space is chosen yet, so one given in the description wins over the one
    // from the input's tag.
    if (colorSpace == 0)
        colorSpace = options.colorSpace;
    params.inputAlpha() = 2;
    params.outputAlpha() = options.alphaMode != 0 ? options.alphaMode : 2;
    // The field named advectionMode carries the channel kind here.
    params.advectionMode() = k;
    // An explicit colour space comes first; otherwise channel kind and float bit decide. Kind 2
    // gives 1 for a float input and 2 for others, kind 3 gives 3 or 4, kind 4 gives 6, and the
    // remaining kinds give 3.
    if (colorSpace != 0)
        params.outputColorSpace() = colorSpace;
    else if (k == 2)
        params.outputColorSpace() = (flags & 2) ? 1 : 2;
    else if (k == 3)
        params.outputColorSpace() = (flags & 2) ? 3 : 4;
    else if (k == 4)
        params.outputColorSpace() = 6;
    else
        params.outputColorSpace() = 3;
    params.inputColorSpace() = traits();
    // A colour input gets layout 4, which fillUniform also tests to choose a four-component
    // texture.
    params.outputLayout() = (flags & 1) ? 4 : 3;
}

void TweakImageBase::applyImage(TavrelAir::InputInstanceBase& instance)
{
    // Done first, so that a conversion finished since the last call is the image handed over now.
    takeConverted();
    auto* input = dynamic_cast<TavrelAir::InputInstanceImage*>(&instance);
    if (!image) {
        instance.reset();
        return;
    }
    // Pins follow the identity of the surface: the old one is unpinned once, the new one pinned
    // once, and an unchanged surface is not pinned again. The wrapper goes too, since it describes
    // the old surface.
    if (pinned.get() != image.get()) {
        if (pinned)
            pinned->unpin();
        pinned = image;
        pinned->pin();
        handed_.reset();
    }
    const EngineTexture& t = pinned->texture();
    const TavrelTextureInput record
        = surfaceFormatForTexture({ t.name(), t.desc().width, t.desc().height, t.desc().internalFormat });
    // A surface whose texture was replaced in place is a new image for the graph.
    if (handed_) {
        const TavrelTextureInput* held = handed_->textureInput();
        if (held->texture.reserved[0] != record.texture.reserved[0] || held->level0Width != record.level0Width
            || held->level0Height != record.level0Height || held->pixelFormat != record.pixelFormat)
            handed_.reset();
    }
    // Created only when the checks above dropped it or none existed, so an unchanged surface is
    // handed over as the same InputImage object.
    if (!handed_)
        handed_ = TavrelAir::InputImage::create(record);
    if (input)
        input->setImage(handed_);
}

void TweakImageBase::releaseImage()
{
    // The unpin balances the pin taken in applyImage and must come before the reference is
    // dropped.
    if (pinned) {
        pinned->unpin();
        pinned.reset();
    }
    handed_.reset();
    image.reset();
    // The steps go before the surfaces because they were built with references to these holders.
    conversions_.clear();
    converted_[0].reset();
    converted_[1].reset();
    convertedLast_ = -1;
}

void TweakImageBase::setChannelSelect(int32_t value)
{
    if (value == channelSelect)
        return;
    channelSelect = value;
    // The current image and any pending conversion were made for the old channel, so both are
    // dropped; a new update must supply the image again.
    releaseImage();
}

void TweakImageBase::fillUniform(
    EngineRenderContext& context, EngineSurfacePool& pool, const std::array<float, 4>& colour)
{
    OglUtils::OglTextureDesc desc;
    desc.width = 16;
    desc.height = 16;
    desc.internalFormat = channelSelect != 8 && params.outputLayout() == 4 ? GL_RGBA32F : GL_R32F;
    // With selection 8 the fourth component is copied to all four, so the one-component texture
    // holds it: (0.2, 0.4, 0.6, 1) becomes (1, 1, 1, 1).
    const std::array<float, 4> value
        = channelSelect == 8 ? std::array<float, 4> { colour[3], colour[3], colour[3], colour[3] } : colour;
    EngineSurfaceRef s = pool.createSurface();
    s->reset(context.fillTexture(desc, value), { 0, 0 }, { 16, 16 }, false);
    image = std::move(s);
}

void TweakImageBase::convertSupplied(
    const TweakImageJob& job, const EngineTiledSurface* supplied, std::unique_ptr<EngineSurfaceReaderBase> reader)
{
    // Without a surface or a queue nothing changes, and the image already held stays in use.
    if (!supplied || !job.queue)
        return;
    const OglUtils::OglTextureDesc& d = supplied->desc();
    const EngineTileGrid& g = supplied->grid();
    const TweakImageConversionPlan plan = conversionPlan(OglUtils::internalFormatInfo(d.internalFormat).count,
        floorLog2(d.width), floorLog2(d.height), g.columns * g.rows, job.log2Width, job.log2Height, job.paddingMode);
    if (plan.uniformWhite) {
        if (job.conversion.renderContext && job.conversion.pool)
            fillUniform(*job.conversion.renderContext, *job.conversion.pool, { 1.f, 1.f, 1.f, 1.f });
        return;
    }
    // Earlier steps are destroyed before the holders they refer to are emptied and reused.
    conversions_.clear();
    converted_[0].reset();
    converted_[1].reset();
    conversions_.push_back(std::make_unique<ConversionStep>(
        job.conversion, *supplied, std::move(reader), converted_[0], params, plan.firstFlags, false));
    convertedLast_ = 0;
    // The second step copies the first one's target when it is built, so that target must already
    // exist; otherwise only the first pass is queued.
    if (plan.second && converted_[0]) {
        // The assembled result again, now one surface: flipped and padded, its values already converted.
        ConversionParams again = params;
        // Input settings are set to the first pass's output settings so that colour space and
        // alpha are not converted twice: an output space of 2 is read as 2 and written as 2.
        again.inputColorSpace() = params.outputColorSpace();
        again.inputAlpha() = params.outputAlpha();
        conversions_.push_back(std::make_unique<ConversionStep>(
            job.conversion, *converted_[0], nullptr, converted_[1], again, plan.secondFlags, true));
        convertedLast_ = 1;
    }
    // Steps are queued in the order they were built; the second asks for a flush before it because
    // it reads what the first writes.
    for (const auto& c : conversions_)
        job.queue->addShared(*c);
}

void TweakImageBase::updateFromRender(const TweakImageJob& job, const EngineSourceRender& render)
{
    convertSupplied(job, render.surface());
}

void TweakImageBase::takeConverted()
{
    if (convertedLast_ < 0)
        return;
    const std::unique_ptr<EngineTiledSurface>& result = converted_[convertedLast_];
    // The pending state is kept, so the next applyImage tries again.
    if (!result || !result->firstSurface())
        return; // not rendered yet
    // The reference to the first tile is taken before the holders are cleared, so the surface
    // outlives the tiled result it came from.
    image = result->tileAt(0, 0);
    conversions_.clear();
    converted_[0].reset();
    converted_[1].reset();
    convertedLast_ = -1;
}

TweakImageConversionPlan TweakImageBase::conversionPlan(uint32_t components, int32_t log2Width, int32_t log2Height,
    int32_t tiles, int32_t jobLog2Width, int32_t jobLog2Height, int32_t paddingMode) const
{
    TweakImageConversionPlan plan;
    // A one-component source has no fourth channel to select, so no conversion is planned and a
    // uniform white image takes its place.
    if (channelSelect == 8 && components == 1) {
        plan.uniformWhite = true;
        return plan;
    }
    plan.firstFlags = conversionFlagsForSelect(channelSelect);
    // Padding is planned only when the input asked for it and the source matches the job's size on
    // both axes; a 512 source in a 1024 job (9 against 10) is converted without it.
    if (padding == 1 && log2Width == jobLog2Width && log2Height == jobLog2Height) {
        const uint8_t pad = paddingMode == 0 ? kPadNearestTexel : kPadExtrapolate;
        if (tiles <= 1) {
            plan.firstFlags |= pad;
        } else {
            // A source of several tiles, say 2 by 2, is first assembled unflipped, then flipped
            // and padded as one surface. Leaving the flip in both passes would undo it.
            plan.firstFlags &= uint8_t(~kFlip);
            plan.second = true;
            plan.secondFlags = uint8_t(kFlip | pad);
        }
    }
    return plan;
}

} // namespace Qvx::PaintEngine::EngineProceduralBindingTypes
