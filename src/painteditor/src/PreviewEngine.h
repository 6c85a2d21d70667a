#pragma once

// The private paint engine of an editor preview: a low-profile integration (small fixed budgets) over the paint
// engine's own front end, on the engine thread the core application gives every engine. GUI thread only.
#include "data/src/Object.h"

#include <memory>

namespace Qvx {

class DataContext;
class EngineIntegration;
class PreviewRenderer;
class PreviewTargetGl;
class ResourceScene;

// Null when the application has no engine thread (nothing can render the preview then).
std::unique_ptr<EngineIntegration> createPreviewEngine(
    ResourceScene* meshScene, DataContext* document, const char* name, unsigned flags);

// The private document of a preview, 256 x 256 texels: made for the renderer's mesh, or for a placeholder
// material while there is no renderer. `stack` receives the texture set's main stack. Null on a data error.
std::shared_ptr<DataContext> createPreviewDocumentFor(PreviewRenderer* renderer, Object* stack);

// Releases a preview's GL side with the GL layer's context current: the renderer, the target's textures, then
// the engine (whose results live in that context).
void releasePreviewGl(
    std::unique_ptr<PreviewRenderer>& renderer, PreviewTargetGl& target, std::unique_ptr<EngineIntegration>& engine);

} // namespace Qvx
