#pragma once

#include "image/src/Surface.h"

#include <QIODevice>
#include <QMap>
#include <QString>
#include <cstdint>

// The ".image" file: one surface exactly as it lies in memory, any pixel format, after a QDataStream
// header map; the packed pixel rows follow raw or as one LZ4 block when that is smaller. Neither direction
// throws; errors come back as text. Any thread.
namespace Qvx {

// Names of the pixel formats as the "format" header entry writes them; the formats without a name (the
// two-channel ones) are written "UNKNOWN" and every unknown name reads as 0.
QString pixelFormatName(Image::PixelFormat format);
Image::PixelFormat pixelFormatFromName(const QString& name);
// The whole table, name to value.
const QMap<QString, Image::PixelFormat>& kPixelFormatNames();

bool writeImageResourceData(const Image::Surface& surface, QIODevice* device, QString& error);
bool readImageResourceData(Image::Surface& surface, QIODevice* device, QString& error);

namespace detail {
// LZ4's largest input: payloads from this size on are written raw.
constexpr uint64_t kLz4MaxInput = 0x7E000000ull;
// No header may make the reader allocate more than this.
constexpr uint64_t kImageReadCeiling = 4ull << 30;
} // namespace detail

} // namespace Qvx
