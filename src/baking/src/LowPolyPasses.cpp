/*
 * Each pass sets up a drawing job for one UV set and UDIM tile, runs it into a framebuffer, and
 * leaves the pixels in a CPU-side map. Small maps go through a single draw and large ones through
 * tiles, and the two paths deliver rows in different orders, so some passes flip the result before
 * returning. The offset and range functions then work on the pixels directly. Passes that create
 * their own program and vertex array unbind and release them before they return.
 */
#include "baking/src/LowPolyPasses.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BakeShaders.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/MapPadding.h"
#include "baking/src/NormalWSJob.h"
#include "baking/src/PositionMapJob.h"
#include "baking/src/TiledImage.h"
#include "baking/src/WorldDirectionJob.h"
#include "oglutils/src/OglInclude.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <algorithm>
#include <cmath>

namespace Qvx::Baking {

namespace {

constexpr int kTileSize = 1024;

SurfacePtr newMap(const QSize& size)
{
    return newBakeOutput(size);
}

// The UV window is left at the job's default; the one-pass caller sets it afterwards.
NormalWSJob normalJob(int uvSet, bool invertGreen, const QPoint& tile)
{
    NormalWSJob job;
    job.invertGreen = invertGreen;
    job.uvSet = uvSet;
    job.meshFilter = 2;
    job.udimColumn = tile.x();
    job.udimRow = tile.y();
    job.setBakingType(0);
    return job;
}

PositionMapJob positionJob(int uvSet, int filter, const QPoint& tile, const QVector4D& window)
{
    PositionMapJob job;
    job.meshFilter = filter;
    job.monochrome = false;
    job.normalizationType = 2;
    job.uvSet = uvSet;
    job.udimColumn = tile.x();
    job.udimRow = tile.y();
    job.uvWindow = { window.x(), window.y(), window.z(), window.w() };
    return job;
}

// The red channel of the skew map is the weight: 0 gives normal1, 1 gives normal2, and 0.25 gives
// three quarters of normal1 plus one quarter of normal2.
const char* const skewBody
    = "QVX_IN(vec2, texCoord)\n"
      "QVX_IN(vec2, position)\n"
      "uniform sampler2D normal1_tex;\n"
      "uniform sampler2D normal2_tex;\n"
      "uniform sampler2D skew_tex;\n"
      "void main()\n"
      "{\n"
      "    QVX_FRAGCOLOR = mix(QVX_SAMPLE(normal1_tex, position), QVX_SAMPLE(normal2_tex, position),\n"
      "        QVX_SAMPLE(skew_tex, position).r);\n"
      "}\n";

} // namespace

bool renderLowPolyNormals(const Scene& scene, const QSize& size, int uvSet, bool invertGreen, const QPoint& tile,
    const QVector4D& window, const SurfacePtr& normalMap, SurfacePtr& output)
{
    NormalWSJob job = normalJob(uvSet, invertGreen, tile);
    job.uvWindow = window;
    // Declared outside the block so that the texture handle lives until the draw has sampled it;
    // the job holds only its name.
    SharedTexture texture;
    if (normalMap && normalMap->hasData()) {
        texture = uploadTexture(*normalMap);
        job.normalMapTexture = texture.name();
    }
    QOpenGLFramebufferObject framebuffer(size, bakeFramebufferFormat());
    job.draw(scene, framebuffer);
    output = newMap(size);
    readFramebufferTurned(framebuffer, *output);
    return true;
}

bool renderLowPolyNormalsTiled(const Scene& scene, AbstractBakingContext& context, const QSize& size, int uvSet,
    bool invertGreen, const QPoint& tile, const SurfacePtr& normalMap, SurfacePtr& output)
{
    NormalWSJob job = normalJob(uvSet, invertGreen, tile);
    // Allocated before drawing, because the tiles are views onto this map and write straight into
    // it.
    output = newMap(size);
    const QOpenGLFramebufferObjectFormat format = bakeFramebufferFormat();
    if (normalMap && normalMap->hasData()) {
        TiledImagePtr normalTiles, outputTiles;
        if (makeMatchingTilings(kTileSize, 0, normalMap, output, normalTiles, outputTiles))
            job.drawTilesWithNormalMap(scene, format, context, *normalTiles, *outputTiles);
    } else {
        TiledImage outputTiles(output, QSize(kTileSize, kTileSize), QSize(0, 0));
        job.drawTiles(scene, format, context, outputTiles);
    }
    // The tiles are drawn with v up, so the whole map is turned once at the end. This also happens
    // after a cancel, when the map may be only partly drawn; the return value tells the caller.
    output->flipVertically();
    return !context.isCanceled();
}

void renderNormalsTiledWithInput(const Scene& scene, const QOpenGLFramebufferObjectFormat& format,
    AbstractBakingContext& context, bool invertGreen, int uvSet, int tileSize, const SurfacePtr& normalMap, int tileU,
    int tileV, SurfacePtr& output)
{
    if (!normalMap || !normalMap->hasData())
        return;
    // An existing output keeps its own size, which may differ from the normal map's; an empty one
    // takes the normal map's width and height.
    if (!output || !output->hasData()) {
        Image::SurfaceDescriptor descriptor = normalMap->descriptor();
        descriptor.format = Image::RGBA32F;
        descriptor.pitch = 0;
        output = newMap(QSize(descriptor.width, descriptor.height));
    }
    TiledImagePtr normalTiles, outputTiles;
    // Equal sizes can share one tiling. Otherwise each image gets its own tile size, so that both
    // are cut into corresponding tiles.
    if (normalMap->size() == output->size()) {
        if (!makeMatchingTilings(tileSize, 0, normalMap, output, normalTiles, outputTiles))
            return;
    } else {
        // The one-texel margin is requested only when either image is larger than a tile. It goes
        // to the normal map's tiles; the output tiles have none.
        const int margin = exceedsTile(normalMap, tileSize) || exceedsTile(output, tileSize) ? 1 : 0;
        QSize normalTile, outputTile, normalMargin, outputMargin;
        if (!matchTileSizes(tileSize, margin, normalMap->size(), output->size(), &normalTile, &outputTile,
                &normalMargin, &outputMargin))
            return;
        normalTiles = TiledImagePtr::create(normalMap, normalTile, normalMargin);
        outputTiles = TiledImagePtr::create(output, outputTile, QSize(0, 0));
    }
    NormalWSJob job = normalJob(uvSet, invertGreen, QPoint(tileU, tileV));
    job.drawTilesWithNormalMap(scene, format, context, *normalTiles, *outputTiles);
}

// The skew map must be present, as it is dereferenced without a test. Both normal maps are drawn
// from the meshes alone, with no tangent-space map applied.
bool renderSkewBlendedNormals(const Scene& hardScene, const Scene& smoothScene, AbstractBakingContext& context,
    const QSize& size, int uvSet, bool invertGreen, bool swap, const QPoint& tile, const QVector4D& window,
    const SurfacePtr& skewMap, SurfacePtr& output)
{
    SurfacePtr hard, smooth;
    renderLowPolyNormals(hardScene, size, uvSet, invertGreen, tile, window, {}, hard);
    renderLowPolyNormals(smoothScene, size, uvSet, invertGreen, tile, window, {}, smooth);
    // Tested before any GL object of the blend exists, so this return has nothing to release.
    if (context.isCanceled())
        return false;
    // Exchanges the two pointers, not the pixels; the samplers below then receive the maps in the
    // opposite roles.
    if (swap)
        std::swap(hard, smooth);
    const GLuint program = createProgram(fullViewportVertexSource(), fragmentPrologue() + skewBody);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glUseProgram(program);
    QOpenGLFramebufferObject framebuffer(size, bakeFramebufferFormat());
    framebuffer.bind();
    const SharedTexture first = uploadTexture(*smooth);
    const SharedTexture second = uploadTexture(*hard);
    const SharedTexture skew = uploadTexture(*skewMap);
    bindSampler(program, 0, first.name(), "normal1_tex", GL_LINEAR);
    bindSampler(program, 1, second.name(), "normal2_tex", GL_LINEAR);
    bindSampler(program, 2, skew.name(), "skew_tex", GL_LINEAR);
    glUniform2f(glGetUniformLocation(program, "uv_size"), 1.0f, 1.0f);
    glViewport(0, 0, size.width(), size.height());
    drawFullScreenTriangle(program);
    output = newMap(size);
    // Read back while the framebuffer still exists and before its binding is released.
    readFramebufferTurned(framebuffer, *output);
    framebuffer.release();
    glUseProgram(0);
    releaseProgram(program);
    // Counts down so that texture unit 0 is the active one afterwards, as GL code that never
    // selects a unit expects.
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    return !context.isCanceled();
}

void renderLowPolyPositionsTiled(const Scene& scene, AbstractBakingContext& context, const QSize& size, int uvSet,
    const QPoint& tile, SurfacePtr& output)
{
    output = newMap(size);
    TiledImage outputTiles(output, QSize(kTileSize, kTileSize), QSize(0, 0));
    PositionMapJob job = positionJob(uvSet, 2, tile, QVector4D(0, 0, 1, 1));
    job.drawTiles(scene, bakeFramebufferFormat(), context, outputTiles);
}

// The caller allocates the output, and its size decides the size of the drawing; without data
// nothing is drawn.
void renderLowPolyPositions(
    const Scene& scene, int uvSet, const QPoint& tile, const QVector4D& window, SurfacePtr& output)
{
    if (!output || !output->hasData())
        return;
    // Done before the draw, so this flip does not turn the new picture over.
    if (output->pitch() < 0)
        output->flipVertically();
    PositionMapJob job = positionJob(uvSet, 2, tile, window);
    job.drawMap(scene, bakeFramebufferFormat(), *output);
}

void renderPositionOffsets(const Scene& scene, int uvSet, const QPoint& tile, const QVector4D& window,
    const SurfacePtr& reference, SurfacePtr& output)
{
    // The sizes must match because the loop below reads both maps at the same row and column.
    if (!output || !output->hasData() || !reference || reference->size() != output->size())
        return;
    if (output->pitch() < 0)
        output->flipVertically();
    PositionMapJob job = positionJob(uvSet, 1, tile, window);
    job.drawMap(scene, bakeFramebufferFormat(), *output);
    // Equal positions give 0.5, and a difference of 0.2 gives 0.6. Differences from -1 to 1 fill 0
    // to 1; larger ones go outside that range, as nothing is clamped. Alpha keeps what the draw
    // wrote. Both maps are read as four floats per texel.
    for (int y = 0; y < output->height(); ++y) {
        float* out = reinterpret_cast<float*>(output->row(y));
        const float* ref = reinterpret_cast<const float*>(reference->row(y));
        for (int x = 0; x < output->width(); ++x)
            for (int c = 0; c < 3; ++c)
                out[4 * x + c] = 0.5f * (out[4 * x + c] - ref[4 * x + c] + 1.0f);
    }
}

void convertToTangentSpace(const Scene& scene, AbstractBakingContext& context, int uvSet, bool invertGreen,
    bool perFragmentBinormal, unsigned int dilationWidth, bool applyDiffusion, const QPoint& tile, SurfacePtr& image)
{
    if (!image || !image->hasData())
        return;
    // A separate map, because the source tiles are still being read while the result is written.
    SurfacePtr output = newMap(image->size());
    TiledImagePtr imageTiles, outputTiles;
    if (!makeMatchingTilings(kTileSize, 0, image, output, imageTiles, outputTiles))
        return;
    WorldDirectionJob job;
    job.constantDirection = false;
    job.invertGreen = invertGreen;
    job.perFragmentBitangent = perFragmentBinormal;
    job.uvSet = uvSet;
    job.meshFilter = 2;
    job.udimColumn = tile.x();
    job.udimRow = tile.y();
    // The job keeps plain pointers to the scene and both tilings, so these must outlive the tile
    // rendering below.
    job.scene = &scene;
    job.outputTiles = outputTiles.get();
    job.inputTiles = imageTiles.get();
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    // The program includes the context's bitangent code, so the result follows the tangent basis
    // that the context supplies. Its uniforms are set before the tiles are rendered.
    job.program = WorldDirectionJob::buildProgram(context.bitangentShaderCode());
    job.setUniforms(job.program);
    renderTilesWithInput(bakeFramebufferFormat(), context, job, false, false);
    glUseProgram(0);
    releaseProgram(job.program);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    // From here the caller's pointer refers to the converted map, so the padding works on the
    // result and not on the world-space source.
    image = output;
    MapPadding padding;
    padding.pad(image, kTileSize, int(dilationWidth), applyDiffusion, bakeFramebufferFormat());
    image->flipVertically();
}

// With min = -2 and max = 6, the plain form has scale 1/8 and offset 0.25, so -2 becomes 0 and 6
// becomes 1. The centred form has scale 1/12 and offset 0.5, so -2 becomes about 0.33, 0 becomes
// 0.5 and 6 becomes 1.
void normalizeRange(const QSize& size, float min, float max, bool centered, Surfaces::Surface& image)
{
    float scale = 0.0f, offset = 0.0f;
    if (centered) {
        const float magnitude = std::max(std::fabs(max), std::fabs(min));
        // Written as a negated comparison so that a NaN magnitude also returns here, as zero does.
        if (!(magnitude > 0.0f))
            return;
        scale = 0.5f / magnitude;
        offset = 0.5f;
    } else {
        if (!(max - min != 0.0f))
            return;
        scale = 1.0f / (max - min);
        offset = -min / (max - min);
    }
    // Limited to the smaller of the requested and actual size, so a larger request cannot run past
    // the image. Each texel is one float.
    const int width = std::min(size.width(), image.width());
    const int height = std::min(size.height(), image.height());
    for (int y = 0; y < height; ++y) {
        float* row = reinterpret_cast<float*>(image.row(y));
        for (int x = 0; x < width; ++x)
            row[x] = scale * row[x] + offset;
    }
}

} // namespace Qvx::Baking
