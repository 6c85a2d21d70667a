/*
 * Builds pixel buffers for the renderer from one of three sources: memory allocated here, a canvas
 * the path tracer allocates, or an image surface. The factories return null when one of their
 * checks or an allocation fails. A surface goes through a rule chosen by its format, is converted
 * if the rule says so, has padded rows repacked, and ends in `wrapSurface`; `fromSurfaceCopy` only
 * puts a flipped copy in front of that path. The data pointer is borrowed from a holder kept in
 * the same private state, so the two have to change together.
 */
#include "iray/src/Canvas.h"

#include "image/src/Surface.h"
#include "iray/src/BaseCanvas.h"
#include "iray/src/IRayContext.h"
#include "ptsdk/IImageApi.h"

#include <new>

namespace Qvx {
namespace IRay {

namespace {

struct SurfaceRule
{
    Qvx::Image::PixelFormat convertTo; // UNKNOWN: read as it is
    PixelType type;
};

// By surface format; -1: the renderer cannot read it.
SurfaceRule surfaceRule(Qvx::Image::PixelFormat format)
{
    using namespace Qvx::Image;
    // Three groups: formats read as they are, BGR orders swapped to RGB, and 16-bit grey or half
    // floats widened to 32-bit floats. RGBA32F becomes Color but a widened RGBA16F becomes
    // Float32_4, so code that tests the pixel type has to expect both.
    switch (format) {
    case LUM8:
        return { UNKNOWN, PixelTypes::Sint8 };
    case RGB8:
        return { UNKNOWN, PixelTypes::Rgb };
    case BGR8:
        return { RGB8, PixelTypes::Rgb };
    case RGBA8:
        return { UNKNOWN, PixelTypes::Rgba };
    case BGRA8:
        return { RGBA8, PixelTypes::Rgba };
    case LUM16:
        return { LUM32F, PixelTypes::Float32 };
    case RGB16:
        return { UNKNOWN, PixelTypes::Rgb_16 };
    case RGBA16:
        return { UNKNOWN, PixelTypes::Rgba_16 };
    case LUM16F:
        return { LUM32F, PixelTypes::Float32 };
    case RGB16F:
        return { RGB32F, PixelTypes::Float32_3 };
    case RGBA16F:
        return { RGBA32F, PixelTypes::Float32_4 };
    case LUM32F:
        return { UNKNOWN, PixelTypes::Float32 };
    case RGB32F:
        return { UNKNOWN, PixelTypes::Float32_3 };
    case RGBA32F:
        return { UNKNOWN, PixelTypes::Color };
    default:
        // UNKNOWN also stands for "no conversion", so the type has to be tested before `convertTo`
        // is looked at.
        return { UNKNOWN, -1 };
    }
}

// The same pixels with positive pitch, from the lowest-addressed row on.
Qvx::Image::Surface memoryOrderView(const Qvx::Image::Surface& surface)
{
    // Only this view is flipped; the caller's surface keeps its row order and no pixel moves.
    Qvx::Image::Surface view = surface.view();
    if (view.pitch() < 0)
        view.flipVertically();
    return view;
}

// Relies on `allocate` giving rows without padding, which is what a canvas needs.
std::shared_ptr<Qvx::Image::Surface> tightCopy(const Qvx::Image::Surface& source)
{
    auto copy = std::make_shared<Qvx::Image::Surface>(
        Qvx::Image::Surface::allocate(Qvx::Image::SurfaceDescriptor(source.width(), source.height(), source.format())));
    if (!copy->hasData())
        return nullptr;
    source.copyTo(*copy);
    return copy;
}

} // namespace

// At most one of `owned`, `surface` and `sdkCanvas` is set, and it keeps alive the memory that
// `data` points into.
struct Canvas::Impl_
{
    CanvasKind kind = CanvasKinds::Result;
    PixelType pixelType = PixelTypes::Rgba;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint8_t* data = nullptr;
    std::unique_ptr<std::uint8_t[]> owned;
    float gamma = 1.0f;
    std::shared_ptr<Qvx::Image::Surface> surface;
    ptsdk::Handle<BaseCanvas> sdkCanvas;
};

Canvas::Canvas()
    : impl_(std::make_unique<Impl_>())
{
}

Canvas::~Canvas() = default;

std::shared_ptr<Canvas> Canvas::create(CanvasKind kind, std::uint64_t width, std::uint64_t height)
{
    std::shared_ptr<Canvas> canvas(new Canvas());
    Impl_& d = *canvas->impl_;
    d.kind = kind;
    d.pixelType = canvasPixelType(kind);
    d.width = width;
    d.height = height;
    // The size is checked by division because the product itself could wrap. With 4 bytes per
    // pixel and a height of 2^31 the limit is 2^31 - 1, so a width of 2^31, which needs 2^64
    // bytes, is refused. A height of 0 skips the division.
    const std::uint64_t bytes = IRay::bytesPerPixel(d.pixelType);
    if (height != 0 && width > UINT64_MAX / bytes / height)
        return nullptr;
    // With nothrow, exhausted memory gives a null result instead of an exception. A zero-sized
    // array still has a non-null address, so an empty canvas is accepted.
    d.owned.reset(new (std::nothrow) std::uint8_t[width * height * bytes]);
    if (!d.owned)
        return nullptr;
    d.data = d.owned.get();
    return canvas;
}

std::shared_ptr<Canvas> Canvas::createInRenderer(
    Context* context, CanvasKind kind, std::uint64_t width, std::uint64_t height)
{
    IRayContext* iray = toIRayContext(context);
    // The library takes 32-bit sizes; without this test a width of 2^32 would be cast to 0.
    if (iray == nullptr || !iray->neuray() || width > UINT32_MAX || height > UINT32_MAX)
        return nullptr;
    const ptsdk::Handle<ptsdk::IImage_api> images(iray->neuray()->get_api_component<ptsdk::IImage_api>());
    if (!images)
        return nullptr;
    PixelType type = canvasPixelType(kind);
    // The library is asked for 16-bit RGBA as "Rgba" and for 16-bit RGB as "Rgb"; the canvas then says what
    // its memory holds.
    if (type == PixelTypes::Rgba_16)
        type = PixelTypes::Rgba;
    else if (type == PixelTypes::Rgb_16)
        type = PixelTypes::Rgb;
    const char* sdkType = IRay::pixelTypeName(type);
    // The wrapper also accepts a null canvas, so a refused request shows up in `isValid` below and
    // not here.
    ptsdk::Handle<BaseCanvas> sdkCanvas(new BaseCanvas(
        images->create_canvas(sdkType, std::uint32_t(width), std::uint32_t(height), 0, 0, 1, false, 0.0f)));
    if (!sdkCanvas->isValid())
        return nullptr;
    std::shared_ptr<Canvas> canvas(new Canvas());
    Impl_& d = *canvas->impl_;
    d.kind = kind;
    // The narrowed type, which can differ from `canvasPixelType(kind)`; the bytes per pixel follow
    // from it.
    d.pixelType = type;
    d.width = width;
    d.height = height;
    // Has to be read before the handle is moved from on the next line.
    d.data = static_cast<std::uint8_t*>(sdkCanvas->get_data());
    d.sdkCanvas = std::move(sdkCanvas);
    return canvas;
}

std::shared_ptr<Canvas> Canvas::wrapSurface(PixelType type, const std::shared_ptr<Qvx::Image::Surface>& surface)
{
    if (!surface)
        return nullptr;
    std::shared_ptr<Canvas> canvas(new Canvas());
    Impl_& d = *canvas->impl_;
    d.kind = CanvasKinds::Surface;
    d.pixelType = type;
    // A negative size becomes 0; cast directly, -1 would turn into 2^64 - 1.
    d.width = std::uint64_t(std::max(surface->width(), 0));
    d.height = std::uint64_t(std::max(surface->height(), 0));
    // The view is a temporary, but the pointer goes into the surface's own memory, which the next
    // line keeps alive.
    d.data = memoryOrderView(*surface).data();
    d.surface = surface;
    return canvas;
}

std::shared_ptr<Canvas> Canvas::fromSurface(const std::shared_ptr<Qvx::Image::Surface>& surface)
{
    if (!surface || !surface->hasData() || surface->width() <= 0 || surface->height() <= 0)
        return nullptr;
    const SurfaceRule rule = surfaceRule(surface->format());
    if (rule.type < 0)
        return nullptr;
    const Qvx::Image::Surface view = memoryOrderView(*surface);
    std::shared_ptr<Qvx::Image::Surface> held = surface;
    if (rule.convertTo != Qvx::Image::UNKNOWN) {
        // From here on the canvas holds the converted copy: its `surface` is then not the one
        // passed in, and later changes to the original do not reach it.
        auto converted = std::make_shared<Qvx::Image::Surface>();
        if (!view.convert(*converted, rule.convertTo) || !converted->hasData())
            return nullptr;
        held = std::move(converted);
        // The converter's own row order is kept by the view below.
    }
    const Qvx::Image::Surface heldView = memoryOrderView(*held);
    // The view is compared and not the surface, since a tight bottom-up surface has a negative
    // pitch and would look padded. An RGB8 row of 5 pixels takes 15 bytes, so a pitch of 16 leads
    // to a copy.
    if (heldView.pitch() != heldView.rowSize()) {
        held = tightCopy(heldView);
        if (!held)
            return nullptr;
    }
    std::shared_ptr<Canvas> canvas = wrapSurface(rule.type, held);
    return canvas;
}

std::shared_ptr<Canvas> Canvas::fromSurfaceCopy(const std::shared_ptr<Qvx::Image::Surface>& surface)
{
    if (!surface || !surface->hasData())
        return nullptr;
    // Flipping the view before copying reverses the rows in the copy while the source stays
    // untouched. A format without a rule is refused only after this copy, in `fromSurface`.
    Qvx::Image::Surface flipped = surface->view();
    flipped.flipVertically();
    std::shared_ptr<Qvx::Image::Surface> copy = tightCopy(flipped);
    return copy ? fromSurface(copy) : nullptr;
}

CanvasKind Canvas::kind() const
{
    return impl_->kind;
}

PixelType Canvas::pixelType() const
{
    return impl_->pixelType;
}

std::uint64_t Canvas::width() const
{
    return impl_->width;
}

std::uint64_t Canvas::height() const
{
    return impl_->height;
}

std::uint8_t* Canvas::data() const
{
    return impl_->data;
}

bool Canvas::ownsData() const
{
    // False for surface and path tracer memory, although the canvas keeps those alive too.
    return static_cast<bool>(impl_->owned);
}

float Canvas::gamma() const
{
    return impl_->gamma;
}

void Canvas::setGamma(float gamma)
{
    // Changes this field alone; the path tracer's canvas behind `data`, if there is one, is not
    // told.
    impl_->gamma = gamma;
}

const std::shared_ptr<Qvx::Image::Surface>& Canvas::surface() const
{
    return impl_->surface;
}

BaseCanvas* Canvas::sdkCanvas() const
{
    return impl_->sdkCanvas.get();
}

const char* Canvas::canvasName() const
{
    return IRay::canvasName(impl_->kind);
}

const char* Canvas::pixelTypeName() const
{
    return IRay::pixelTypeName(impl_->pixelType);
}

std::uint32_t Canvas::bytesPerPixel() const
{
    return IRay::bytesPerPixel(impl_->pixelType);
}

} // namespace IRay
} // namespace Qvx
