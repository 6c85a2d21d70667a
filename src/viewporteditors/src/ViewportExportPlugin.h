#pragma once

// The image of the 2D (UV) view for texture export: while the plug-in lives, the map exporter offers the
// "2D View" preset and draws its map through the plug-in, which renders the viewport's own world flat in UV
// space [0, 1]² with a temporary orthographic camera, the exported texture set's mesh alone among the painted
// meshes, with the export's textures. No widgets. GUI thread only.

#include "painteditor/src/PaintEditorPlugin.h"

#include <cstdint>
#include <memory>

namespace Qvx {

class View2DRenderDelegate;

class ViewportExportPlugin : public PaintEditorPlugin
{
    Q_OBJECT

public:
    explicit ViewportExportPlugin(ecs::World& world);
    ~ViewportExportPlugin() override;

    // What the map exporter holds while the plug-in lives.
    View2DRenderDelegate* renderDelegate() const;

    // The layer bit of the temporary export camera and the one the exported meshes carry during a render.
    static uint32_t exportCameraLayer();
    static uint32_t exportTargetLayer();

    class Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

std::unique_ptr<PaintEditorPlugin> makeViewportExportPlugin(ecs::World& world);

} // namespace Qvx
