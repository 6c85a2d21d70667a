#pragma once

#include "image/src/Surface.h"
#include "resources/src/ImageFileFormat.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Qvx {

// Writes a surface as a bitmap of any format FreeImage writes. It picks the nearest pixel format the target
// format can store (closest by alpha, colour, floating point, channel count and depth, in that order),
// converts, then adapts bit depth and drops an alpha that is opaque everywhere. One exporter per call; any
// thread.
class SurfaceExporter
{
public:
    bool exportToUrl(const QUrl& url, const Image::Surface& surface);
    // `format` is a file suffix: "png", "exr", "tga"...
    bool exportToDevice(QIODevice* device, const Image::Surface& surface, const QString& format);
    QString errorString() const { return error_; }

    static int writableFormatCount();
    static ImageFileFormat writableFormat(int index);
    static QStringList writableExtensions();
    static QString fileFilter(const ImageFileFormat& format);
    static QString writableFilters();
    // What a surface of `pixelFormat` is written as in `format`, depth conversions included (an alpha opaque
    // everywhere is dropped besides); UNKNOWN when it cannot be written there.
    static Image::PixelFormat writtenPixelFormat(Image::PixelFormat pixelFormat, const QString& format);
    static Image::PixelFormat writtenPixelFormat(Image::PixelFormat pixelFormat, const QUrl& url);
    // Whether `format` keeps an alpha channel; a surface with alpha written to one that does not loses it.
    static bool formatSupportsAlpha(const QString& format);
    static QList<Image::PixelFormat> writablePixelFormats(const QString& format);

    // The candidates tried for a surface of `pixelFormat`: itself, then every other format nearest first.
    static QList<Image::PixelFormat> closenessOrder(Image::PixelFormat pixelFormat);

private:
    bool fail(const QString& message);

    QString error_;
};

} // namespace Qvx
