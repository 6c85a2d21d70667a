#pragma once

// The material picker's preview next to the cursor: a unit sphere drawn with the hovered texture set's own
// material, whose document channels are the picker's uniform textures of the picked values, in front of a soft
// round shadow, inside a 40 x 40-pixel box whose lower-right corner is the cursor. A simple renderable of the
// viewer's world seen by the 3D and the 2D viewer (mask 12); every item goes to bucket 7, drawn over the scene.
// The sphere ("qt:///half-sphere.obj", resource name "MaterialPicker") is loaded and converted once, in the
// constructor. The picker shows, hides and feeds it; the gizmo only draws.
//
// Threads: the viewer's GUI thread with its GL context current (the constructor and the destructor reach it
// through the OpenGL manager).
#include "renderer/src/Compositor.h"
#include "renderer/src/SimpleRenderable.h"

#include <QPoint>
#include <memory>

namespace Qvx {

class RenderableMeshesMaterial;
class TexturesGroup;
namespace ecs {
struct World;
}

class MaterialPickerGizmo : public K7Renderer::SimpleRenderable
{
public:
    static constexpr int kBucket = 7;
    static constexpr int kBoxSize = 40;

    explicit MaterialPickerGizmo(ecs::World& world);
    ~MaterialPickerGizmo() override;

    void setVisible(bool visible);
    bool isVisible() const;
    // The cursor in widget pixels (origin top left); `textures` becomes the parent of the sphere's own empty
    // group, `material` shades every part of the sphere. Neither is owned.
    void updatePreview(const QPoint& cursor, TexturesGroup* textures, RenderableMeshesMaterial* material);

    // The preview's box in viewport coordinates (y upwards) of a viewport `height` pixels high.
    static K7Renderer::Region previewBox(const QPoint& cursor, int height);
    // The sphere's material groups as loaded (0 when the mesh could not be read) and the group they read
    // textures from (null then).
    int partCount() const;
    const TexturesGroup* sphereTextures() const;

protected:
    // The shadow first, then the sphere; nothing when the box misses a non-empty scissor rectangle.
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
