/*
 * Draws premultiplied content into an already open target. The constructor settles which inputs
 * exist and gets a program with the branches for them; renderAll walks the grid, and renderTile
 * repeats the same tests when it sets uniforms, so the two have to agree on the previous output
 * and the cull rectangle. The uniforms turn destination coordinates into coordinates relative to
 * each rectangle, and the shader takes 0 up to but not including 1 as inside.
 */
#include "paintengine/src/tiles/EngineCopyPremulRenderer.h"

#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineActionCopyBlendProgram.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

namespace Qvx::PaintEngine {

namespace {

// Source 1 (what the target held, already premultiplied) where it covers; the old content left alone
// inside the cull rectangle; elsewhere source 0 premultiplied.
const char* const kPremulMain = R"(QVX_IN(vec2,vuvdst)
uniform vec4 udst2srcnrm;
#ifdef QVX_SL_HASCULLROI
uniform vec4 udst2cullnrm;
#endif
bool qvxSLInsideUnit(vec2 p)
{
    return all(greaterThanEqual(p, vec2(0.0))) && all(lessThan(p, vec2(1.0)));
}
void main()
{
#ifdef QVX_SL_SRC1
    if (qvxSLInsideUnit(vuvdst * udst2srcnrm.xy + udst2srcnrm.zw)) {
        QVX_FRAGCOLOR = qvxSLFetchSrc1();
        return;
    }
#endif
#ifdef QVX_SL_HASCULLROI
    if (qvxSLInsideUnit(vuvdst * udst2cullnrm.xy + udst2cullnrm.zw))
        discard;
#endif
#ifdef QVX_SL_SRC0
    vec4 b = qvxSLFetchSrc0();
#else
    vec4 b = vec4(0.0);
#endif
#ifdef QVX_SL_RG
    b.r *= b.g;
#else
    b.rgb *= b.a;
#endif
    QVX_FRAGCOLOR = b;
}
)";

// No separator is added, so each piece must bring its own line ends.
std::string joined(const std::vector<std::string>& pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

// Chooses between the two premultiplications: red by green for these formats, rgb by alpha for
// others. A null surface counts as not two-component.
bool twoComponentFormat(const EngineTiledSurface* surface)
{
    if (!surface)
        return false;
    const GLenum f = surface->desc().internalFormat;
    return f == GL_RG8 || f == GL_RG16 || f == GL_RG16F || f == GL_RG32F || f == GL_RG8_SNORM || f == GL_RG16_SNORM;
}

} // namespace

EngineCopyPremulRenderer::EngineCopyPremulRenderer(EngineRenderContext* context, EngineTileWriteCursor* out,
    EngineSurfaceReaderBase* source, const EngineRect& cull, EngineTiledSurface* previousOutput)
    : output(out)
    , cullRect(cull)
    , renderContext(context)
    , sourceReader(source)
    , previousReader(previousOutput && !previousOutput->isEmpty() ? previousOutput : nullptr)
    , hasCullRoi(!cull.isEmpty())
{
    // An empty previous output was passed to its reader as null, so it counts as absent here and
    // its branch is left out of the program.
    const bool src = sourceReader && sourceReader->surface;
    const bool prev = previousReader.surface != nullptr;
    program = renderContext->programs().program(joined(vertexPieces(src, prev, hasCullRoi)),
        joined(fragmentPieces(src, prev, src && twoComponentFormat(sourceReader->surface), hasCullRoi)));
}

EngineCopyPremulRenderer::~EngineCopyPremulRenderer() = default;

const char* EngineCopyPremulRenderer::fragmentMain()
{
    return kPremulMain;
}

std::vector<std::string> EngineCopyPremulRenderer::vertexPieces(bool source, bool previous, bool cullRoi)
{
    // Both rectangle tests in the fragment text read vuvdst, so the last argument is set for
    // either one.
    return tileVertexPieces(source, previous, false, cullRoi || previous);
}

std::vector<std::string> EngineCopyPremulRenderer::fragmentPieces(
    bool source, bool previous, bool twoComponents, bool cullRoi)
{
    using ProgramText::featureDefine;
    // The defines come before the main text, whose conditional lines test them.
    return { ProgramText::kVersionHeader, featureDefine("SRC0", source), featureDefine("SRC1", previous),
        featureDefine("RG", twoComponents), featureDefine("HASCULLROI", cullRoi),
        BlockGridText::fetchFragmentBody() + kPremulMain };
}

EngineTileGrid EngineCopyPremulRenderer::tileGrid() const
{
    // The source's grid comes first, so that positions index source tiles directly; without a
    // source the output's grid serves, and without either a default one.
    if (sourceReader && sourceReader->surface)
        return sourceReader->surface->grid();
    return output && output->output() ? output->output()->grid() : EngineTileGrid {};
}

void EngineCopyPremulRenderer::renderAll()
{
    const EngineTileGrid grid = tileGrid();
    for (int32_t row = 0; row < grid.rows; ++row)
        for (int32_t column = 0; column < grid.columns; ++column)
            renderTile({ column, row });
}

void EngineCopyPremulRenderer::renderTile(EngineTilePosition position)
{
    const EngineTileGrid grid = tileGrid();
    const EngineTileRect tile { position.column, position.row, grid.tileWidth, grid.tileHeight };
    const EngineVec2i origin = tile.pixelOrigin();
    const EngineRect tileRect = EngineRect::make(origin.x, origin.y, origin.x + tile.width, origin.y + tile.height);
    // The target's destination in output pixels.
    const EngineRect dest = output->tileRect().toGlobal(output->destRect());
    // Drawing is limited to the part of the tile inside the destination: a tile over x 128 to 256
    // and a destination over 200 to 400 leave 200 to 256.
    const EngineRect t1 = tileRect.intersected(dest);
    const EngineRect t2 = tileRect.intersected(cullRect);
    EngineTileReadCursor source(sourceReader, 0);
    if (t1.isEmpty()) {
        // Nothing is drawn, but without this seek the source would not learn that the walk has
        // passed the tile.
        source.seek(tile);
        return;
    }
    EngineTileReadCursor previous(&previousReader, 0);
    // Preserve matters because the shader discards fragments inside the cull rectangle and relies
    // on their old content staying in the target.
    EngineTileCursorSet set(
        EngineTilePassDesc { output->output(), tile, tile.localClip(t1),
            EngineTilePassDesc::UnpackedOutput | EngineTilePassDesc::Preserve | EngineTilePassDesc::DrawGrownArea },
        { &source, &previous });
    if (!program || !program->isLinked() || !set.output().tile())
        return;
    const OglUtils::OglProgram::Binder binder(*program);
    const std::array<float, 4> d = destinationUvTransform(set.output());
    const float w = float(output->output()->desc().width);
    const float h = float(output->output()->desc().height);
    if (previousReader.surface) {
        // Stays empty if the previous output has no tile here; otherwise it becomes that tile's
        // content bounds, moved from tile to output pixels.
        EngineRect covered = EngineRect::empty();
        if (previous.tile())
            covered = previous.tileRect().toGlobal(previous.tile()->bounds());
        const std::array<float, 4> toPrevious = destinationToRect(covered, d, w, h);
        OglUtils::setVec4(binder.uniform("udst2srcnrm"), toPrevious.data());
    }
    if (hasCullRoi) {
        // The cull rectangle is narrowed to this tile and can be empty here although hasCullRoi is
        // set. The uniform is written even then, since a GL program keeps the value set for an
        // earlier tile.
        const std::array<float, 4> toCull = destinationToRect(t2, d, w, h);
        OglUtils::setVec4(binder.uniform("udst2cullnrm"), toCull.data());
    }
    set.bindAndDraw(binder);
    glUseProgram(0);
}

} // namespace Qvx::PaintEngine
