#pragma once

#include "image/src/Surface.h"
#include "resources/src/ImageFileFormat.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Qvx {

// Reads a bitmap of any format FreeImage reads into a surface, the content deciding the format (the suffix
// only when the content says nothing). The surface shares FreeImage's pixel memory, its first row on top
// through a negative stride. One importer per call; any thread.
class SurfaceImporter
{
public:
    bool importFromUrl(const QUrl& url, Image::Surface& surface);
    // `formatHint` is a file suffix such as "png"; the surface is replaced only on success.
    bool importFromDevice(QIODevice* device, Image::Surface& surface, const QString& formatHint);
    QString errorString() const { return error_; }

    static int readableFormatCount();
    static ImageFileFormat readableFormat(int index);
    static QStringList readableExtensions();

private:
    bool fail(const QString& message);

    QString error_;
};

} // namespace Qvx
