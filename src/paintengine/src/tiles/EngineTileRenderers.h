#pragma once

// The shared bases of the GPU tile renderers that write a node's output from up to three node inputs
// (0 the content or background, 1 the source laid over it, 2 the mask), and how their programs are built: one
// block-grid vertex stage for all of them, fragment stages assembled from define pieces in a fixed order so
// that equal features give equal texts and one compiled program. Engine thread, engine context current.

#include "oglutils/src/OglProgram.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/core/EngineTileRendererBase.h"
#include "paintengine/src/tiles/EngineDagNodeReader.h"
#include "paintengine/src/tiles/EngineTernaryPass.h"
#include "paintengine/src/tiles/EngineTileOutputWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

class EngineRenderContext;

// The define line of the present inputs, indexed by b0 + 2 b1 + 4 b2 (bn set when input n is present).
extern const std::array<const char*, 8> kTileInputDefines;

// The six vertex pieces around the block-grid body: prelude, UV0, UV1, UV2, UVDST ("\n" when off), body; with
// a fourth input, its UV3 piece comes between UV2 and UVDST (seven pieces).
std::vector<std::string> tileVertexPieces(bool uv0, bool uv1, bool uv2, bool destinationCoordinates, bool uv3 = false);

// Renderers that produce a node output without reading node inputs.
class EngineTileRendererWriterBase : public EngineTileRendererBase
{
public:
    explicit EngineTileRendererWriterBase(const EngineTileRendererContext& context);

    EngineTileGrid tileGrid() const override { return output.grid(); }
    uint32_t queueFlags() const override { return flags; }

    // {0, 0, tile width, tile height}.
    EngineRect outputTileRect() const;

    EngineRenderContext* renderContext;
    EngineTileOutputWriter output;
    uint32_t flags = 0;
};

// One content input (0) and a mask (2); source slot 1 is the mask.
class EngineTileRendererBinaryBase : public EngineTileRendererWriterBase
{
public:
    explicit EngineTileRendererBinaryBase(const EngineTileRendererContext& context);

    // A fresh surface of the output's pool, for a tile that draws nothing but still needs one.
    EngineSurfaceRef newOutputSurface() const;
    // Both readers are done with the tile.
    void consumeInputs(EngineTilePosition tile);
    // An incremental render with nothing to update in this tile: the readers are done, the tile keeps (or gets an
    // empty) surface and ends. False when the tile has to be rendered.
    bool endUnchangedTile(EngineTileOutputWriter::Tile& t, EngineTilePosition tile);
    // One tile of a filter of input 0 under the mask: the filter changes the input's data (`onlyInputData`) or
    // the whole tile, cut by the mask's data. Where that is empty the tile takes the input's tile when the
    // formats agree; otherwise `draw` renders the union with the input's data (within the update when
    // incremental) and the drawn rectangle is reported changed.
    void renderFilterTile(
        EngineTilePosition tile, bool onlyInputData, const std::function<void(const EngineTilePassDesc&)>& draw);

    EngineDagNodeReader input0;
    EngineDagNodeReader input2;
};

// Background (0), source (1) and mask (2); source slot n is input n. Readers are built 0, 2, 1 and
// released 1, 2, 0.
class EngineTileRendererTernaryBase : public EngineTileRendererBinaryBase
{
public:
    explicit EngineTileRendererTernaryBase(const EngineTileRendererContext& context);

    // Content bounds of input 1 in the tile (tile-local), empty when input 1 is absent.
    EngineRect input1Bounds(EngineTilePosition tile) const;
    const char* inputDefines() const;
    // The program from the shared vertex stage and `fragment` (pieces joined in order), through the render
    // context's program cache; compile errors are the cache's to log.
    // `fourthInput`: the vertex stage also places source 3.
    OglUtils::OglProgram* buildTileProgram(
        const std::vector<std::string>& fragment, bool destinationCoordinates, bool fourthInput = false) const;

    EngineTernaryReaders readers() { return { &input0, &input1, &input2 }; }

    EngineDagNodeReader input1;
};

// The concrete renderer of a node kind: T supplies renderTile.
template <typename T> class EngineTileRendererImpl final : public T
{
public:
    template <typename... Args>
    explicit EngineTileRendererImpl(Args&&... args)
        : T(std::forward<Args>(args)...)
    {
    }
    void renderTile(EngineTilePosition tile) override { T::renderTileImpl(tile); }
};

// The end of drawing a tile, run when the scope ends: the draw through the cursor set, then the program
// unbound and the set released; the pass's read cursors go after it, in reverse slot order.
class EngineFinishTileDraw
{
public:
    explicit EngineFinishTileDraw(EngineTernaryPass& pass)
        : pass_(pass)
    {
    }
    EngineFinishTileDraw(const EngineFinishTileDraw&) = delete;
    EngineFinishTileDraw& operator=(const EngineFinishTileDraw&) = delete;
    ~EngineFinishTileDraw() { finishTileDraw(pass_); }

    static void finishTileDraw(EngineTernaryPass& pass);

private:
    EngineTernaryPass& pass_;
};

} // namespace Qvx::PaintEngine
