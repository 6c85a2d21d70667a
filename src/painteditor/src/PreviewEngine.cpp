/*
 * Builds and tears down the private engine behind an editor preview. A caller first picks a mesh
 * scene, then makes a document for that scene, then an engine over both, and at the end hands
 * renderer, target and engine back to be released together.
 */
#include "painteditor/src/PreviewEngine.h"

#include "datapreview/src/DataPreviewUtils.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/PreviewRenderer.h"
#include "painteditor/src/PreviewTargetGl.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/ResourceScene.h"

namespace Qvx {

std::unique_ptr<EngineIntegration> createPreviewEngine(ResourceScene* meshScene, DataContext* document,
    const char* name, unsigned flags, ResourceCollisionMesh* collisionMesh)
{
    K7CoreApplication_* application = K7CoreApplication_::existingInstance();
    QThread* engineThread = application ? application->renderThread() : nullptr;
    // Tested before any service is set up, so callers must be ready for a null engine.
    if (!engineThread || !document)
        return nullptr;
    EngineIntegrationServices services;
    services.createEngine = &EngineFrontEndBinding::create;
    SceneResources resources;
    resources.meshScene = meshScene;
    resources.collisionMesh = collisionMesh;
    return std::make_unique<EngineIntegration>(1, engineThread, resources, document, name, flags, services);
}

ResourceScene* previewMeshScene(PreviewRenderer* renderer, Owner<ResourceScene>& placeholder)
{
    if (ResourceScene* scene = renderer ? renderer->meshScene() : nullptr)
        return scene;
    // The plane is loaded on the first call without a renderer scene; later calls return the same
    // one.
    if (!placeholder) {
        initPaintEditorResources();
        placeholder = ownScene(QStringLiteral("PreviewPlane"), QUrl(QStringLiteral("qt:///previewPlane.obj")));
    }
    return placeholder.get();
}

std::shared_ptr<DataContext> createPreviewDocumentFor(ResourceScene* scene, Object* stack)
{
    // The size is given as powers of two: 8 stands for 2^8 = 256 texels a side.
    return createPreviewDocument(scene, QSize(8, 8), stack);
}

void releasePreviewGl(
    std::unique_ptr<PreviewRenderer>& renderer, PreviewTargetGl& target, std::unique_ptr<EngineIntegration>& engine)
{
    OpenGlManager::runInContext([&] {
        engine.reset();
        target.release();
        renderer.reset();
    });
}

} // namespace Qvx
