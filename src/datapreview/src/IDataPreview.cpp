/*
 * Keeps the installed preview service in one atomic pointer, which does not own it, and supplies
 * the default scene hand-over for services without collision meshes.
 */
#include "datapreview/src/IDataPreview.h"

#include "engineintegration/src/IEngineFrontEnd.h"
#include "resources/src/ResourceScene.h"

#include <atomic>

namespace Qvx {

namespace {
std::atomic<IDataPreview*> g_instance { nullptr };
}

IDataPreview::~IDataPreview()
{
    // A service that goes without uninstalling itself must not be reached afterwards.
    IDataPreview* self = this;
    // Clears the slot only if it still holds this object, so destroying a replaced service leaves
    // its successor installed.
    g_instance.compare_exchange_strong(self, nullptr);
}

void IDataPreview::setScene(ResourceScene* scene)
{
    if (IEngineFrontEnd* front = engine()) {
        SceneResources resources;
        resources.meshScene = scene;
        front->setSceneResources(resources);
    }
}

IDataPreview* IDataPreview::instance()
{
    return g_instance.load();
}

void IDataPreview::setInstance(IDataPreview* preview)
{
    g_instance.store(preview);
}

} // namespace Qvx
