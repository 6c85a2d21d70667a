#pragma once

// The process-wide holder of what material-like previews share: the paint engine "DataPreview", the resource
// context "datapreview", the two preview spheres with their baked maps, the two environment maps, the built-in
// and the chosen preview shader, and the collision meshes the engine needs for each scene it paints on.
//
// Threads: create, setShader and destroy run on the main thread. setScene and sceneResources are called by
// preview computations on the preview thread; the scene cache is guarded by its own mutex. The other
// accessors read members that do not change after creation (the shader changes only at start-up).
#include "datapreview/src/IDataPreview.h"
#include "engineintegration/src/SceneResources.h"

#include <QString>
#include <memory>

class QThread;

namespace Qvx {

class ResourceScene;

class DataPreview : public IDataPreview
{
public:
    // The one instance, installed as the previews' service; a second call does nothing.
    static void create(QThread* engineThread);
    // Null before creation and after destruction.
    static DataPreview* instance();
    static void destroy();

    IEngineFrontEnd* engine() const override;
    PreviewMesh meshMaps(int shape) const override;
    AbstractResource* environmentMap() const override;
    AbstractResource* maskEnvironmentMap() const override;
    ResourceShader* shader() const override;
    ResourceShader* defaultShader() const override;

    // The material previews' shader from a URL text; the built-in one (a resource of its own) when the text is
    // empty or the file is no valid shader.
    void setShader(const QString& url);
    // Makes the engine paint on `scene`; a preview sphere already painted on is not handed over again.
    void setScene(ResourceScene* scene);
    // The scene with its collision mesh, made on first request.
    SceneResources sceneResources(ResourceScene* scene);

private:
    explicit DataPreview(QThread* engineThread);
    ~DataPreview() override;

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
