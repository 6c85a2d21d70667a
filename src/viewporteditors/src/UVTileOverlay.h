#pragma once

// The UV tile labels of the 2D view as a paint editor plug-in: the labels' entity on the 2D layer, a hidden
// menu button in the viewers area with "Show/Hide UV Tile Info" (Ctrl+H) and the five display options. It is
// switched on only while a project whose meshes were split per UDIM tile is edited. GUI thread only; made
// and destroyed with the GL context reachable, as its renderable.

#include "painteditor/src/PaintEditorPlugin.h"

#include <QList>
#include <memory>

class QAction;
class QToolButton;

namespace Qvx {

class UVTileOverlayRenderable;

class UVTileOverlay : public PaintEditorPlugin
{
    Q_OBJECT

public:
    explicit UVTileOverlay(ecs::World& world);
    ~UVTileOverlay() override;

    // The menu button, hidden; the actions are made on the first call.
    std::unique_ptr<QWidget> createViewportWidget() override;

    // For its checks: the renderable, the menu's actions in menu order (empty before the menu exists), the
    // button handed out (null before or once deleted), the entity's visible flag.
    UVTileOverlayRenderable& renderable() const;
    QList<QAction*> actions() const;
    QToolButton* button() const;
    bool isEntityVisible() const;

    struct Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

std::unique_ptr<PaintEditorPlugin> makeUVTileOverlay(ecs::World& world);

} // namespace Qvx
