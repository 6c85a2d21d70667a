#pragma once

#include <QUrl>
#include <memory>

namespace Qvx {

class VirtualExportPreset;

// "export-preset-generator://viewport2d"
const QUrl& viewport2DExportPresetUrl();

// The preset "2D View": one RGBA map "$textureSet_2D_View" per stack, the texture set as the 2D view shows it.
// The map exporter holds it while a 2D view can render for export.
std::unique_ptr<VirtualExportPreset> createViewport2DExportPreset();

} // namespace Qvx
