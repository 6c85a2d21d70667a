#pragma once

// Converts one tiled surface into another tile by tile on the GPU: component layout (four, grey with alpha,
// grey), colour space (linear, sRGB, signed-normalised, the two normal-map handednesses), alpha convention
// (premultiplied, straight, none), one extracted component, alpha taken from a second surface, a vertical flip
// and padding of the texels outside the mesh's UV islands from the pad maps. Set up once, then asked for
// tiles; another format or other flags need another conversion. Engine thread, engine context current.
//
// The interface other producers use:
// - `setupNew` + the output made from `newSurfaceDescriptor` + `buildProgram` + `renderRect`/`renderFirstTile`,
//   or `EngineTileRendererConversion`, which does all of that in a surface of its own;
// - `setupInto` + `buildProgram` to convert into a surface the caller already has;
// - `surfaceFromImage` for a CPU image (EngineSurfaceFromImage.h).

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineTileRect.h"
#include "paintengine/src/mirrors/EngineSourceFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::OglUtils {
class OglProgram;
}

namespace Qvx::PaintEngine {

class EngineRenderContext;
class EngineSurface;
class EngineSurfacePool;
class EngineSurfaceReaderBase;
class EngineTextureSetContext;
class EngineTileReadCursor;
class EngineTileWriteCursor;
class EngineTiledSurface;
struct EngineMeshMaps;

// Colour spaces of a conversion, the words of the "colorspace" output option.
namespace ConversionColorSpace {
enum : int32_t
{
    Auto = 0,
    Linear = 1,
    Srgb = 2,
    Passthru = 3,
    Snorm = 4, // -1..1 stored as 0..1
    NormalRight = 5, // "normalxyzright"
    NormalLeft = 6, // "normalxyzleft"
};
} // namespace ConversionColorSpace

// Alpha conventions, the words of the "alpha" output option.
namespace ConversionAlpha {
enum : int32_t
{
    Auto = 0,
    Premultiplied = 1,
    Straight = 2,
    None = 3,
};
} // namespace ConversionAlpha

// Conversion flags (8 bits). The procedural image inputs use 1 (flip) and 17, 33, 65, 129 (flip and extract).
enum ConversionFlag : uint8_t
{
    FlipVertically = 1,
    PadNearestTexel = 2, // search the eight neighbours for the nearest island texel
    PadExtrapolate = 4, // mix the edge record's four island texels
    ExtractRed = 16,
    ExtractGreen = 32,
    ExtractBlue = 64,
    ExtractAlpha = 128,
};

// A `ConversionParams` and one more word, as the bitmap descriptions and the image upload carry it.
struct EngineConversionBlock
{
    ConversionParams params;
    int32_t extra = 0;
};
static_assert(sizeof(EngineConversionBlock) == 32, "the conversion block is 32 bytes");

// What a conversion draws with: the render context, the pool new surfaces come from, and where padding finds
// its maps: `padMaps` when given, else the texture set's mesh cache (EngineMeshCache::acquirePadMaps).
struct EngineConversionContext
{
    EngineRenderContext* renderContext = nullptr;
    EngineSurfacePool* pool = nullptr;
    EngineTextureSetContext* textureSet = nullptr;
    EngineMeshMaps* padMaps = nullptr;
};

class EngineTileConversion
{
public:
    EngineTileConversion();
    ~EngineTileConversion();
    EngineTileConversion(const EngineTileConversion&) = delete;
    EngineTileConversion& operator=(const EngineTileConversion&) = delete;

    // Into a given surface, whose format is the output format.
    void setupInto(const EngineConversionContext& context, EngineTiledSurface* output, EngineSurfaceReaderBase* input,
        EngineSurfaceReaderBase* alphaInput, const ConversionParams& params, uint8_t flags);
    // Into a new surface: the caller makes it from newSurfaceDescriptor, sets `output`, then buildProgram.
    void setupNew(const EngineConversionContext& context, EngineSurfaceReaderBase* input,
        EngineSurfaceReaderBase* alphaInput, const ConversionParams& params, uint8_t flags);
    // The input's size; immutable storage where the driver can invalidate it, mipmaps with surfaceOption 1.
    OglUtils::OglTextureDesc newSurfaceDescriptor() const;
    void buildProgram();
    // After setup: whether every output texel would be the input's bytes as they are, the identity or sRGB
    // bytes of four 8-bit components kept into sRGB storage, so the input's storage could serve as the output.
    bool keepsBytes() const;
    // One output tile (column, row and the output's tile size).
    void renderRect(const EngineTileRect& tile);
    void renderFirstTile();

    // The program pieces for the present state (7 vertex, 21 fragment).
    std::vector<std::string> vertexPieces() const;
    std::vector<std::string> fragmentPieces() const;

    bool padding() const { return padding_; }
    bool nearestTexelPadding() const { return nearestPadding_; }
    // After a padded tile is drawn: whether it drew all texels plainly and redrew only the blocks to pad.
    bool padsBlocksOnly() const { return islandProgram_ != nullptr; }

    EngineConversionContext context;
    EngineTiledSurface* output = nullptr;
    EngineSurfaceReaderBase* input = nullptr;
    EngineSurfaceReaderBase* alphaInput = nullptr;
    bool ownsPadMap = false;
    std::unique_ptr<EngineTiledSurface> padMap;
    uint8_t flags = 0;
    OglUtils::OglFormatInfo inputFormat;
    OglUtils::OglFormatInfo outputFormat;
    ConversionParams params;
    bool identity = false;
    OglUtils::OglProgram* program = nullptr;
    bool hardwareSrgb = false;
    bool supplementaryAlpha = false;
    bool perFragmentFlip = false;

private:
    void setupCommon(const EngineConversionContext& context, EngineSurfaceReaderBase* input,
        EngineSurfaceReaderBase* alphaInput, const ConversionParams& params, uint8_t flags);
    void finishSetup();
    bool singleOutput() const;
    // The input tile's texels into the output tile, when both are whole plain textures of 8-bit components.
    bool copyBytes(EngineTileReadCursor& source, EngineTileWriteCursor& target) const;

    // What buildProgram decided for the defines.
    int32_t defineIn_ = 0;
    int32_t defineOut_ = 0;
    int32_t defineInAlpha_ = 0;
    int32_t defineOutAlpha_ = 0;
    bool copiesBytes_ = false;
    bool padding_ = false;
    bool nearestPadding_ = false;
    EngineSurface* padRecords_ = nullptr;
    // A padded single output draws twice where few texels need padding: `islandProgram_` converts every
    // texel as an island texel, then `program` redraws only the blocks of `padBlocks_` (output texels, found
    // from the pad map at the first tile drawn), which hold the edge and outside texels.
    OglUtils::OglProgram* islandProgram_ = nullptr;
    bool padBlocksKnown_ = false;
    std::vector<EngineRect> padBlocks_;
};

} // namespace Qvx::PaintEngine
