/*
 * Holds one image input of a procedural graph: its conversion parameters, the surface chosen for
 * it and the image object handed to the graph. configure derives the parameters from the input's
 * description and tag, fillUniform or other code sets the surface, and applyImage pins that
 * surface and passes it on. conversionPlan separately works out the passes that turn a source into
 * the selected channel with padding. Changing the channel or destroying the object gives up the
 * pin and the references.
 */
#include "paintengine/src/TweakImageBase.h"

#include "paintengine/src/EngineBitmapSettings.h"
#include "paintengine/src/EngineProceduralOutputOptions.h"
#include "paintengine/src/EngineProceduralTextureFormat.h"
#include "paintengine/src/EngineRenderContext.h"
#include "paintengine/src/EngineSurface.h"
#include "paintengine/src/EngineSurfacePool.h"
#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/InputInstanceImage.h"

namespace Qvx::PaintEngine::EngineProceduralBindingTypes {

namespace {

// Conversion flag bits.
constexpr uint8_t kFlip = 1;
constexpr uint8_t kPadNearestTexel = 2;
constexpr uint8_t kPadExtrapolate = 4;

} // namespace

// Bit 1 marks a colour image and bit 2 a float one, so a float colour image gives 3. An input that
// is not an image gives 0, which configure treats as neither.
uint32_t imageInputFlags(const TavrelAir::InputDescBase& input)
{
    const auto* image = dynamic_cast<const TavrelAir::InputDescImage*>(&input);
    if (!image)
        return 0;
    return (image->isColor ? 1u : 0u) | (image->isFloat ? 2u : 0u);
}

// Each selected channel has one high bit of its own, joined with the kFlip bit: 2 gives 32 + 1 =
// 33. Other values, 0 included, give kFlip alone.
uint8_t conversionFlagsForSelect(int32_t channelSelect)
{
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
    // A colour space from the description wins over the tag. One adopted from the tag is stored in
    // the member, so a later configure call keeps it.
    if (colorSpace == 0)
        colorSpace = options.colorSpace;
    params.inputAlpha() = 2;
    params.outputAlpha() = options.alphaMode != 0 ? options.alphaMode : 2;
    params.advectionMode() = k;
    // An explicit colour space is used as it is; otherwise the channel kind and the float bit
    // decide. Kind 2 gives 1 for a float image and 2 for others, while kind 4 gives 6 either way.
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
    params.outputLayout() = (flags & 1) ? 4 : 3;
}

void TweakImageBase::applyImage(TavrelAir::InputInstanceBase& instance)
{
    auto* input = dynamic_cast<TavrelAir::InputInstanceImage*>(&instance);
    if (!image) {
        instance.reset();
        return;
    }
    // The pin follows the image: a different surface moves it and drops the graph image made from
    // the old one. With the same surface the graph image can be reused.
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
    if (!handed_)
        handed_ = TavrelAir::InputImage::create(record);
    if (input)
        input->setImage(handed_);
}

// The pin is released before the reference that keeps the surface is dropped. Clearing pinned
// makes a repeated call harmless, as when the destructor follows setChannelSelect.
void TweakImageBase::releaseImage()
{
    if (pinned) {
        pinned->unpin();
        pinned.reset();
    }
    handed_.reset();
    image.reset();
}

void TweakImageBase::setChannelSelect(int32_t value)
{
    if (value == channelSelect)
        return;
    channelSelect = value;
    // The held image belongs to the previous channel, so it goes, and the input has no image until
    // a new one is set.
    releaseImage();
}

void TweakImageBase::fillUniform(
    EngineRenderContext& context, EngineSurfacePool& pool, const std::array<float, 4>& colour)
{
    OglUtils::OglTextureDesc desc;
    desc.width = 16;
    desc.height = 16;
    // The layout comes from configure, which therefore has to run first: before it the layout is 0
    // and a colour input would get a one-component texture.
    desc.internalFormat = channelSelect != 8 && params.outputLayout() == 4 ? GL_RGBA32F : GL_R32F;
    // Channel 8 takes the fourth component: a colour of 0.2, 0.4, 0.6, 0.5 fills the texture with
    // 0.5.
    const std::array<float, 4> value
        = channelSelect == 8 ? std::array<float, 4> { colour[3], colour[3], colour[3], colour[3] } : colour;
    EngineSurfaceRef s = pool.createSurface();
    s->reset(context.fillTexture(desc, value), { 0, 0 }, { 16, 16 }, false);
    image = std::move(s);
}

TweakImageConversionPlan TweakImageBase::conversionPlan(uint32_t components, int32_t log2Width, int32_t log2Height,
    int32_t tiles, int32_t jobLog2Width, int32_t jobLog2Height, int32_t paddingMode) const
{
    TweakImageConversionPlan plan;
    if (channelSelect == 8 && components == 1) {
        plan.uniformWhite = true;
        return plan;
    }
    plan.firstFlags = conversionFlagsForSelect(channelSelect);
    // Padding is added only when the source has the size of the job. With channel 1 and
    // paddingMode 0, one tile gives a single pass with 17 | 2 = 19. Several tiles give 16 for the
    // first pass and 1 | 2 = 3 for the second, so the flip happens once and padding waits for the
    // second pass.
    if (padding == 1 && log2Width == jobLog2Width && log2Height == jobLog2Height) {
        const uint8_t pad = paddingMode == 0 ? kPadNearestTexel : kPadExtrapolate;
        if (tiles <= 1) {
            plan.firstFlags |= pad;
        } else {
            plan.firstFlags &= uint8_t(~kFlip);
            plan.second = true;
            plan.secondFlags = uint8_t(kFlip | pad);
        }
    }
    return plan;
}

} // namespace Qvx::PaintEngine::EngineProceduralBindingTypes
