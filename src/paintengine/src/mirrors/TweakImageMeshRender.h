#pragma once

// The image binding whose image is a map rendered from the mesh in UV space (position, normal, tangent,
// bitangent, texel density or UV coverage), kept by the material's mesh cache. Its render key depends only
// on the map and the owning graph's key, so equal maps share cached graph results. Engine thread only.

#include "paintengine/src/mirrors/TweakImageBase.h"

namespace Qvx::PaintEngine {
class EngineMeshCache;
}

namespace Qvx::PaintEngine::EngineProceduralBindingTypes {

class TweakImageMeshRender : public TweakImageBase
{
public:
    TweakImageMeshRender(const TweakImageDescription& description, uint32_t map, uint64_t seed);

    // hash_combine(map, seed), low word first.
    void addToKey(uint32_t* words) const override;
    // Mesh maps hold raw values.
    int32_t traits() const override { return 3; }
    // The cache's map `map` at the job's size (drawn when missing or of another size), converted into the image.
    void updateFromMesh(const TweakImageJob& job, EngineMeshCache& cache);

    uint32_t map; // 0 to 5
    uint64_t seed;
};

} // namespace Qvx::PaintEngine::EngineProceduralBindingTypes
