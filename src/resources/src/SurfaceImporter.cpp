/*
 * Loads an image from a URL or an open device into a surface, with FreeImage doing the decoding.
 * The URL path finds an archive, opens a device on it and hands over to the device path, passing
 * the file suffix as a format hint. There the format is detected, the bitmap loaded and mapped to
 * one of a few grey or four-channel layouts, and its memory given to the surface without a copy.
 * Failures return false and leave their text in the shared error string, which each import clears
 * first.
 */
#include "resources/src/SurfaceImporter.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "resources/src/FreeImageSupport.h"

#include <QCoreApplication>

namespace Qvx {

namespace {
QString tr(const char* text)
{
    // Translations are looked up under the "QObject" context, so changing that string would leave
    // existing ones unfound.
    return QCoreApplication::translate("QObject", text);
}

// The default format, UNKNOWN, is how mapBitmap reports a refused type or a failed conversion.
struct Mapped
{
    Image::PixelFormat format = Image::UNKNOWN;
    Image::AlphaFormat alpha = Image::None;
    uint32_t flags = 0;
};

// Replaces `bitmap` by `converted` (releasing the old one); false when the conversion failed.
bool replaceBy(FIBITMAP*& bitmap, FIBITMAP* converted)
{
    // On failure the old bitmap stays in place, so the caller still owns it and must unload it.
    if (!converted)
        return false;
    if (converted != bitmap)
        FreeImage_Unload(bitmap);
    bitmap = converted;
    return true;
}

// A three-channel bitmap widened to four channels with an opaque alpha.
template <typename In, typename Out, typename Component>
FIBITMAP* withOpaqueAlpha(FIBITMAP* bitmap, FREE_IMAGE_TYPE type, Component opaque)
{
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    // The depth comes from the output pixel: FIRGBA16 is 8 bytes, giving 64 bits, and FIRGBAF is
    // 16 bytes, giving 128.
    FIBITMAP* wide = FreeImage_AllocateT(type, int(width), int(height), int(sizeof(Out) * 8));
    if (!wide)
        return nullptr;
    for (unsigned y = 0; y < height; ++y) {
        const In* in = reinterpret_cast<const In*>(FreeImage_GetScanLine(bitmap, int(y)));
        Out* out = reinterpret_cast<Out*>(FreeImage_GetScanLine(wide, int(y)));
        for (unsigned x = 0; x < width; ++x) {
            out[x].red = in[x].red;
            out[x].green = in[x].green;
            out[x].blue = in[x].blue;
            out[x].alpha = opaque;
        }
    }
    return wide;
}

// Maps the bitmap to a surface layout, converting it where needed; UNKNOWN for a refused type.
Mapped mapBitmap(FIBITMAP*& bitmap)
{
    Mapped mapped;
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
        if (FreeImage_GetColorType(bitmap) == FIC_MINISBLACK) {
            if (FreeImage_GetBPP(bitmap) != 8 && !replaceBy(bitmap, FreeImage_ConvertTo8Bits(bitmap)))
                return {};
            return { Image::LUM8, Image::None, 0 };
        }
        // The colour type is read before the conversion to 32 bits, so the alpha mark describes
        // the bitmap as loaded.
        mapped = { Image::BGRA8, FreeImage_GetColorType(bitmap) == FIC_RGBALPHA ? Image::Straight : Image::None, 0 };
        if (FreeImage_GetBPP(bitmap) != 32 && !replaceBy(bitmap, FreeImage_ConvertTo32Bits(bitmap)))
            return {};
        return mapped;
    case FIT_UINT16:
    case FIT_INT16:
        return { Image::LUM16, Image::None, 2 };
    case FIT_UINT32:
    case FIT_INT32:
        // A float holds 24 significant bits, so integers above 16777216 may lose their lowest
        // digits here.
        if (!replaceBy(bitmap, FreeImage_ConvertToType(bitmap, FIT_FLOAT, TRUE)))
            return {};
        return { Image::LUM32F, Image::None, 0 };
    case FIT_FLOAT:
        return { Image::LUM32F, Image::None, 0 };
    case FIT_RGB16:
        // The added channel is filled with the full 16-bit value, yet marked None because the
        // source carried no alpha.
        if (!replaceBy(bitmap, withOpaqueAlpha<FIRGB16, FIRGBA16>(bitmap, FIT_RGBA16, WORD(65535))))
            return {};
        return { Image::RGBA16, Image::None, 0 };
    case FIT_RGBA16:
        return { Image::RGBA16, Image::Straight, 0 };
    case FIT_RGBF:
        if (!replaceBy(bitmap, withOpaqueAlpha<FIRGBF, FIRGBAF>(bitmap, FIT_RGBAF, 1.0f)))
            return {};
        return { Image::RGBA32F, Image::None, 0 };
    case FIT_RGBAF:
        return { Image::RGBA32F, Image::Straight, 0 };
    default:
        return {};
    }
}
} // namespace

bool SurfaceImporter::fail(const QString& message)
{
    error_ = message;
    return false;
}

bool SurfaceImporter::importFromUrl(const QUrl& url, Image::Surface& surface)
{
    error_.clear();
    const AbstractArchive* archive = AbstractArchive::archiveForUrl(url);
    if (!archive)
        archive = AbstractArchive::mountedArchiveAt(url);
    if (!archive)
        return fail(tr("No archive found to open a device on %1").arg(url.toString()));
    ArchiveDevice device(archive, url, QIODevice::ReadOnly);
    if (!device.isOpen())
        return fail(tr("Couldn't open a device on %1").arg(url.toString()));
    // The suffix comes from the decoded path alone, so a query in the URL does not affect it.
    return importFromDevice(device.device(), surface, detail::fileSuffix(url.path(QUrl::FullyDecoded)));
}

// The caller's surface is assigned only after every check has passed, so a failed import leaves it
// as it was.
bool SurfaceImporter::importFromDevice(QIODevice* device, Image::Surface& surface, const QString& formatHint)
{
    initFreeImage();
    error_.clear();
    detail::installFreeImageMessageHook();
    if (!device)
        return fail(tr("Couldn't open the device in read mode"));
    // A closed device is opened here and stays open afterwards; one already open without read
    // access is refused.
    if (!device->isReadable()) {
        if (device->isOpen())
            return fail(tr("The given device is opened in a non readable mode"));
        if (!device->open(QIODevice::ReadOnly))
            return fail(tr("Couldn't open the device in read mode"));
    }
    FreeImageIO& io = detail::freeImageDeviceIo();
    // Content wins over the name: PNG data with a "jpg" hint loads as PNG. The hint counts only
    // when the signature is not recognised.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, device, 0);
    if (format == FIF_UNKNOWN) {
        format = detail::freeImageFormatForSuffix(formatHint);
        if (format == FIF_UNKNOWN)
            return fail(tr("Couldn't determine data format"));
    }
    const QString name = detail::freeImageFormatName(format);
    if (!FreeImage_FIFSupportsReading(format))
        return fail(tr("The '%1' image format is not supported in read mode").arg(name));
    FIBITMAP* bitmap = FreeImage_LoadFromHandle(format, &io, device, 0);
    if (!bitmap)
        return fail(tr("Failed to load image with format '%1'").arg(name));
    // Taken before mapping, which may replace the bitmap with one of another type; the error below
    // reports the type as loaded.
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const Mapped mapped = mapBitmap(bitmap);
    if (mapped.format == Image::UNKNOWN) {
        if (bitmap)
            FreeImage_Unload(bitmap);
        return fail(tr("The freeimage type '%1' isn't supported").arg(int(type)));
    }
    Image::SurfaceDescriptor descriptor;
    descriptor.width = int32_t(FreeImage_GetWidth(bitmap));
    descriptor.height = int32_t(FreeImage_GetHeight(bitmap));
    // FreeImage pads rows to 4 bytes, so an 8-bit grey row 5 pixels wide takes 8; the pitch must
    // come from the bitmap, not from the width.
    descriptor.pitch = int64_t(FreeImage_GetPitch(bitmap));
    descriptor.format = mapped.format;
    descriptor.alphaFormat = mapped.alpha;
    descriptor.flags = mapped.flags;
    // FreeImage keeps rows bottom-up: the flip puts the first row on top with a negative stride.
    surface = Image::Surface::adopt(FreeImage_GetBits(bitmap), descriptor, [bitmap] { FreeImage_Unload(bitmap); });
    // Must follow the adoption: from there the surface's release callback unloads the bitmap, so
    // nothing here may unload it again.
    surface.flipVertically();
    return true;
}

int SurfaceImporter::readableFormatCount()
{
    // The same FreeImage predicate selects the formats here, in readableFormat and in
    // readableExtensions; change all three together or they will describe different sets.
    return detail::freeImageFormats(&FreeImage_FIFSupportsReading).size();
}

ImageFileFormat SurfaceImporter::readableFormat(int index)
{
    return detail::freeImageFormatAt(&FreeImage_FIFSupportsReading, index);
}

QStringList SurfaceImporter::readableExtensions()
{
    return detail::freeImageExtensions(&FreeImage_FIFSupportsReading);
}

} // namespace Qvx
