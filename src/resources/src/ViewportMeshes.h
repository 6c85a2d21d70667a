#pragma once

#include "oglutils/src/MeshWithLayout.h"

#include <QList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct aiScene;

namespace Qvx {

class ResourceScene;

// One imported mesh as the viewport draws it: its triangles and, sharing their vertex buffer, the wireframe
// of the source polygons as a line list.
struct ViewportMeshPart
{
    std::unique_ptr<OGLHelpers::MeshWithLayout> gpuMesh; // null for a mesh without faces
    std::unique_ptr<OGLHelpers::OglMesh> edges; // null without edges
    std::array<float, 6> bounds; // min x, y, z, max x, y, z
};

// The parts of one material uid (0: materials without a uid), in mesh order.
struct ViewportMaterialMeshes
{
    uint64_t uid = 0;
    std::vector<ViewportMeshPart> parts;
};

// GPU buffers for a loaded scene, grouped by material uid. Wireframes are computed on the global thread pool;
// the buffers are made on the calling thread, which must have a GL context current. The caller holds the
// scene's read lock.
std::vector<ViewportMaterialMeshes> buildViewportMeshes(const ResourceScene& scene);

} // namespace Qvx
