/*
 * Renders one image output of a procedural graph and brings the pixels back as a QImage. Under the
 * instance's lock it sets the output size, applies the tweaks, feeds the images, enables a single
 * output and makes the request; it then waits with the lock released. The result is either pixels
 * in memory or a GL texture, which is first read back on the pool's thread. Both end in the same
 * conversion, which copies, so the returned image does not depend on the engine's memory.
 */
#include "resources/src/TavrelImageRender.h"

#include "image/src/PixelOperations.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintdata/src/DataSharedValues.h"
#include "resources/src/EngineInputTexture.h"
#include "resources/src/LockedInstance.h"
#include "resources/src/RenderRequest.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "resources/src/TavrelPools_.h"
#include "resources/src/TweakApplyerVisitor.h"
#include "resources/src/TweakDispatch.h"
#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/InputInstanceImage.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/OutputDesc.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/RenderResultImage.h"

#include <QThread>
#include <optional>
#include <vector>

namespace Qvx {

namespace {

using namespace PaintData;

constexpr std::int32_t kImageType = 5;
constexpr std::int32_t kInteger2Type = 8;

// The smallest exponent whose power of two reaches the side: 256 gives 8, 300 gives 9, and 1 or
// less gives 0. It stops at 30, the largest power of two a signed 32-bit int holds.
int log2Ceiling(int side)
{
    int exponent = 0;
    while ((1 << exponent) < side && exponent < 30)
        ++exponent;
    return exponent;
}

// The size goes in as exponents, so a request of 300 x 200 sets {9, 8}, that is 512 x 256;
// imageOf() later scales the result to the size asked for. A graph without such an input is left
// as it is.
void setOutputSize(TavrelAir::GraphInstance& instance, const QSize& size)
{
    for (TavrelAir::InputInstanceBase* input : instance.inputs) {
        if (input->desc->identifier != "$outputsize" || input->desc->type != kInteger2Type)
            continue;
        auto* value = static_cast<TavrelAir::InputInstanceNumerical<TavrelAir::Math::Vector2<std::int32_t>>*>(input);
        const int x = log2Ceiling(size.width()), y = log2Ceiling(size.height());
        // Equal values skip postModification(), so the instance is not told of a change that did
        // not happen.
        if (value->value.x != x || value->value.y != y) {
            value->value = { x, y };
            value->postModification();
        }
        return;
    }
}

TavrelAir::InputInstanceImage* imageInput(TavrelAir::GraphInstance& instance, const std::string& identifier)
{
    for (TavrelAir::InputInstanceBase* input : instance.inputs) {
        if (input->desc->isImage() && input->desc->identifier == identifier.c_str())
            return static_cast<TavrelAir::InputInstanceImage*>(input);
    }
    return nullptr;
}

// A copy of the pixels as an engine input image; empty for a format the engine does not take.
TavrelAir::InputImage::SPtr inputImageOf(const Image::Surface& surface)
{
    const auto texture = EngineInputTexture::fromImage(surface.data(), surface.descriptor());
    if (!texture->descriptor().buffer)
        return nullptr;
    // Widened to 64 bits before multiplying, so that a large image does not overflow a 32-bit
    // product.
    const std::uint64_t bytes
        = std::uint64_t(Image::rowPitch(surface.width(), surface.format())) * std::uint64_t(surface.height());
    return TavrelAir::InputImage::create(texture->descriptor(), bytes);
}

TavrelAir::InputImage::SPtr uniformImage(const DataSourceUniform& source)
{
    Image::SurfaceDescriptor descriptor(16, 16, Image::RGBA8);
    descriptor.colorSpace = Image::Linear;
    Image::Surface surface = Image::Surface::allocate(descriptor);
    if (!surface.hasData())
        return nullptr;
    Image::fill(surface, source.color.x(), source.color.y(), source.color.z(), 1.f);
    return inputImageOf(surface);
}

// The bitmap at its full size; null when it cannot be found or has no surface.
TavrelAir::InputImage::SPtr bitmapImage(const DataSourceBitmap& source)
{
    if (!source.bitmap.get())
        return nullptr;
    const ResourceUrl url(QUrl(QString::fromStdString(source.bitmap->urlToBitmapRes)), nullptr);
    auto* image = findResourceByUrl<ResourceImage>(url, 1);
    if (!image)
        return nullptr;
    // Declared at function level so that it lives until inputImageOf() has read the surface.
    ResourceLockGuard guard;
    const Image::Surface* surface = fullSizeSurface(image, guard);
    return surface ? inputImageOf(*surface) : nullptr;
}

void feedInputs(TavrelAir::GraphInstance& instance, const DataPointerArray<DataProceduralInputsSource>& sources)
{
    for (const DataProceduralInputsSource* inputsSource : sources) {
        if (!inputsSource || !inputsSource->source.get())
            continue;
        const DataSourceBase* source = inputsSource->source.get();
        // Three states: not tried yet, tried without success (a null pointer) and made. The middle
        // one keeps a failing source from being tried again for each input.
        std::optional<TavrelAir::InputImage::SPtr> image;
        for (const DataProceduralInput& named : inputsSource->inputs) {
            TavrelAir::InputInstanceImage* input = imageInput(instance, named.identifier);
            if (!input)
                continue;
            // One image per source, made only when some input takes it.
            if (!image) {
                if (const auto* uniform = dynamic_cast<const DataSourceUniform*>(source))
                    image = uniformImage(*uniform);
                else if (const auto* bitmap = dynamic_cast<const DataSourceBitmap*>(source))
                    image = bitmapImage(*bitmap);
                else
                    image = TavrelAir::InputImage::SPtr();
            }
            if (*image)
                input->setImage(*image);
        }
    }
}

// The engine's pixels as an ARGB32 image of their own; null for a format without a 4- or 3-byte layout.
QImage imageOf(const TavrelAir::RenderResultImage& result, const QSize& size)
{
    const TavrelTexture& texture = result.texture.texture;
    if (!texture.buffer || texture.width == 0 || texture.height == 0)
        return QImage();
    const auto* pixels = static_cast<const uchar*>(texture.buffer);
    const int w = texture.width, h = texture.height;
    // The picture is fitted inside the size: 512 x 256 asked for as 300 x 200 comes out 300 x 150.
    // Smooth scaling may change the pixel format, hence the conversion back. At equal size the
    // image still points at the engine's pixels, so each case below must add a step that copies.
    const auto scaled = [&size](const QImage& image) {
        return image.size() == size
            ? image
            : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    };
    switch (texture.pixelFormat) {
    case 0: // RGBA bytes: read as 0xAARRGGBB words they come out red/blue swapped
        return scaled(QImage(pixels, w, h, w * 4, QImage::Format_ARGB32)).rgbSwapped();
    case 4: // BGRA bytes are the words already
        return scaled(QImage(pixels, w, h, w * 4, QImage::Format_ARGB32)).copy();
    case 8: // RGB bytes: three to a pixel
        // The explicit row length matters: a width of 5 has rows of 15 bytes, where QImage would
        // otherwise assume 16. The conversion to four bytes a pixel makes the copy.
        return scaled(QImage(pixels, w, h, w * 3, QImage::Format_RGB888).convertToFormat(QImage::Format_ARGB32));
    default:
        return QImage();
    }
}

// A result the OpenGL pool hands as a GL texture of its thread's context, read back there as RGBA bytes
// (a texture of one of the three colour layouts holds RGBA); empty for any other result.
std::vector<uchar> textureBytes(Tavrels::TavrelsPool* pool, const TavrelTexture& texture)
{
    // Only these two bits tell the layout: 0, 4 and 8 are the colour layouts, so a format of 5
    // counts as 4, and 12 is turned away.
    const std::uint32_t layout = texture.pixelFormat & 12u;
    if (texture.buffer || texture.reserved[0] == 0 || texture.width == 0 || texture.height == 0 || layout == 12)
        return {};
    std::vector<uchar> bytes(std::size_t(texture.width) * texture.height * 4);
    const auto read = [&] {
        OpenGlManager::runInContext([&] {
            GLint previous = 0, alignment = 4;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
            glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
            // The buffer has no gaps between rows, so none may be written: at an alignment of 8, a
            // width of 3 would take 16 bytes a row instead of 12 and run past the end.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glBindTexture(GL_TEXTURE_2D, GLuint(texture.reserved[0]));
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
            // The binding and the alignment go back to what they were, so later GL code in this
            // context sees no change.
            glBindTexture(GL_TEXTURE_2D, GLuint(previous));
            glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        });
    };
    // A blocking queued call to the caller's own thread would deadlock, so the pool's thread reads
    // directly. From elsewhere the call waits, which keeps the captured locals alive while the
    // lambda runs; the pool's thread must be processing events for it to return.
    if (QThread::currentThread() == pool->thread())
        read();
    else
        QMetaObject::invokeMethod(pool, read, Qt::BlockingQueuedConnection);
    return bytes;
}

} // namespace

QImage renderTavrelImage(ResourceTavrel* graph, const QSize& size, std::uint32_t outputUid,
    const DataPointerArray<DataTweakBase>& tweaks, const DataPointerArray<DataProceduralInputsSource>& inputsSources)
{
    Tavrels::TavrelPools_* pools = Tavrels::TavrelPools_::instance();
    return renderTavrelImage(pools ? pools->pool(0) : nullptr, graph, size, outputUid, tweaks, inputsSources);
}

QImage renderTavrelImage(Tavrels::TavrelsPool* pool, ResourceTavrel* graph, const QSize& size, std::uint32_t outputUid,
    const DataPointerArray<DataTweakBase>& tweaks, const DataPointerArray<DataProceduralInputsSource>& inputsSources)
{
    if (!pool || !graph || size.width() < 1 || size.height() < 1)
        return QImage();
    Tavrels::InstanceHandle handle(
        pool, AbstractResource::resourceUrl(graph).absolute().toString().toStdString(), graph->context());
    if (!handle)
        return QImage();

    std::unique_ptr<Tavrels::RenderRequest> request;
    std::uint32_t chosenUid = 0;
    {
        // The values are set and the request is made under one lock, so another call on the shared
        // instance cannot change an input in between. The scope ends before the wait, so the lock
        // is not held while rendering.
        Tavrels::LockedInstance locked(handle);
        TavrelAir::GraphInstance& instance = *locked.instance();
        setOutputSize(instance, size);
        TweakApplyerVisitor visitor(&instance.inputs);
        visitTweaks(tweaks, visitor);
        feedInputs(instance, inputsSources);

        TavrelAir::OutputInstance* chosen = nullptr;
        TavrelAir::OutputInstance* firstImage = nullptr;
        for (TavrelAir::OutputInstance* output : instance.outputs) {
            // The shared instance may still have the output of an earlier call enabled, so each
            // one is switched off first.
            output->enabled = false;
            if (output->desc->type != kImageType)
                continue;
            if (!firstImage)
                firstImage = output;
            if (output->desc->uid == outputUid)
                chosen = output;
        }
        // An unknown uid, or one of an output that is no image, falls back to the first image
        // output.
        if (!chosen)
            chosen = firstImage;
        if (!chosen)
            return QImage();
        chosen->enabled = true;
        // Copied out because the result is fetched by uid after the lock is gone.
        chosenUid = chosen->desc->uid;
        request = Tavrels::RenderRequest::make(locked, 0);
    }
    request->wait();
    TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase> result = request->takeResult(chosenUid);
    const auto* image = dynamic_cast<const TavrelAir::RenderResultImage*>(result.get());
    if (!image)
        return QImage();
    std::vector<uchar> bytes = textureBytes(pool, image->texture.texture);
    if (bytes.empty())
        return imageOf(*image, size);
    // A second result carries the bytes read back, as format 0 because they were read as GL_RGBA.
    // It must own nothing: the vector holds the bytes, and `result` still holds the texture.
    // imageOf() copies before the vector goes.
    TavrelAir::RenderResultImage pixels(image->texture, nullptr, nullptr);
    pixels.texture.texture.buffer = bytes.data();
    pixels.texture.texture.pixelFormat = 0;
    pixels.ownsTexture = false;
    return imageOf(pixels, size);
}

} // namespace Qvx
