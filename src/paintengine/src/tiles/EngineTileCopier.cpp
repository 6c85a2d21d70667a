#include "paintengine/src/tiles/EngineTileCopier.h"

#include "oglutils/src/OglContextData.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"

#include <algorithm>
#include <array>

namespace Qvx::PaintEngine {

namespace {

// A texel copied as it is stored equals what the fill program writes: same format, a value the shader's float
// carries exactly (unsigned normalised or float), no sRGB conversion on the way.
bool copiesTexelExactly(GLenum sourceFormat, GLenum targetFormat)
{
    if (sourceFormat != targetFormat)
        return false;
    const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(targetFormat);
    if (info.count == 0 || info.flags != 0)
        return false;
    return info.type == GL_UNSIGNED_BYTE || info.type == GL_UNSIGNED_SHORT || info.type == GL_HALF_FLOAT
        || info.type == GL_FLOAT;
}

// Fills the viewport (x, y, width, height), clipped to the target, with one texel of the source by copies
// alone: the texel, then what is filled doubles along the first row, then down the rectangle. A software
// renderer copies rows on the calling thread far faster than its raster threads draw or clear a large target;
// a GPU queues the copies without waiting.
void fillByCopies(
    GLuint source, const std::array<int32_t, 2>& texel, const OglUtils::OglTexture& target, std::array<int32_t, 4> rect)
{
    const int32_t x0 = std::max(rect[0], 0);
    const int32_t y0 = std::max(rect[1], 0);
    const int32_t width = std::min(rect[0] + rect[2], int32_t(target.desc.width)) - x0;
    const int32_t height = std::min(rect[1] + rect[3], int32_t(target.desc.height)) - y0;
    if (width <= 0 || height <= 0)
        return;
    const GLuint t = target.id;
    glCopyImageSubData(source, GL_TEXTURE_2D, 0, texel[0], texel[1], 0, t, GL_TEXTURE_2D, 0, x0, y0, 0, 1, 1, 1);
    for (int32_t done = 1; done < width; done *= 2)
        glCopyImageSubData(
            t, GL_TEXTURE_2D, 0, x0, y0, 0, t, GL_TEXTURE_2D, 0, x0 + done, y0, 0, std::min(done, width - done), 1, 1);
    for (int32_t done = 1; done < height; done *= 2)
        glCopyImageSubData(t, GL_TEXTURE_2D, 0, x0, y0, 0, t, GL_TEXTURE_2D, 0, x0, y0 + done, 0, width,
            std::min(done, height - done), 1);
}

} // namespace

EngineTileCopier::EngineTileCopier(
    EngineTiledSurface* output, EngineSurfaceReaderBase* reader, OglUtils::OglProgramCache& programs)
    : output(output)
    , reader(reader)
    , program(blockCopyProgram(programs))
    , packedProgram(gridCopyProgram(programs))
    , fillProgram(texelFillProgram(programs))
{
}

void EngineTileCopier::copyTile(const EngineTileRect& tile)
{
    EngineTileReadCursor cursor(reader, 0);
    {
        EngineTilePassDesc desc;
        desc.output = output;
        desc.tileRect = tile;
        desc.destRect = EngineRect::make(0, 0, tile.width, tile.height);
        desc.options = EngineTilePassDesc::UnpackedOutput;
        EngineTileCursorSet set(desc, { &cursor });
        EngineTileWriteCursor& out = set.output();
        if (!out.tile())
            return;
        if (!cursor.readsPacked()) {
            OglUtils::OglProgram::Binder binder(*program);
            set.bindAndDraw(binder);
            return;
        }
        EngineRenderContext& rc = output->renderContext();
        EngineTileMap& map = *cursor.packedLayout();
        const EngineRect cells = toTileRect(map.shift(), out.destRect());
        const auto texel = uniformSourceTexel(map, cells);
        const OglUtils::OglTexture target = out.targetTexture();
        OglUtils::OglStates states;
        states.viewport = { 0, 0, int32_t(target.desc.width), int32_t(target.desc.height) };
        out.setViewport(states);
        if (texel && copiesTexelExactly(map.atlasTexture().desc().internalFormat, target.desc.internalFormat)) {
            fillByCopies(map.atlasTexture().name(), *texel, target, states.viewport);
            return;
        }
        rc.bindRenderTarget(target, states);
        out.setViewport(states);
        if (texel) {
            // Every block reads one texel (a uniform layer): a fill of that texel's colour.
            OglUtils::OglProgram::Binder binder(*fillProgram);
            OglUtils::OglProgram::TextureBinding source(binder, "usrc0smp", map.atlasTexture().name());
            setIVec2(binder.uniform("usrc0texel"), texel->data());
            rc.glState()->setStates(states);
            rc.drawTriangle();
            return;
        }
        // A packed source: one triangle, each fragment looking up its block, rather than a quad per block
        // (a software rasteriser sets every quad up on one thread).
        OglUtils::OglProgram::Binder binder(*packedProgram);
        set.bindUniforms(binder);
        rc.glState()->setStates(states);
        rc.drawTriangle();
    }
}

} // namespace Qvx::PaintEngine
