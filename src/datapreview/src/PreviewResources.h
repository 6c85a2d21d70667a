#pragma once

// The preview meshes and maps compiled into the module ("qt:///preview_sphere.fbx",
// "qt:///plane_stroke_preview.fbx", "qt:///plane_stroke_preview_normal.png", the two material spheres
// "qt:///sphere_rounded_preview.fbx" and "qt:///sphere_edges_preview.fbx" with their six maps each,
// "qt:///glazed_patio_1k.exr", "qt:///mask_map.exr"); registered once per process.
namespace Qvx {
void initPreviewResources();
} // namespace Qvx
