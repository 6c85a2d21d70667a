#include "resources/src/SurfaceExporter.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "image/src/PixelConversion.h"
#include "resources/src/FreeImageSupport.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace Qvx {

namespace {
using Image::PixelFormat;

QString tr(const char* text)
{
    return QCoreApplication::translate("SurfaceExporter", text);
}

// FreeImage types a pixel format is stored as, preferred first. BGR8 is stored as a 24-bit bitmap:
// without it colour without alpha (RGB8, RGB16, RGB32F) would be written grey to formats that take only
// bitmaps, since the nearest format with a type would be LUM8.
QList<FREE_IMAGE_TYPE> imageTypesOf(PixelFormat format)
{
    switch (format) {
    case Image::LUM8:
    case Image::BGR8:
    case Image::BGRA8:
        return { FIT_BITMAP };
    case Image::LUM16:
        return { FIT_UINT16 };
    case Image::RGB16:
        return { FIT_RGB16, FIT_RGBA16 };
    case Image::RGBA16:
        return { FIT_RGBA16, FIT_RGB16 };
    case Image::LUM32F:
        return { FIT_FLOAT };
    case Image::RGB32F:
        return { FIT_RGBF, FIT_RGBAF };
    case Image::RGBA32F:
        return { FIT_RGBAF, FIT_RGBF };
    default:
        return {};
    }
}

const std::array<FREE_IMAGE_TYPE, 7> kAskedTypes
    = { FIT_BITMAP, FIT_UINT16, FIT_RGB16, FIT_RGBA16, FIT_FLOAT, FIT_RGBF, FIT_RGBAF };

QList<FREE_IMAGE_TYPE> supportedExportTypes(FREE_IMAGE_FORMAT format)
{
    QList<FREE_IMAGE_TYPE> supported;
    for (FREE_IMAGE_TYPE type : kAskedTypes) {
        if (FreeImage_FIFSupportsExportType(format, type))
            supported.append(type);
    }
    return supported;
}

// Whether the format keeps an alpha channel. FreeImage's JPEG writer takes 32 bits per pixel but stores them as
// CMYK, so its 32-bit export says nothing about alpha there.
bool storesAlpha(FREE_IMAGE_FORMAT format)
{
    if (format == FIF_JPEG)
        return false;
    return FreeImage_FIFSupportsExportBPP(format, 32) || FreeImage_FIFSupportsExportType(format, FIT_RGBA16)
        || FreeImage_FIFSupportsExportType(format, FIT_RGBAF);
}

// -1 when a comes first, 1 when b does, 0 when no rule tells them apart.
int compareCloseness(PixelFormat a, PixelFormat b, PixelFormat p)
{
    auto prefer = [](bool aMatches, bool bMatches) { return aMatches == bMatches ? 0 : (aMatches ? -1 : 1); };
    const int ca = Image::channelCount(a), cb = Image::channelCount(b), cp = Image::channelCount(p);
    const int da = Image::channelBitDepth(a), db = Image::channelBitDepth(b), dp = Image::channelBitDepth(p);
    if (int r = prefer(Image::hasAlpha(a) == Image::hasAlpha(p), Image::hasAlpha(b) == Image::hasAlpha(p)))
        return r;
    if (int r = prefer(Image::isColor(a) == Image::isColor(p), Image::isColor(b) == Image::isColor(p)))
        return r;
    if (int r = prefer(Image::isFloatingPoint(a) == Image::isFloatingPoint(p),
            Image::isFloatingPoint(b) == Image::isFloatingPoint(p)))
        return r;
    if (int r = prefer(ca == cp, cb == cp))
        return r;
    if (int r = prefer(da == dp, db == dp))
        return r;
    if (ca != cb && (ca < cp || cb < cp))
        return ca > cb ? -1 : 1;
    if (da != db && (da < dp || db < dp))
        return da > db ? -1 : 1;
    if (ca != cb)
        return ca < cb ? -1 : 1;
    if (da != db)
        return da < db ? -1 : 1;
    return prefer(Image::isBgr(a) == Image::isBgr(p), Image::isBgr(b) == Image::isBgr(p));
}

bool isPortable(FREE_IMAGE_FORMAT format, std::initializer_list<FREE_IMAGE_FORMAT> kinds)
{
    return std::find(kinds.begin(), kinds.end(), format) != kinds.end();
}

bool formatTakesDepth(FREE_IMAGE_FORMAT format, int depth)
{
    if (depth == 1 && isPortable(format, { FIF_PGM, FIF_PGMRAW, FIF_PPM, FIF_PPMRAW }))
        return false;
    if (depth == 8 && isPortable(format, { FIF_PBM, FIF_PBMRAW, FIF_PPM, FIF_PPMRAW }))
        return false;
    if (depth == 24 && isPortable(format, { FIF_PBM, FIF_PBMRAW, FIF_PGM, FIF_PGMRAW }))
        return false;
    if (depth == 32 && !storesAlpha(format))
        return false; // 32 bits there are no colour with alpha
    return FreeImage_FIFSupportsExportBPP(format, depth);
}

// The bits per pixel a bitmap of `depth` is written with: its own when the format takes it, else the first the
// format takes of 32, 24, 16, 8, 4 and 1; 0 when it takes none.
int writtenDepth(FREE_IMAGE_FORMAT format, int depth)
{
    if (formatTakesDepth(format, depth))
        return depth;
    for (int candidate : { 32, 24, 16, 8, 4, 1 }) {
        if (formatTakesDepth(format, candidate))
            return candidate;
    }
    return 0;
}

// What a bitmap of `format` holds once converted to `depth` bits per pixel: grey at 8 bits and fewer
// (FreeImage's conversions to them make greyscale bitmaps); otherwise grey stays grey, colour stays colour, and
// alpha is kept at 32 bits only when there was some (an opaque one is dropped before writing).
PixelFormat bitmapPixelFormat(PixelFormat format, int depth)
{
    if (depth <= 8 || Image::isGrey(format))
        return Image::LUM8;
    return depth == 32 && Image::hasAlpha(format) ? Image::BGRA8 : Image::BGR8;
}

FIBITMAP* convertToDepth(FIBITMAP* bitmap, int depth)
{
    switch (depth) {
    case 1:
        return FreeImage_Threshold(bitmap, 128);
    case 4:
        return FreeImage_ConvertTo4Bits(bitmap);
    case 8:
        return FreeImage_ConvertToGreyscale(bitmap);
    case 16:
        return FreeImage_ConvertTo16Bits555(bitmap);
    case 24:
        return FreeImage_ConvertTo24Bits(bitmap);
    default:
        return FreeImage_ConvertTo32Bits(bitmap);
    }
}

// A three-channel copy of a four-channel bitmap.
template <typename In, typename Out> FIBITMAP* withoutAlpha(FIBITMAP* bitmap, FREE_IMAGE_TYPE type)
{
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    FIBITMAP* narrow = FreeImage_AllocateT(type, int(width), int(height), int(sizeof(Out) * 8));
    if (!narrow)
        return nullptr;
    for (unsigned y = 0; y < height; ++y) {
        const In* in = reinterpret_cast<const In*>(FreeImage_GetScanLine(bitmap, int(y)));
        Out* out = reinterpret_cast<Out*>(FreeImage_GetScanLine(narrow, int(y)));
        for (unsigned x = 0; x < width; ++x) {
            out[x].red = in[x].red;
            out[x].green = in[x].green;
            out[x].blue = in[x].blue;
        }
    }
    return narrow;
}

template <typename Pixel, typename Test> bool everyPixel(FIBITMAP* bitmap, Test test)
{
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        const Pixel* row = reinterpret_cast<const Pixel*>(FreeImage_GetScanLine(bitmap, int(y)));
        for (unsigned x = 0; x < width; ++x) {
            if (!test(row[x]))
                return false;
        }
    }
    return true;
}

// Drops an alpha channel that is opaque everywhere; returns the bitmap to write.
FIBITMAP* dropOpaqueAlpha(FIBITMAP* bitmap)
{
    if (!FreeImage_HasPixels(bitmap))
        return bitmap;
    FIBITMAP* narrow = nullptr;
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_RGBA16:
        if (everyPixel<FIRGBA16>(bitmap, [](const FIRGBA16& p) { return p.alpha == 65535; }))
            narrow = FreeImage_ConvertToRGB16(bitmap);
        break;
    case FIT_RGBAF:
        if (everyPixel<FIRGBAF>(bitmap, [](const FIRGBAF& p) { return p.alpha == 1.0f; }))
            narrow = withoutAlpha<FIRGBAF, FIRGBF>(bitmap, FIT_RGBF);
        break;
    case FIT_BITMAP:
        if (FreeImage_GetBPP(bitmap) == 32
            && everyPixel<RGBQUAD>(bitmap, [](const RGBQUAD& p) { return p.rgbReserved == 255; }))
            narrow = FreeImage_ConvertTo24Bits(bitmap);
        break;
    default:
        break;
    }
    if (!narrow)
        return bitmap;
    FreeImage_Unload(bitmap);
    return narrow;
}

// Whether FreeImage writes bitmaps of this kind to the format as files that can be read back: its PSD writer
// makes unreadable files of 8-bit grey and of float grey, which are then written as another kind.
bool writesReadably(FREE_IMAGE_FORMAT format, FREE_IMAGE_TYPE type, PixelFormat pixelFormat)
{
    if (format == FIF_PSD)
        return !(type == FIT_FLOAT || (type == FIT_BITMAP && pixelFormat == Image::LUM8));
    return true;
}

// Whether the format's writer works at all in this FreeImage (its JPEG XR writer fails on every image): tried
// once per format on a small colour bitmap in memory.
bool writerWorks(FREE_IMAGE_FORMAT format)
{
    static std::mutex lock;
    static std::map<FREE_IMAGE_FORMAT, bool> known;
    std::lock_guard<std::mutex> guard(lock);
    const auto found = known.find(format);
    if (found != known.end())
        return found->second;
    bool works = false;
    for (FREE_IMAGE_TYPE type : supportedExportTypes(format)) {
        int bits = 0;
        for (int depth : { 24, 8, 1 }) {
            if (type == FIT_BITMAP && bits == 0 && FreeImage_FIFSupportsExportBPP(format, depth))
                bits = depth;
        }
        FIBITMAP* probe = FreeImage_AllocateT(type, 64, 64, bits);
        FIMEMORY* memory = probe ? FreeImage_OpenMemory() : nullptr;
        if (bits == 8) {
            RGBQUAD* palette = FreeImage_GetPalette(probe);
            for (int i = 0; palette && i < 256; ++i)
                palette[i] = { BYTE(i), BYTE(i), BYTE(i), 0 };
        }
        works = memory && FreeImage_SaveToMemory(format, probe, memory, 0);
        if (memory)
            FreeImage_CloseMemory(memory);
        if (probe)
            FreeImage_Unload(probe);
        if (works || type == FIT_BITMAP)
            break;
    }
    known[format] = works;
    return works;
}

struct Target
{
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    PixelFormat format = Image::UNKNOWN;
};

Target chooseTarget(PixelFormat pixelFormat, FREE_IMAGE_FORMAT format)
{
    const QList<FREE_IMAGE_TYPE> supported = supportedExportTypes(format);
    if (supported.isEmpty())
        return {};
    // A format without alpha gets the nearest pixel format without it: the alpha is dropped, the colours stay.
    const bool alpha = storesAlpha(format);
    for (PixelFormat candidate : SurfaceExporter::closenessOrder(pixelFormat)) {
        if (!alpha && Image::hasAlpha(candidate))
            continue;
        for (FREE_IMAGE_TYPE type : imageTypesOf(candidate)) {
            if (supported.contains(type) && writesReadably(format, type, candidate))
                return { type, candidate };
        }
    }
    return {};
}
} // namespace

QList<PixelFormat> SurfaceExporter::closenessOrder(PixelFormat pixelFormat)
{
    static QMutex mutex;
    static std::array<QList<PixelFormat>, Image::PixelFormatCount> cache;
    if (uint32_t(pixelFormat) >= Image::PixelFormatCount)
        return {};
    QMutexLocker locker(&mutex);
    QList<PixelFormat>& order = cache[pixelFormat];
    if (order.isEmpty()) {
        QList<PixelFormat> others;
        for (uint32_t f = 1; f <= 18; ++f) {
            if (f != pixelFormat)
                others.append(PixelFormat(f));
        }
        std::stable_sort(others.begin(), others.end(),
            [pixelFormat](PixelFormat a, PixelFormat b) { return compareCloseness(a, b, pixelFormat) < 0; });
        order.append(pixelFormat);
        order += others;
    }
    return order;
}

bool SurfaceExporter::fail(const QString& message)
{
    error_ = message;
    return false;
}

bool SurfaceExporter::exportToUrl(const QUrl& url, const Image::Surface& surface)
{
    error_.clear();
    AbstractArchive* archive = AbstractArchive::archiveForUrl(url);
    if (!archive)
        archive = AbstractArchive::mountedArchiveAt(url);
    if (!archive)
        return fail(tr("No archive found to open a device on %1").arg(url.toString()));
    ArchiveDevice device(archive, url, QIODevice::WriteOnly | QIODevice::Truncate);
    if (!device.isOpen())
        return fail(tr("Couldn't open a device on %1").arg(url.toString()));
    if (!exportToDevice(device.device(), surface, detail::fileSuffix(url.path(QUrl::FullyDecoded)))) {
        // A half-written file must not replace the one already there.
        if (auto* pending = qobject_cast<QSaveFile*>(device.device()))
            pending->cancelWriting();
        return false;
    }
    // A small image may sit whole in the file's buffer: a full disk or a size limit shows up only on the flush,
    // which a save-file's commit does not check.
    if (auto* file = qobject_cast<QFileDevice*>(device.device())) {
        if (!file->flush()) {
            if (auto* pending = qobject_cast<QSaveFile*>(file))
                pending->cancelWriting();
            return fail(tr("Couldn't store the image at %1").arg(url.toString()));
        }
    }
    // Folder archives store the file only when the device is handed back: a full disk shows up here.
    if (!device.close())
        return fail(tr("Couldn't store the image at %1").arg(url.toString()));
    return true;
}

bool SurfaceExporter::exportToDevice(QIODevice* device, const Image::Surface& surface, const QString& formatText)
{
    initFreeImage();
    error_.clear();
    detail::installFreeImageMessageHook();
    if (!surface.hasData())
        return fail(tr("The surface is empty"));
    if (!device)
        return fail(tr("Couldn't open the device in write mode"));
    if (!device->isWritable()) {
        if (device->isOpen())
            return fail(tr("The given device is opened in a non writable mode"));
        if (!device->open(QIODevice::WriteOnly))
            return fail(tr("Couldn't open the device in write mode"));
    }
    const FREE_IMAGE_FORMAT format = detail::freeImageFormatForSuffix(formatText);
    if (format == FIF_UNKNOWN)
        return fail(tr("Unknown image format '%1'").arg(formatText));
    if (!FreeImage_FIFSupportsWriting(format))
        return fail(
            tr("The '%1' image format is not supported in write mode").arg(detail::freeImageFormatName(format)));
    const Target target = chooseTarget(surface.format(), format);
    if (target.format == Image::UNKNOWN) {
        return fail(tr("Couldn't find a freeimage type supported by the format '%1' in which we can convert the "
                       "given surface")
                        .arg(formatText));
    }

    Image::Surface converted;
    if (!surface.convert(converted, target.format) || !converted.hasData())
        return fail(tr("The surface is empty"));
    converted.flipVertically(); // FreeImage rows are bottom-up

    const FREE_IMAGE_TYPE allocatedType = imageTypesOf(target.format).first();
    const int bitsPerPixel = Image::channelBitDepth(target.format) * Image::channelCount(target.format);
    FIBITMAP* bitmap = FreeImage_AllocateT(allocatedType, converted.width(), converted.height(), bitsPerPixel);
    if (!bitmap)
        return fail(tr("Writing the freeimage bitmap to the device in '%1' failed").arg(formatText));
    const int64_t rowBytes = converted.rowSize();
    const unsigned pitch = FreeImage_GetPitch(bitmap);
    BYTE* bits = FreeImage_GetBits(bitmap);
    for (int32_t y = 0; y < converted.height(); ++y)
        std::memcpy(bits + int64_t(y) * pitch, converted.row(y), size_t(rowBytes));
    if (FreeImage_GetBPP(bitmap) == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (int i = 0; palette && i < 256; ++i)
            palette[i] = { BYTE(i), BYTE(i), BYTE(i), 0 };
    }

    if (target.type != allocatedType) {
        FIBITMAP* narrow = nullptr;
        if (target.type == FIT_RGB16)
            narrow = withoutAlpha<FIRGBA16, FIRGB16>(bitmap, FIT_RGB16);
        else if (target.type == FIT_RGBF)
            narrow = withoutAlpha<FIRGBAF, FIRGBF>(bitmap, FIT_RGBF);
        if (narrow) {
            FreeImage_Unload(bitmap);
            bitmap = narrow;
        }
    }

    if (FreeImage_GetImageType(bitmap) == FIT_BITMAP) {
        const int depth = int(FreeImage_GetBPP(bitmap));
        const int chosen = writtenDepth(format, depth);
        if (chosen != depth) {
            FIBITMAP* changed = chosen ? convertToDepth(bitmap, chosen) : nullptr;
            FreeImage_Unload(bitmap);
            if (!changed)
                return fail(tr("Couldn't find a valid bpp supported by the image format '%1'").arg(formatText));
            bitmap = changed;
        }
    }

    bitmap = dropOpaqueAlpha(bitmap);
    FreeImageIO& io = detail::freeImageDeviceIo();
    const bool saved = FreeImage_SaveToHandle(format, bitmap, &io, device, format == FIF_JPEG ? 90 : 0);
    FreeImage_Unload(bitmap);
    if (!saved)
        return fail(tr("Writing the freeimage bitmap to the device in '%1' failed").arg(formatText));
    return true;
}

int SurfaceExporter::writableFormatCount()
{
    return detail::freeImageFormats(&FreeImage_FIFSupportsWriting).size();
}

ImageFileFormat SurfaceExporter::writableFormat(int index)
{
    return detail::freeImageFormatAt(&FreeImage_FIFSupportsWriting, index);
}

QStringList SurfaceExporter::writableExtensions()
{
    return detail::freeImageExtensions(&FreeImage_FIFSupportsWriting);
}

QString SurfaceExporter::fileFilter(const ImageFileFormat& format)
{
    return QStringLiteral("%1 (*.%2)").arg(format.name, format.extensions.join(QStringLiteral(" *.")));
}

QString SurfaceExporter::writableFilters()
{
    QStringList filters { tr("All Image Formats (*.%1)").arg(writableExtensions().join(QStringLiteral(" *."))) };
    for (FREE_IMAGE_FORMAT format : detail::freeImageFormats(&FreeImage_FIFSupportsWriting))
        filters << fileFilter(detail::imageFileFormat(format));
    return filters.join(QStringLiteral(";;"));
}

PixelFormat SurfaceExporter::writtenPixelFormat(PixelFormat pixelFormat, const QString& formatText)
{
    initFreeImage();
    const FREE_IMAGE_FORMAT format = detail::freeImageFormatForSuffix(formatText);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format) || !writerWorks(format))
        return Image::UNKNOWN;
    const Target target = chooseTarget(pixelFormat, format);
    if (target.type != FIT_BITMAP || target.format == Image::UNKNOWN)
        return target.format;
    // A bitmap whose depth the format does not take is converted before it is written, as exportToDevice does.
    const int depth = Image::channelBitDepth(target.format) * Image::channelCount(target.format);
    const int written = writtenDepth(format, depth);
    if (written == depth)
        return target.format;
    return written ? bitmapPixelFormat(target.format, written) : Image::UNKNOWN;
}

PixelFormat SurfaceExporter::writtenPixelFormat(PixelFormat pixelFormat, const QUrl& url)
{
    return writtenPixelFormat(pixelFormat, detail::fileSuffix(url.toLocalFile()));
}

bool SurfaceExporter::formatSupportsAlpha(const QString& formatText)
{
    initFreeImage();
    const FREE_IMAGE_FORMAT format = detail::freeImageFormatForSuffix(formatText);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format))
        return false;
    return storesAlpha(format);
}

QList<PixelFormat> SurfaceExporter::writablePixelFormats(const QString& formatText)
{
    initFreeImage();
    const FREE_IMAGE_FORMAT format = detail::freeImageFormatForSuffix(formatText);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format))
        return {};
    QList<PixelFormat> formats;
    for (FREE_IMAGE_TYPE type : supportedExportTypes(format)) {
        switch (type) {
        case FIT_BITMAP:
            formats << Image::LUM8 << Image::BGRA8 << Image::RGBA8;
            break;
        case FIT_UINT16:
            formats << Image::LUM16;
            break;
        case FIT_RGB16:
        case FIT_RGBA16:
            formats << Image::RGBA16;
            break;
        case FIT_FLOAT:
            formats << Image::LUM32F;
            break;
        default:
            formats << Image::RGBA32F;
            break;
        }
    }
    formats.erase(std::unique(formats.begin(), formats.end()), formats.end());
    return formats;
}

} // namespace Qvx
