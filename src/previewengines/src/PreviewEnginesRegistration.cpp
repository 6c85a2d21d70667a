/*
 * Connects each kind of previewable content to the engine that draws it. Document objects are
 * registered by class name and shelf resources by their Qt meta-object, and an engine that serves
 * both kinds is entered once in each table. The engines are created here and handed to the
 * manager, so this function keeps no pointer to them.
 */
#include "previewengines/src/PreviewEnginesRegistration.h"

#include "previewengines/src/DataSourceProcedural.h"
#include "previewengines/src/DataSourceUniform.h"
#include "previewengines/src/PreviewEngineResources.h"
#include "previewengines/src/ResImage.h"
#include "previewengines/src/SmartMaskPreviewsEngine.h"
#include "previewengines/src/StaticPreview.h"
#include "previewengines/src/ToolPresetPreviewsEngine.h"
#include "previews/src/PreviewsManager.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "shaders/src/ResourceShader.h"
#include "smartmask/src/SmartMask.h"
#include "toolpreset/src/ResourcePreset.h"

namespace Qvx {

void registerPreviewEngines(PreviewsManager_& manager)
{
    // Registers the pictures before any engine that refers to one; repeated calls do nothing more.
    initPreviewEngineResources();
    manager.registerObjectEngine(QStringLiteral("DataSourceUniform"), new PreviewEngines::DataSourceUniform());
    manager.registerObjectEngine(QStringLiteral("DataSourceBitmap"), new PreviewEngines::ResImage());
    // Procedural sources and the shelf's packages and graphs: two engines, each with its own renderers.
    manager.registerObjectEngine(QStringLiteral("DataSourceProcedural"), new PreviewEngines::DataSourceProcedural());
    // Packages and graphs get the same pointer, so they share one set of renderers, and the
    // manager must not delete it twice.
    auto* packages = new PreviewEngines::DataSourceProcedural();
    manager.registerResourceEngine(ResourceTavrelPackage::staticMetaObject, packages);
    manager.registerResourceEngine(ResourceTavrel::staticMetaObject, packages);
    // A second instance, apart from the one for bitmap sources above.
    manager.registerResourceEngine(ResourceImage::staticMetaObject, new PreviewEngines::ResImage());
    // Shaders are not rendered: they all show the same fixed picture.
    manager.registerResourceEngine(
        ResourceShader::staticMetaObject, new StaticPreview(QStringLiteral("style:previewengines/images/shader.png")));
    manager.registerResourceEngine(SmartMask::staticMetaObject, new PreviewEngines::SmartMaskPreviewsEngine());
    // One engine for preset documents and the shelf's preset resources; the manager deletes it once.
    auto* toolPresets = new PreviewEngines::ToolPresetPreviewsEngine();
    // The string has to equal the object's class name exactly, since no type ties the two together
    // at compile time.
    manager.registerObjectEngine(QStringLiteral("DataToolPreset"), toolPresets);
    manager.registerResourceEngine(ResourcePreset::staticMetaObject, toolPresets);
}

} // namespace Qvx
