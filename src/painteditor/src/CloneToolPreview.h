#pragma once

// Where the clone tool's source lies: a square marker of four dashed corner brackets, placed and sized as the
// brush footprint would be at the source (rotation 0), white when the source falls on the mesh and light red
// (1, 0.6, 0.6) when it does not. The viewer sets its visibility once per refresh and, while visible, updates
// it with the source; each draw copies the placement into one line item of bucket 6. Its entity (mask 48) is
// drawn by the viewers' interface passes. A tool whose brush is missing or of another class is logged on
// "Tool Preview" and leaves the previous placement.
//
// Threads: the GUI thread; draw runs with the viewer's GL context current, and the destructor must run with it
// current once the marker has drawn.
#include "data/src/Object.h"
#include "renderer/src/EntityRef.h"
#include "renderer/src/SimpleRenderable.h"

#include <Eigen/Core>
#include <array>
#include <memory>

namespace Qvx {

namespace ecs {
struct World;
}

class CloneToolPreview : public K7Renderer::SimpleRenderable
{
public:
    static constexpr int kBucket = 6;
    static constexpr int kPickMask = 64;

    explicit CloneToolPreview(ecs::World& world);
    ~CloneToolPreview() override;

    void setVisible(bool visible);
    bool isVisible() const;
    // `source` in the viewer's clone-source coordinates: view-square coordinates, or the view's plane in the 2D
    // view.
    void update(const ecs::EntityRef& camera, bool is2D, const Object& tool, const std::array<float, 2>& source);

    // The marker's transform and whether the source lies on the mesh, as the last update left them.
    const Eigen::Matrix4f& markerMatrix() const;
    bool isSourceOnMesh() const;

protected:
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
