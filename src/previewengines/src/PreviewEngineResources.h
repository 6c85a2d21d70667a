#pragma once

// The preview engines' pictures ("qt:///previewengines/images/…", reached as "style:previewengines/images/…");
// registered once per process, from any thread.
namespace Qvx {
void initPreviewEngineResources();
} // namespace Qvx
