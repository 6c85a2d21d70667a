#pragma once

#include "data/src/Object.h"

#include <QObject>
#include <memory>

namespace Qvx {

namespace ecs {
struct World;
}

class BackgroundColorSource;
class BackgroundRenderable;
class ResourceScene;

// What the viewport draws behind the scene: one background renderable for the 3-D views (mask bit 4) and one for
// the 2-D view (mask bit 8), both a vertical gradient of the background colours. The 2-D one also shows the UV
// tiles of the mesh: for a mesh imported split per UV tile, the tiles of the edited texture set in the checker
// colour over a tile grid; otherwise the unit UV square only. Computes the tile layout from the mesh scene and
// re-marks it when the edited stack changes. GUI thread only.
class Background : public QObject
{
    Q_OBJECT

public:
    // Registers both renderables in `world`; the colours come from `colors` (its defaults when null).
    explicit Background(ecs::World* world, QObject* parent = nullptr, BackgroundColorSource* colors = nullptr);
    // Removes both entities from the world before the renderables go.
    ~Background() override;

    // Rebuilds the tile layout from the scene's meshes (none when null); the scene is read under its lock.
    void setScene(ResourceScene* scene);
    void updateColors();
    // Marks the tiles of the texture set holding `stack`.
    void onEditedStackChanged(const Object& stack);

    BackgroundRenderable& renderable3D() const;
    BackgroundRenderable& renderable2D() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
