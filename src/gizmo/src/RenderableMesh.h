#pragma once

// One gizmo mesh drawn over the scene: a flat colour where it is visible, a faint see-through fill where scene
// geometry hides it, and a one-pixel outline around its silhouette, black where visible and grey where hidden.
// The part of the mesh behind the gizmo origin is desaturated. It never writes depth, so it hides nothing
// drawn after it. Owned by its handle; used on the GUI thread, drawn with the viewer's GL context current.

#include "renderer/src/SimpleRenderable.h"

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <memory>
#include <optional>

namespace Qvx {

namespace OglUtils {
class OglMesh;
}

class RenderableMesh : public K7Renderer::SimpleRenderable
{
public:
    // The bucket the six draws go to: drawn once, in the order they are appended, after the scene.
    static constexpr int kBucket = 7;

    RenderableMesh();
    explicit RenderableMesh(const OglUtils::OglMesh* mesh);
    RenderableMesh(const OglUtils::OglMesh* mesh, const Eigen::AlignedBox3f& localBounds);
    ~RenderableMesh() override;

    // The visible fill, and from it the hidden one: (0.75 r, 0.75 g, 0.75 b, 0.2 a).
    void setColor(const Eigen::Vector4f& rgba);
    Eigen::Vector4f fillColor() const;
    Eigen::Vector4f occludedColor() const;

    // The mesh is not owned; the first form forgets the bounds.
    void setMesh(const OglUtils::OglMesh* mesh);
    void setMesh(const OglUtils::OglMesh* mesh, const Eigen::AlignedBox3f& localBounds);
    const OglUtils::OglMesh* mesh() const;

    // The bounds in the mesh's own frame; none when unset.
    std::optional<Eigen::AlignedBox3f> boundingBox() const override;
    std::optional<Eigen::AlignedBox3f> bounds() const { return boundingBox(); }

    // Appends the six draws (nothing without a mesh or while a program fails to build). Public so that the
    // draws can be inspected; the passes call render.
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
