#pragma once

// Start-up: the engines made once and owned by the previews manager from then on. Bitmap sources and image
// resources (one image engine each), shader resources (their fixed picture), smart masks and uniform sources.
// The layer engine registers itself on first use. Main thread.
namespace Qvx {

class PreviewsManager_;

void registerPreviewEngines(PreviewsManager_& manager);

} // namespace Qvx
