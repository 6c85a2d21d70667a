#pragma once

#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <cstdint>

namespace Qvx {

// The settings of one exported output.
struct ExportConfig
{
    QString fileFormat; // extension without the dot; "psd" for the layered file
    uint32_t bitDepth = 0; // 1 "8 bits", 2 "16 bits", 3 "32f bits"
    QSize resolutionLog2 { 7, 7 }; // QSize(-1, -1) when a script gave no size
    uint32_t padding = 2; // 0 passthrough … 4 dilation infinite
    uint32_t dilation = 16; // pixels
    uint32_t dithering = 1; // 1 on, 0 off
    bool keepAlpha = false; // single-map exports add an alpha channel

    // Names older callers use for the same fields.
    QString& extension() { return fileFormat; }
    const QString& extension() const { return fileFormat; }
    uint32_t& dilationSize() { return dilation; }
    uint32_t dilationSize() const { return dilation; }
    bool& withAlpha() { return keepAlpha; }
    bool withAlpha() const { return keepAlpha; }
};

// One output map of a finished export, or of a planned one for a dry run.
struct ExportedMap
{
    QString filePath; // the image file written, or to be written
    QString mapName; // the output map's file-name pattern, before placeholders are resolved

    QString& path() { return filePath; }
    const QString& path() const { return filePath; }
    QString& pattern() { return mapName; }
    const QString& pattern() const { return mapName; }

    bool operator==(const ExportedMap& other) const { return filePath == other.filePath && mapName == other.mapName; }
};

using ExportedMaps = QList<ExportedMap>;

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::ExportConfig)
Q_DECLARE_METATYPE(Qvx::ExportedMap)
