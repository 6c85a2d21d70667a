#pragma once

// The shared GLSL pieces of tile passes and the host code that feeds them. A pass draws its output as a grid
// of quads, one per block of its destination: for a packed output each quad lands where the block lives in
// the packed texture, for a packed source each quad samples where the block lives in that source's packed
// texture, and blocks of a single value collapse to one texel. Zero and one blocks all share one texel each,
// so only one block of each kind draws it. Without blocks the grid is one quad over the viewport.

#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglTexture.h"

#include <array>
#include <boost/optional.hpp>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

class EngineRenderContext;
class EngineTileCursorSet;
class EngineTileReadCursor;
class EngineTileWriteCursor;
class EngineTileMap;
struct EngineRect;

namespace BlockGridText {

// The block-grid vertex program after the header and its defines (QVX_SL_UV0..3, QVX_SL_UVDST,
// QVX_SL_VFLIP): vertex prelude and body.
const std::string& vertexBody();
// The source fetch functions qvxSLFetchSrc0..3 (QVX_SL_SRC0..3, QVX_SL_SRC0PERFRAG..3PERFRAG): fragment
// prelude and the functions, without main.
const std::string& fetchFragmentBody();
// The main of the block copy program: QVX_FRAGCOLOR = qvxSLFetchSrc0().
const std::string& copyMain();
// The full-screen triangle with "vuv0" = uv0 x "uuvtr0".xy + "uuvtr0".zw (and 1..3 with QVX_SL_UV1..3).
const std::string& fullScreenUvVertexBody();

// One full-screen triangle over the viewport of a plain destination, "vgrid" the grid position of each
// fragment (the block-grid vertex program's, through "udstpostr"): a pass over packed sources with one
// primitive, each fragment finding its block in the layout instead of one quad per block.
const std::string& gridFullScreenVertexBody();
// qvxSLFetchSrc0..3 at "vgrid": QVX_SL_GRIDSRC0..3 plain, QVX_SL_GRIDSRC0PACKED..3PACKED through the
// source's layout ("ulaydesc1" its block size). Fragment prelude and the functions, without main.
const std::string& gridFetchFragmentBody();

// One full-screen triangle of the colour its vertices fetch from "usrc0smp" at "usrc0texel": a packed source
// whose every block over the destination names one texel, written at the cost of a fill.
const std::string& texelFillVertexBody();
const std::string& texelFillFragmentBody();

// A whole stage: the version header, then the defines given, then the body.
std::string assemble(std::initializer_list<const char*> defines, const std::string& body);

// Every distinct program text the engine assembles from these pieces, as (stage "vert" or "frag", text).
std::vector<std::pair<std::string, std::string>> allStageTexts();

} // namespace BlockGridText

// Per-source uniform names by source index 0..3.
extern const std::array<const char*, 4> kSourcePosTransformNames; // "usrc0postr" ...
extern const std::array<const char*, 4> kSourceSamplerNames; // "usrc0smp" ...
extern const std::array<const char*, 4> kSourceLayoutSamplerNames; // "usrc0laysmp" ...
extern const std::array<const char*, 4> kSourceLayoutRoiNames; // "usrc0layroi" ...
extern const std::array<const char*, 4> kSourceUvTransformNames; // "usrc0uvtr" ...
// Location of a source's uniform in the bound program, -1 when the program lacks it.
OglUtils::OglProgram::Uniform sourceUniform(
    const OglUtils::OglProgram::Binder& binder, const std::array<const char*, 4>& names, uint32_t source);

// The block copy program (block-grid vertex with QVX_SL_UV0, fetch text with QVX_SL_SRC0).
OglUtils::OglProgram* blockCopyProgram(OglUtils::OglProgramCache& cache);
// The copy of one packed source into a plain destination, one full-screen triangle (the grid pieces).
OglUtils::OglProgram* gridCopyProgram(OglUtils::OglProgramCache& cache);
// The texel fill pieces as one program.
OglUtils::OglProgram* texelFillProgram(OglUtils::OglProgramCache& cache);
// The texel of the packed texture that every block of `cells` (blocks, in the frame of the surface the
// layout belongs to; zero outside the layout) names, when they all name the same single texel.
boost::optional<std::array<int32_t, 2>> uniformSourceTexel(const EngineTileMap& map, const EngineRect& cells);
// The full-screen triangle with "uuvtr0" and the copy fragment sampling "usrcsmp" at "vuv0".
OglUtils::OglProgram* transformedCopyProgram(OglUtils::OglProgramCache& cache);
// The block-grid vertex with QVX_SL_UV0 and the copy fragment sampling "usrcsmp".
OglUtils::OglProgram* relayoutProgram(OglUtils::OglProgramCache& cache);

void bindDestinationUniforms(const OglUtils::OglProgram::Binder& binder, EngineTileWriteCursor& output);
void bindSourceUniforms(const OglUtils::OglProgram::Binder& binder, EngineTileCursorSet& set);
void bindSource(const OglUtils::OglProgram::Binder& binder, uint32_t source, EngineTileReadCursor& cursor,
    const EngineTileWriteCursor& output);
void bindSourceWithUvTransform(const OglUtils::OglProgram::Binder& binder, uint32_t source,
    EngineTileReadCursor& cursor, const EngineTileWriteCursor& output, const std::array<float, 4>& transform);

// The postr of a plain source whose texture covers `source` (pixels, in the tile's frame).
std::array<float, 4> sourcePosTransform(const EngineRect& source, const EngineTileWriteCursor& output);
std::array<float, 4> sourcePosTransform(const EngineTileReadCursor& cursor, const EngineTileWriteCursor& output);
// Maps the pass's grid position to coordinates normalised over the whole output surface.
std::array<float, 4> destinationUvTransform(const EngineTileWriteCursor& output);

// The destination uniforms of `cells` (blocks relative to the layout's origin) drawn into the packed texture
// `packed` through `layout`; `roi` is the destination in blocks of the layout's frame. Fills cellRect and the
// zero-block flag of `output`.
void bindPackedDestination(const OglUtils::OglProgram::Binder& binder, EngineTileWriteCursor& output,
    const EngineTileMap& layout, const OglUtils::OglTextureDesc& packed, const EngineRect& cells,
    const std::array<float, 4>& roi);
// Source `source` read packed through `map`, whose block rectangle in the grid's frame is `roi`.
void bindPackedSourceLayout(const OglUtils::OglProgram::Binder& binder, uint32_t source, EngineTileMap& map,
    boost::optional<OglUtils::OglProgram::TextureBinding>& sampler,
    boost::optional<OglUtils::OglProgram::TextureBinding>& layout, const EngineRect& roi);
// Nearest filtering, clamped to a transparent border: five entries.
const OglUtils::OglSamplerParam* nearestBorderSampler();

// Row-major indices, over `cells` (relative to the grid), of the first block of flag 0 and of flag 1; -1
// for each kind absent. Both are searched in every word.
std::pair<int32_t, int32_t> firstZeroAndOneBlocks(
    const uint32_t* flagWords, uint32_t wordsPerRow, const EngineRect& cells);

} // namespace Qvx::PaintEngine
