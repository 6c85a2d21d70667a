/*
 * Bridges FreeImage and Qt. Four callbacks let the library read and write a QIODevice, a hook
 * turns its messages into log warnings, and the queries turn its plugin table into Qt strings and
 * lists. The format listing, and the lookups built on it, start the library themselves; the
 * queries on a single format or suffix do not call initFreeImage.
 */
#include "resources/src/FreeImageSupport.h"

#include "log/src/LogManager.h"
#include "resources/src/ResourceLogChannels.h"

#include <cstdlib>
#include <mutex>

namespace Qvx {

void initFreeImage()
{
    static std::once_flag once;
    // Threads that arrive during the first call wait until initialisation is done. Registering the
    // exit handler inside the same call keeps start and stop paired one to one.
    std::call_once(once, [] {
        FreeImage_Initialise(FALSE);
        std::atexit([] { FreeImage_DeInitialise(); });
    });
}

namespace detail {
namespace {
QIODevice* deviceOf(fi_handle handle)
{
    // The handle must have been converted to void* from a QIODevice pointer, since this cast
    // cannot adjust the address of another type.
    return static_cast<QIODevice*>(handle);
}

unsigned DLL_CALLCONV readProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    // Guards the division below.
    if (size == 0)
        return 0;
    // Widened before multiplying, so size times count cannot wrap at 32 bits. Like fread, the
    // result counts whole items: 10 bytes read with size 4 give 2.
    const qint64 read = deviceOf(handle)->read(static_cast<char*>(buffer), qint64(size) * count);
    return read < 0 ? 0 : unsigned(read / size);
}

unsigned DLL_CALLCONV writeProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    if (size == 0)
        return 0;
    const qint64 written = deviceOf(handle)->write(static_cast<const char*>(buffer), qint64(size) * count);
    return written < 0 ? 0 : unsigned(written / size);
}

int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin)
{
    QIODevice* device = deviceOf(handle);
    // SEEK_SET uses the offset as it is. With SEEK_END, offset -4 on a 100-byte device gives 96.
    qint64 target = offset;
    if (origin == SEEK_CUR)
        target += device->pos();
    else if (origin == SEEK_END)
        target += device->size();
    return device->seek(target) ? 0 : -1;
}

long DLL_CALLCONV tellProc(fi_handle handle)
{
    return long(deviceOf(handle)->pos());
}

void DLL_CALLCONV messageHook(FREE_IMAGE_FORMAT format, const char* message)
{
    logDebugWarning(ResourceLogChannels::kFreeimage).noquote()
        << QStringLiteral("Freeimage Error>> %1. (format: %2)")
               .arg(QString::fromUtf8(message), freeImageFormatName(format));
}
} // namespace

FreeImageIO& freeImageDeviceIo()
{
    static FreeImageIO io { &readProc, &writeProc, &seekProc, &tellProc };
    return io;
}

void installFreeImageMessageHook()
{
    FreeImage_SetOutputMessage(&messageHook);
}

FREE_IMAGE_FORMAT freeImageFormatForSuffix(const QString& suffix)
{
    if (suffix.isEmpty())
        return FIF_UNKNOWN;
    // Only the extension of this made-up name matters; no file is opened.
    return FreeImage_GetFIFFromFilename(QStringLiteral("file.%1").arg(suffix).toUtf8().constData());
}

QString freeImageFormatName(FREE_IMAGE_FORMAT format)
{
    const char* name = FreeImage_GetFormatFromFIF(format);
    return name ? QString::fromLatin1(name) : QString();
}

ImageFileFormat imageFileFormat(FREE_IMAGE_FORMAT format)
{
    ImageFileFormat entry;
    entry.name = freeImageFormatName(format);
    const char* description = FreeImage_GetFIFDescription(format);
    entry.description = description ? QString::fromLatin1(description) : QString();
    const char* extensions = FreeImage_GetFIFExtensionList(format);
    if (extensions)
        entry.extensions = QString::fromLatin1(extensions).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return entry;
}

QList<FREE_IMAGE_FORMAT> freeImageFormats(BOOL (*supports)(FREE_IMAGE_FORMAT))
{
    initFreeImage();
    QList<FREE_IMAGE_FORMAT> formats;
    const int count = FreeImage_GetFIFCount();
    for (int i = 0; i < count; ++i) {
        if (supports(FREE_IMAGE_FORMAT(i)))
            formats.append(FREE_IMAGE_FORMAT(i));
    }
    return formats;
}

ImageFileFormat freeImageFormatAt(BOOL (*supports)(FREE_IMAGE_FORMAT), int index)
{
    const QList<FREE_IMAGE_FORMAT> formats = freeImageFormats(supports);
    // The index counts within the filtered list, so it is not a FreeImage format number.
    if (index < 0 || index >= formats.size())
        return ImageFileFormat();
    return imageFileFormat(formats[index]);
}

QStringList freeImageExtensions(BOOL (*supports)(FREE_IMAGE_FORMAT))
{
    QStringList extensions;
    for (FREE_IMAGE_FORMAT format : freeImageFormats(supports))
        extensions += imageFileFormat(format).extensions;
    return extensions;
}

QString fileSuffix(const QString& path)
{
    // The dot is searched after the last slash only, so "a.b/c" has no suffix while "x.tar.gz"
    // gives "gz". Without a slash, -1 + 1 keeps the whole path.
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}
} // namespace detail

} // namespace Qvx
