#pragma once

// The private paint engine of an editor preview: a low-profile integration (small fixed budgets) over the paint
// engine's own front end, on the engine thread the core application gives every engine. GUI thread only.
#include "data/src/Object.h"
#include "resources/src/Owner.h"

#include <memory>

namespace Qvx {

class DataContext;
class EngineIntegration;
class PreviewRenderer;
class PreviewTargetGl;
class ResourceCollisionMesh;
class ResourceScene;

// Null when the application has no engine thread (nothing can render the preview then). A preview that paints
// strokes gives the collision mesh of its scene: the engine places a stroke's stamps on the mesh through it, and
// without one a stroke paints nothing.
std::unique_ptr<EngineIntegration> createPreviewEngine(ResourceScene* meshScene, DataContext* document,
    const char* name, unsigned flags, ResourceCollisionMesh* collisionMesh = nullptr);

// The mesh a preview's document and engine are made for: the renderer's, else a plane the preview keeps in
// `placeholder`, so that the engine finds the document's texture set among the scene's materials. Null only when
// the plane cannot be read.
ResourceScene* previewMeshScene(PreviewRenderer* renderer, Owner<ResourceScene>& placeholder);

// The private document of a preview, 256 x 256 texels, for the scene's first material. `stack` receives the
// texture set's main stack. Null (logged) without a scene or on a data error.
std::shared_ptr<DataContext> createPreviewDocumentFor(ResourceScene* scene, Object* stack);

// Releases a preview's GL side with the GL layer's context current: the engine first, whose thread may be
// drawing with the renderer's mesh scene locked, then the target's textures and the renderer.
void releasePreviewGl(
    std::unique_ptr<PreviewRenderer>& renderer, PreviewTargetGl& target, std::unique_ptr<EngineIntegration>& engine);

} // namespace Qvx
