#pragma once

// Picks the look of the painted surface under the cursor into the paint tool. While its checkable action
// ("PICK_STROKE_MATERIAL", P, on the "Tools" tool bar) is on, every frame over the mesh reads the value of every
// document channel of the hovered texture set at the texture coordinates there, shows a sphere with those values
// next to the cursor (MaterialPickerGizmo), and the next press replaces the tool's "sourceColor" by one uniform
// source per picked channel, in ascending channel type, and ends picking. The channel textures are copied to
// CPU memory once per revision of the hovered group (with its parents) and dropped when picking ends. Data
// failures are logged on "Material Picker".
//
// Threads: the GUI thread only; hover runs inside a viewer's frame with its GL context current.
#include "data/src/Object.h"
#include "oglutils/src/OglTexture.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QVector4D>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

class QAction;

namespace Qvx {

class GraphicsScene;
class MaterialPickerGizmo;
class RenderableMeshesMaterial;
class SceneMeshes;
class TexturesGroup;
struct MeshHit;
namespace OglUtils {
class OglContextData;
}
namespace ecs {
struct World;
}

class MaterialPicker : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPaintToolType = 1;

    // The value of one channel at the picked texel.
    struct PickedChannel
    {
        // The coverage (alpha) is at least 0.0001.
        bool valid = false;
        // Linear, alpha divided out.
        std::array<float, 3> color { { 0.f, 0.f, 0.f } };
        // What the preview sphere's uniform texture holds.
        QVector4D displayColor;
    };

    explicit MaterialPicker(ecs::World& world);
    // Deletes the action, which leaves the tool bar and the shortcut settings with it.
    ~MaterialPicker() override;

    QAction* action() const;
    // Picking is on (the action is checked).
    bool isActive() const;

    // The mesh under the cursor of a frame; the hovered texture set comes from the scene's mesh entities.
    void hover(OglUtils::OglContextData& context, const MeshHit& hit, const QPoint& cursor, GraphicsScene* scene);
    void hover(OglUtils::OglContextData& context, const MeshHit& hit, const QPoint& cursor, SceneMeshes* meshes);
    // The same with the hovered texture set's group and material (null when the hit found none).
    void hoverGroup(OglUtils::OglContextData& context, const MeshHit& hit, const QPoint& cursor, TexturesGroup* group,
        RenderableMeshesMaterial* material);
    // The cursor left the viewer.
    void leave();
    // True when the press belongs to the picker: while picking, the picked values go to `tool` and picking ends.
    bool applyOnPress(const Object& tool);
    // The action is enabled for a paint tool with a document; disabling it ends picking.
    void setToolType(int toolType);
    void setDocumentAvailable(bool available);

    // The last successful pick, by ascending channel type.
    const QMap<uint32_t, PickedChannel>& picked() const;
    TexturesGroup& previewTextures() const;
    MaterialPickerGizmo& gizmo() const;
    // Channel textures copied to the CPU since construction.
    uint64_t readBackCount() const;

    // The texel at (column, row) of level-0 texels in the description's format (rows end to end, row 0 at
    // v = 0). N = 1 gives grey; N = 2 grey and alpha; N = 3 the colour, opaque; N = 4 the colour and alpha.
    // Alpha is divided out; only GL_SRGB8_ALPHA8 is converted from sRGB. Unknown component types are not valid.
    // Packed float formats (their four bytes are no four components) give nothing valid.
    static PickedChannel decodeTexel(
        const QByteArray& pixels, const OglUtils::OglTextureDesc& description, uint32_t column, uint32_t row);
    // The same for texels of `format` in rows of `rowBytes` bytes, converted from sRGB when `srgb` is set.
    static PickedChannel decodeTexel(const QByteArray& pixels, const OglUtils::OglFormatInfo& format, uint64_t rowBytes,
        uint32_t column, uint32_t row, bool srgb);
    // The texel under (u, v), clamped into the image (u = 2.25 is the last column).
    static std::pair<uint32_t, uint32_t> texelAt(float u, float v, uint32_t width, uint32_t height);

signals:
    void materialPickerEnter();
    void materialPickerExit();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
