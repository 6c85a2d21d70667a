#pragma once

// The preview meshes and maps compiled into the module ("qt:///preview_sphere.fbx",
// "qt:///plane_stroke_preview.fbx", "qt:///plane_stroke_preview_normal.png"); registered once per process.
namespace Qvx {
void initPreviewResources();
} // namespace Qvx
