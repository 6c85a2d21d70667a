#pragma once

// One tile-visibility pass of one viewer. The constructor runs the GPU side on the viewer's thread: it turns the
// viewer's UV render (each texel the packed tile address it samples) into one bit per tile of every registered
// texture, packs the bits eight to a byte, starts their read into a pixel-pack buffer and sets a fence. The
// visibility worker waits for the fence and copies the bytes (`handle`); the pool's thread applies them to the
// textures' viewer bitmaps (`apply`). The rendering thread never waits for the GPU.
//
// Result layout: textures in slot order, each starting at a multiple of 64 bits; inside one, levels from level
// 0, level i holding 2^(max(lx - i, 0) + max(ly - i, 0)) bits row-major; bit b in byte b / 8 at bit b % 8.
#include "oglutils/src/OglInclude.h"
#include "svt/src/SVTJob.h"

#include <array>
#include <boost/container/flat_map.hpp>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::OglUtils {
class OglContextData;
}

namespace Qvx::SVT {

struct SVTSharedState;
struct SVTVisibilityTarget;
class SVTVirtualTexture;

using SVTTextureRegistry = boost::container::flat_map<uint64_t, std::unique_ptr<SVTVirtualTexture>>;

class SVTJobVisibility : public SVTJob
{
public:
    struct Entry
    {
        int32_t slot = 0;
        uint64_t textureKey = 0;
        int32_t log2TilesX = 0;
        int32_t log2TilesY = 0;
        SVTVirtualTexture* texture = nullptr;
    };
    static constexpr uint32_t kLayoutWidth = 16;
    static constexpr uint32_t kBitsWidth = 8192;
    static constexpr uint32_t kPackedWidth = 1024;

    // The GPU pass over `target` (a GL_RGBA8UI UV render) for the textures of `registry`, with the viewer's
    // context current. The image path needs image load/store and texture clears; otherwise points are drawn.
    SVTJobVisibility(SVTSharedState& shared, OglUtils::OglContextData& context, const SVTTextureRegistry& registry,
        int32_t viewerSlot, const SVTVisibilityTarget& target);
    ~SVTJobVisibility() override;

    // On the visibility worker, its context current: waits for the fence and copies the bytes.
    static void handle(OglUtils::OglContextData& context, SVTJob& job);
    // Pool's thread: copies each texture's bits into its viewer bitmap; false when already applied.
    bool apply(const SVTTextureRegistry& registry);

    // The bit offsets of each level of a texture of tile logs (lx, ly), and the bits it takes (a multiple of 64).
    static std::array<uint32_t, 14> levelOffsets(uint32_t log2TilesX, uint32_t log2TilesY, uint64_t& bitCount);

    std::vector<Entry> entries;
    std::vector<std::array<uint32_t, 16>> layoutRows;
    int32_t viewerSlot = 0;
    SVTSharedState* shared = nullptr;
    GLuint resultBuffer = 0;
    uint64_t resultByteCount = 0;
    std::vector<uint8_t> resultBytes;
    GLsync fence = nullptr;
    bool applied = false;
    // False when the worker could not read the result back.
    bool resultValid = true;
};

// The GLSL sources of the pass, for checking them with an outside compiler.
struct SVTVisibilityPrograms
{
    const char* fullScreenVertex;
    const char* imageFragment;
    const char* pointVertex;
    const char* pointFragment;
    const char* packFragment;
};
const SVTVisibilityPrograms& visibilityPrograms();

} // namespace Qvx::SVT
