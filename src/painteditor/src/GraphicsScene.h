#pragma once

// What the paint viewer's viewports draw besides the project's meshes: the sky box and its lighting, the
// background, the sparse texture pool of the project's channels (none while no pool factory is installed), the
// group of default textures every texture set falls back to, one material per shader slot of the viewer settings,
// the solo material of the channel and mesh-map displays, and the custom textures shader parameters draw from.
// The viewer makes one scene and deletes it with itself; the scene synchroniser keeps it in step with the project.
//
// Threads: the GUI thread only, with the viewer's GL context current for construction, setSceneMeshes, setShader
// and update. Nothing is locked.
#include "archive/src/AbstractArchive.h"
#include "data/src/Object.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace Qvx {

class Background;
class GenericMaterial;
class SceneMeshes;
class SkyBox;
class SoloMaterial;
class TexturesGroup;
class ViewportMeshSet;
using TextureSetMaterials = SceneMeshes;

namespace ecs {
struct World;
}
namespace OglUtils {
class OglContextData;
}
namespace SVT {
class SVTPool;
}

class GraphicsScene : public QObject, noncopyable_::noncopyable
{
    Q_OBJECT

public:
    // A sampler of a shader material, ordered by the material's address, then by name.
    using CustomTextureKey = QPair<GenericMaterial*, QString>;

    // Builds every member on the calling thread's GL context (through the OpenGL manager); throws when the thread
    // has none. The sky box starts hidden.
    explicit GraphicsScene(ecs::World* world);
    ~GraphicsScene() override;

    SVT::SVTPool* svtPool() const;
    TextureSetMaterials* textureSetMaterials() const;
    SkyBox& skyBox() const;
    Background& background() const;
    SoloMaterial& soloMaterial() const;
    TexturesGroup& defaultTextures() const;

    void setNormalMapSyscoord(int syscoord);
    // 1 until set.
    int normalMapSyscoord() const;

    // Unlinks the previous container (its caches cleared, its renderables off the pool, the pool emptied), then
    // links the new one's renderables to the pool and its groups to the default textures. The sky box shows
    // exactly while a mesh set is given. Null detaches.
    void setSceneMeshes(ViewportMeshSet* meshes);
    // 1 draws every texture set with the solo material; any other mode with its own. The sky box shows in the 3D
    // views in mode 0 only.
    void setSoloMode(int mode);

    // Makes the slot's material on first use (lit by the sky box), marks its custom textures stale when the
    // resource is another object than its current one, then gives it the resource, the tweaks and the
    // displacement settings of `shaderData`.
    void setShader(quint64 index, QObject* shaderResource, const Object& shaderData);
    // In slot order; the scene keeps them.
    QList<GenericMaterial*> shaderMaterials() const;
    GenericMaterial* shaderMaterial(quint64 index) const;
    bool hasShader(quint64 index) const;
    void removeShader(quint64 index);
    void clearShaders();

    // The material of slot `shaderId` for the texture set, when that slot exists.
    void setTextureSetShader(quint64 uid, quint64 shaderId);
    void setTextureSetNormalBlending(quint64 uid, int blending);
    void setTextureSetAOBlending(quint64 uid, int blending);
    // The labels of the stacks whose channels the texture set's group holds, and the erase of one stack's
    // channels (a texture set whose shader no longer declares the stack); nothing for an unknown texture set.
    QStringList stackTextureLabels(quint64 uid) const;
    void eraseStackTextures(quint64 uid, const QString& stackLabel);

    // Before each draw of a viewer: the custom textures follow the shader tweaks (while a resource sampler
    // service is installed), then the sky box loads an environment that changed.
    void update(OglUtils::OglContextData& context);

    // Purges the stale samplers' entries, then refreshes every shader material that has a live shader and data.
    void refreshCustomTextures();
    // Brings the material's group in line with its tweaks (bitmaps, default colours) and its shader's material
    // samplers (one entry each, bound to the material resource a tweak names). Lets data failures through.
    void refreshMaterialTextures(GenericMaterial& material);
    // Before the material takes another shader: its current material samplers go at the next refresh.
    void markCustomTexturesStale(GenericMaterial& material);
    QList<CustomTextureKey> customTextureKeys() const;

    // The samplers whose custom textures go at the next refresh.
    QSet<CustomTextureKey> staleCustomTextureKeys() const;

signals:
    // Channel textures of a material sampler arrived: the viewer redraws.
    void customTexturesChanged();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
