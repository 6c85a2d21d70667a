/*
 * Reads an image file through FreeImage into a new canvas whose type follows the pixel type of the
 * file. loadImageFile checks the path, finds the format, loads the bitmap and brings unusual
 * 8-bit-per-channel layouts to 32 bits; copyRows then moves the samples, reordering channels as
 * needed. The result code is 0 with a canvas, or negative with null.
 */
#include "ImageFile.h"

#include <FreeImage.h>
#include <cstring>
#include <sys/stat.h>

namespace ptsdk::core {

namespace {

// Unloads the bitmap on whichever return is taken, so the early exits below need no cleanup.
struct Bitmap
{
    FIBITMAP* dib = nullptr;
    ~Bitmap()
    {
        if (dib != nullptr)
            FreeImage_Unload(dib);
    }
};

// Copies rows as they lie in memory: FreeImage's scan line 0 is the bottom row, as in our canvases.
template <class T> void copyRows(FIBITMAP* dib, Canvas& canvas, unsigned sourceChannels, const int* order)
{
    Uint32 channels = 0;
    Uint32 bytes = 0;
    Canvas::layout(canvas.get_type(), channels, bytes);
    auto* out = static_cast<T*>(canvas.get_data());
    const unsigned width = FreeImage_GetWidth(dib);
    const unsigned height = FreeImage_GetHeight(dib);
    for (unsigned y = 0; y < height; ++y) {
        // Each source row is fetched by its own pointer because FreeImage may pad rows, while the
        // canvas is packed. In a canvas 4 wide with 3 channels, row 1, pixel 2 starts at (1 * 4 +
        // 2) * 3 = 18. T must match the component size of both sides.
        const T* row = reinterpret_cast<const T*>(FreeImage_GetScanLine(dib, int(y)));
        for (unsigned x = 0; x < width; ++x)
            for (Uint32 c = 0; c < channels; ++c)
                out[(std::size_t(y) * width + x) * channels + c] = row[x * sourceChannels + unsigned(order[c])];
    }
}

} // namespace

Canvas* loadImageFile(const char* path, Sint32& result)
{
    struct stat info
    {
    };
    if (path == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
        result = -2;
        return nullptr;
    }
    // Set in advance so that every failure from here on answers -3; success overwrites it at the
    // end.
    result = -3;
    // The file's content decides first, and the name's extension is asked only if that gives no
    // answer.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(path);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return nullptr;
    Bitmap bitmap;
    bitmap.dib = FreeImage_Load(format, path, 0);
    if (bitmap.dib == nullptr)
        return nullptr;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap.dib);
    if (type == FIT_BITMAP && FreeImage_GetBPP(bitmap.dib) != 24 && FreeImage_GetBPP(bitmap.dib) != 32) {
        // The conversion makes a second bitmap, so the first is unloaded here and the member then
        // owns the new one. An 8-bit palette image ends up with 32 bits and so as "Rgba".
        FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap.dib);
        FreeImage_Unload(bitmap.dib);
        bitmap.dib = converted;
        if (bitmap.dib == nullptr)
            return nullptr;
    }
    const Uint32 width = FreeImage_GetWidth(bitmap.dib);
    const Uint32 height = FreeImage_GetHeight(bitmap.dib);
    // Position of red, green, blue and alpha within a source pixel; FreeImage's constants follow
    // the platform's byte order for 8-bit bitmaps.
    static const int bgra[4] = { FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE, FI_RGBA_ALPHA };
    static const int rgba[4] = { 0, 1, 2, 3 };
    static const int grey[4] = { 0, 0, 0, 0 };
    Handle<Canvas> canvas;
    switch (type) {
    case FIT_BITMAP: {
        const bool alpha = FreeImage_GetBPP(bitmap.dib) == 32;
        canvas = Canvas::create(alpha ? "Rgba" : "Rgb", width, height, 2.2f);
        copyRows<unsigned char>(bitmap.dib, *canvas, alpha ? 4 : 3, bgra);
        break;
    }
    case FIT_UINT16:
        // One grey sample per pixel fills all three channels, as every entry of the order is 0.
        canvas = Canvas::create("Rgb_16", width, height, 1.0f);
        copyRows<std::uint16_t>(bitmap.dib, *canvas, 1, grey);
        break;
    case FIT_RGB16:
        canvas = Canvas::create("Rgb_16", width, height, 1.0f);
        copyRows<std::uint16_t>(bitmap.dib, *canvas, 3, rgba);
        break;
    case FIT_RGBA16:
        canvas = Canvas::create("Rgba_16", width, height, 1.0f);
        copyRows<std::uint16_t>(bitmap.dib, *canvas, 4, rgba);
        break;
    case FIT_FLOAT:
        canvas = Canvas::create("Float32", width, height, 1.0f);
        copyRows<float>(bitmap.dib, *canvas, 1, grey);
        break;
    case FIT_RGBF:
        canvas = Canvas::create("Rgb_fp", width, height, 1.0f);
        copyRows<float>(bitmap.dib, *canvas, 3, rgba);
        break;
    case FIT_RGBAF:
        canvas = Canvas::create("Color", width, height, 1.0f);
        copyRows<float>(bitmap.dib, *canvas, 4, rgba);
        break;
    default:
        return nullptr;
    }
    result = 0;
    // Gives up the handle's reference, so the caller owns the canvas.
    return canvas.extract();
}

} // namespace ptsdk::core
