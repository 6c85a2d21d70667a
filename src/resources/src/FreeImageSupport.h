#pragma once

#include "resources/src/ImageFileFormat.h"

#include <FreeImage.h>
#include <QIODevice>
#include <QStringList>

// What the surface importer and exporter share of FreeImage: its one-time start, the device adapter and the
// message hook. Any thread may call these.
namespace Qvx {

// Starts FreeImage once per process (thread-safe) and stops it at process exit.
void initFreeImage();

namespace detail {
// A FreeImageIO table whose handle is a QIODevice.
FreeImageIO& freeImageDeviceIo();
// Routes FreeImage's messages to "Freeimage" as "Freeimage Error>> %1. (format: %2)". The callback is
// process-wide; each import and export installs it again.
void installFreeImageMessageHook();
// FreeImage's format for "file.<suffix>", FIF_UNKNOWN when none.
FREE_IMAGE_FORMAT freeImageFormatForSuffix(const QString& suffix);
QString freeImageFormatName(FREE_IMAGE_FORMAT format);
ImageFileFormat imageFileFormat(FREE_IMAGE_FORMAT format);
// The formats for which `supports` is true, in FreeImage's order.
QList<FREE_IMAGE_FORMAT> freeImageFormats(BOOL (*supports)(FREE_IMAGE_FORMAT));
// The i-th of those formats (empty out of range), and the extensions of all of them, format after format.
ImageFileFormat freeImageFormatAt(BOOL (*supports)(FREE_IMAGE_FORMAT), int index);
QStringList freeImageExtensions(BOOL (*supports)(FREE_IMAGE_FORMAT));
// The suffix of a URL's or path's file name, without the dot; empty when there is none.
QString fileSuffix(const QString& path);
} // namespace detail

} // namespace Qvx
