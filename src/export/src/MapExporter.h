#pragma once

#include <QString>

namespace Qvx {

// The map-exporter service of the open project. So far only the value types its callers fill in.
class MapExporter
{
public:
    // The options of a scripted export of the document.
    struct ExportOptions
    {
        QString exportPath; // the export folder
        QString presetUrl; // the export preset's URL, parsed tolerantly
        bool exportShaderParams = false; // also write the shader-instance parameters file
    };
};

} // namespace Qvx
