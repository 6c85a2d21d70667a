#pragma once

// How renders reach a texture set's mesh cache: refreshed to the document's mesh generation when it exists,
// otherwise built after the frame made room for it in the "VRAM Mesh buffers" budget; and its mesh-map pair,
// rebuilt when the texture-set resolution changed.
//
// Engine thread, inside one frame.

namespace Qvx::PaintEngine {

class EngineMeshCacheBase;
class EngineTextureSetContext;
struct EngineMeshMaps;

// The texture set's mesh cache; null when the back end cannot build one.
EngineMeshCacheBase* acquireMeshCache(EngineTextureSetContext& args);
// The mesh-map pair at the texture-set resolution; null without a mesh cache.
EngineMeshMaps* acquireMeshMaps(EngineTextureSetContext& args);

} // namespace Qvx::PaintEngine
