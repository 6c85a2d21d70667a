#pragma once

// The base of every tile renderer that lays a brush action's stamps (input 1) over the content below (input 0)
// under the selection (input 2): the stencil applied after blending (its render, projection and texture
// bindings), the action's effective opacity, and the one per-tile procedure of all of them, which shares the
// background's tile where the stamps leave it alone, clears a tile nothing covers any more, and draws the rest.
// The concrete renderers add their fragment stage, their block-content rule and their own uniforms.
//
// A renderer lives for one render job; everything it decides is taken from the action at construction. Engine
// thread only, with the engine's context current; pins taken for a draw are released before the tile ends.

#include "data/src/DataType.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/mirrors/EngineSourceRender.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

#include <boost/optional.hpp>
#include <cstdint>
#include <memory>
#include <utility>

namespace Qvx::PaintEngine {

class EngineSurface;

// How the content class of an output block follows from the classes of background (d), stamps (s) and mask
// (m) in that block (0 all zero, 1 all one, 2 one other value, 3 varying).
struct EngineBrushBlockRule
{
    // The output is all ones where an opaque full stamp covers a fully selected block.
    bool opaqueStampIsOne = false;
    // The stamps are the output's colour (not a coverage or a normal to combine), so a stamp equal to the
    // background leaves it unchanged under any mask.
    bool stampIsColour = false;
    // The stencil varies inside every block it covers.
    bool stencilActive = false;
};
uint32_t brushBlockClass(const EngineBrushBlockRule& rule, uint32_t d, uint32_t s, uint32_t m);

class EngineActionBrushBase::TileRendererBase : public EngineTileRendererTernaryBase
{
public:
    // The stencil request every brush renderer and the stamp renderer ask of their sources.
    static constexpr EngineSourceRequest kStencilRequest { 3, 3, 0, 3, 1 };

    // What one draw binds of the stencil: the pinned stencil image and positions surface and their texture
    // bindings. Ending it releases the bindings, then unpins positions and stencil.
    class StencilBinding
    {
    public:
        explicit StencilBinding(TileRendererBase& renderer);
        ~StencilBinding();
        StencilBinding(const StencilBinding&) = delete;
        StencilBinding& operator=(const StencilBinding&) = delete;

        // Sets the stencil uniforms of the bound program for the tile drawn through `set`.
        void bind(const OglUtils::OglProgram::Binder& binder, const EngineTileCursorSet& set, EngineTilePosition tile);

        TileRendererBase& renderer;
        EngineSurface* stencilSurface = nullptr;
        EngineSurface* positionsSurface = nullptr;
        boost::optional<OglUtils::OglProgram::TextureBinding> stencilTexture;
        boost::optional<OglUtils::OglProgram::TextureBinding> positionsTexture;

    private:
        // Bound in place of a stencil image the render does not hold at draw time: it reads transparent.
        OglUtils::OglTexture transparent_;
    };

    explicit TileRendererBase(const EngineTileRendererContext& context);
    // The positions reference, the stencil render, then the bases.
    ~TileRendererBase() override;

    // The action's opacity, scaled by a uniform stencil's alpha when the stencil is not sampled.
    float effectiveOpacity() const;
    // GL wrap modes (S, T) of a "projSamplingWrap" value: 1 repeats S, 2 repeats T, 3 both, others neither.
    static std::pair<GLenum, GLenum> samplingWrapModes(int32_t projSamplingWrap);
    // The stencil's define pieces of the fragment stage.
    const char* stencilPiece() const;
    const char* stencilProjectionPiece() const;
    // The concrete renderer's block-content rule.
    virtual EngineBrushBlockRule blockRule() const = 0;
    // The content class of an output block from those of background, stamps, mask and a fourth input (0 when
    // the renderer reads none); by default brushBlockClass under blockRule(), which has no fourth input.
    virtual uint32_t blockClass(uint32_t d, uint32_t s, uint32_t m, uint32_t fourth) const;

    EngineActionBrushBase* action;
    std::unique_ptr<EngineSourceRender> stencilRenderer;
    EngineSurfaceRef stencilPositions;
    PaintData::Matrix4 stencilMatrix = PaintData::Matrix4::Identity();
    bool stencilActive = false;
    OglUtils::OglProgram* program = nullptr;

protected:
    // The per-tile procedure (what EngineTileRendererImpl calls).
    void renderTileImpl(EngineTilePosition tile);
    // The readers of a draw: inputs 0 to 2, and a fourth one for renderers that have it.
    virtual EngineTernaryReaders passReaders() { return readers(); }
    // A tile that is not drawn: the readers beyond inputs 0 and 2 are done with it too.
    virtual void consumeOtherInputs(EngineTilePosition) { }
    // The concrete renderer's uniforms beyond `uopacity`.
    virtual void setExtraUniforms(const OglUtils::OglProgram::Binder&) const { }
    // Draws `rect` of the tile through the program (the copy blend draws with cursors of its own).
    virtual void drawTile(EngineTilePosition tile, const EngineTileRect& tileRect, const EngineRect& rect);

private:
    void setUpStencil(const EngineTileRendererContext& context);
};

} // namespace Qvx::PaintEngine
