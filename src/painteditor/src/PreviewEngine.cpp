#include "painteditor/src/PreviewEngine.h"

#include "datapreview/src/DataPreviewUtils.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/PreviewRenderer.h"
#include "painteditor/src/PreviewTargetGl.h"
#include "resources/src/ResourceScene.h"

namespace Qvx {

std::unique_ptr<EngineIntegration> createPreviewEngine(
    ResourceScene* meshScene, DataContext* document, const char* name, unsigned flags)
{
    K7CoreApplication_* application = K7CoreApplication_::existingInstance();
    QThread* engineThread = application ? application->renderThread() : nullptr;
    if (!engineThread || !document)
        return nullptr;
    EngineIntegrationServices services;
    services.createEngine = &EngineFrontEndBinding::create;
    SceneResources resources;
    resources.meshScene = meshScene;
    return std::make_unique<EngineIntegration>(1, engineThread, resources, document, name, flags, services);
}

std::shared_ptr<DataContext> createPreviewDocumentFor(PreviewRenderer* renderer, Object* stack)
{
    const QSize resolutionLog2(8, 8);
    ResourceScene* scene = renderer ? renderer->meshScene() : nullptr;
    return scene ? createPreviewDocument(scene, resolutionLog2, stack)
                 : createPreviewDocument(0, "preview", resolutionLog2, stack);
}

void releasePreviewGl(
    std::unique_ptr<PreviewRenderer>& renderer, PreviewTargetGl& target, std::unique_ptr<EngineIntegration>& engine)
{
    OpenGlManager::runInContext([&] {
        renderer.reset();
        target.release();
        engine.reset();
    });
}

} // namespace Qvx
