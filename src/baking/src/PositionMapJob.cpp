/*
 * Draws a scene unwrapped into its UV layout, with the normalised world position as the colour of
 * each fragment. Both drawTiles and drawMap first make a PositionSetup, which binds a vertex
 * array, makes the program current and sets the uniforms that hold for the whole drawing. They
 * then call drawTile, which sets the window uniform and sends a PositionMapDrawVisitor through the
 * scene. The job's uvWindow is shared state: drawTiles overwrites it for each tile, while drawMap
 * uses it as it stands.
 */
#include "baking/src/PositionMapJob.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BBoxVisitor.h"
#include "baking/src/BakeShaders.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/PositionMapDrawVisitor.h"
#include "baking/src/Scene.h"
#include "baking/src/TileLoop.h"
#include "oglutils/src/OglInclude.h"

#include <QCoreApplication>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <algorithm>

namespace Qvx::Baking {

namespace {

// An extent of 4 gives 0.25; zero or a negative extent gives 0, which avoids a division by zero.
float reciprocalOrZero(float extent)
{
    return extent > 0.f ? 1.f / extent : 0.f;
}

} // namespace

// Gathers the box with a BBoxVisitor, then derives a scale and an offset per axis. The shader
// subtracts the offset before it multiplies, so the offset is in world units.
PositionMapJob::Normalization PositionMapJob::computeNormalization(
    const Scene& scene, int uvSet, int normalizationType, int normalizationScale)
{
    BBoxVisitor box(normalizationScale == 1 ? 1 : 2, uvSet);
    scene.accept(box);
    const std::array<float, 3>& min = box.min();
    const std::array<float, 3>& max = box.max();
    // No vertex at all: nothing to normalise against.
    const bool empty = min[0] > max[0];
    // An empty box is recognised by its minimum lying above its maximum. Its limits are then no
    // real positions, so extent and origin become 0; types 0 and 1 turn that into the coefficient
    // 0.
    std::array<float, 3> extent {};
    for (int axis = 0; axis < 3; ++axis)
        extent[axis] = empty ? 0.f : max[axis] - min[axis];
    const std::array<float, 3> origin = empty ? std::array<float, 3> { 0.f, 0.f, 0.f } : min;

    // This start value also stands for a type other than 0, 1 and 2: positions keep their scale
    // and are measured from the box minimum.
    Normalization result { { 1.f, 1.f, 1.f }, origin };
    if (normalizationType == 0) {
        for (int axis = 0; axis < 3; ++axis)
            result.coefficient[axis] = reciprocalOrZero(extent[axis]);
    } else if (normalizationType == 1) {
        const float side = std::max({ extent[0], extent[1], extent[2] });
        // One coefficient for all axes keeps the proportions. Extents 4, 2 and 1 give side 4; with
        // a y minimum of 0 the y offset is 0 + (2 - 4) / 2 = -1, so y from 0 to 2 maps to 0.25 to
        // 0.75, centred in the cube.
        for (int axis = 0; axis < 3; ++axis) {
            result.coefficient[axis] = reciprocalOrZero(side);
            result.offset[axis] = origin[axis] + (extent[axis] - side) / 2.f;
        }
    } else if (normalizationType == 2) {
        // With the coefficient still 1, this passes world positions through unchanged.
        result.offset = { 0.f, 0.f, 0.f };
    }
    return result;
}

} // namespace Qvx::Baking

namespace Qvx::Baking {

namespace {

// The UV takes the place of the vertex position on screen, while the world position travels along
// as an interpolated output. The two layout locations must agree with the slots the visitor
// enables.
const char* const positionVertexBody = "#ifdef QVX_SL_330\n"
                                       "layout(location = 0) QVX_IN(vec3, in_position)\n"
                                       "layout(location = 5) QVX_IN(vec2, in_uv)\n"
                                       "#else\n"
                                       "QVX_IN(vec3, in_position)\n"
                                       "QVX_IN(vec2, in_uv)\n"
                                       "#endif\n"
                                       "uniform vec4 uvWindow;\n"
                                       "uniform mat4 model;\n"
                                       "QVX_OUT(vec3, position)\n"
                                       "void main()\n"
                                       "{\n"
                                       "    gl_Position = vec4(in_uv * uvWindow.zw - uvWindow.xy, 0.0, 1.0);\n"
                                       "    position = (model * vec4(in_position, 1.0)).xyz;\n"
                                       "}\n";

// Nothing here clamps the result, so raw positions (type 2) can leave 0..1. A channel other than 0
// and 1 selects z. Alpha is 1 on each drawn fragment, against 0 in the cleared background.
const char* const positionFragmentBody = "QVX_IN(vec3, position)\n"
                                         "uniform int channel;\n"
                                         "uniform bool monochrome;\n"
                                         "uniform vec3 normalization_coeff;\n"
                                         "uniform vec3 normalization_offset;\n"
                                         "void main()\n"
                                         "{\n"
                                         "    vec3 res = (position - normalization_offset) * normalization_coeff;\n"
                                         "    if (monochrome)\n"
                                         "        res = channel == 0 ? res.xxx : (channel == 1 ? res.yyy : res.zzz);\n"
                                         "    QVX_FRAGCOLOR = vec4(res, 1.0);\n"
                                         "}\n";

// The program current with the job's normalisation, and a vertex array bound, for one drawing.
struct PositionSetup
{
    GLuint program = 0;
    GLuint vertexArray = 0;
    PositionSetup(const PositionMapJob& job, const Scene& scene)
    {
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        program = PositionMapJob::buildProgram();
        // glUniform calls act on the current program, so this must come before the uniforms below.
        glUseProgram(program);
        // Computed once per drawing, from the scene and not from a tile, so neighbouring tiles
        // share one scale and meet without a step.
        const PositionMapJob::Normalization n
            = PositionMapJob::computeNormalization(scene, job.uvSet, job.normalizationType, job.normalizationScale);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glUniform1i(glGetUniformLocation(program, "channel"), job.channel);
        glUniform1i(glGetUniformLocation(program, "monochrome"), job.monochrome ? 1 : 0);
        glUniform3fv(glGetUniformLocation(program, "normalization_coeff"), 1, n.coefficient.data());
        glUniform3fv(glGetUniformLocation(program, "normalization_offset"), 1, n.offset.data());
    }
    ~PositionSetup()
    {
        // The program is taken out of use before its release, and the vertex array is unbound
        // before it is deleted.
        glUseProgram(0);
        releaseProgram(program);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
    }
};

} // namespace

unsigned int PositionMapJob::buildProgram()
{
    return createProgram(vertexPrologue() + positionVertexBody, fragmentPrologue() + positionFragmentBody);
}

// Needs the program current and the clear colour set, both of which PositionSetup does.
void PositionMapJob::drawTile(const Scene& scene, unsigned int program, QOpenGLFramebufferObject& framebuffer)
{
    framebuffer.bind();
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, framebuffer.width(), framebuffer.height());
    const float u = float(udimColumn);
    const float v = float(udimRow);
    // With the shader this gives x = 2 * w * (uv - u - x0) - 1, where w is the window's third
    // entry. For the default window and UDIM column 1 the uniform holds the offset 3 and the
    // factor 2, so a UV of 1 lands on 2 - 3 = -1 and a UV of 2 on 4 - 3 = 1, the two edges of the
    // viewport.
    glUniform4f(glGetUniformLocation(program, "uvWindow"), (u + uvWindow[0]) * 2.0f * uvWindow[2] + 1.0f,
        (v + uvWindow[1]) * 2.0f * uvWindow[3] + 1.0f, 2.0f * uvWindow[2], 2.0f * uvWindow[3]);
    PositionMapDrawVisitor visitor(meshFilter, uvSet, program);
    scene.accept(visitor);
    framebuffer.release();
}

void PositionMapJob::drawTiles(const Scene& scene, const QOpenGLFramebufferObjectFormat& format,
    AbstractBakingContext& context, TiledImage& outputTiles)
{
    // Lives until the tile loop has ended, so the program is built once for all tiles.
    const PositionSetup setup(*this, scene);
    forEachTile(context, QCoreApplication::translate("Qvx::Baking::PositionMapBaker", "Position map computation"),
        outputTiles, [&](int i, int j) {
            const SurfacePtr tile = outputTiles.tile(i, j);
            QOpenGLFramebufferObject framebuffer(tile->width(), tile->height(), format);
            // The window takes the two indices in the opposite order to tile().
            const QVector4D window = outputTiles.tileWindow(j, i);
            uvWindow = { window.x(), window.y(), window.z(), window.w() };
            drawTile(scene, setup.program, framebuffer);
            // The pixels are read into a surface of their own, which is copied into the output's
            // tile and also serves as the tile reported to the context.
            auto read = SurfacePtr::create(
                Surfaces::Surface::allocate(Image::SurfaceDescriptor(tile->size(), tile->format()), 64));
            readFramebuffer(framebuffer, *read);
            read->copyTo(*tile);
            if (reportTiles)
                context.tileBaked(*read, j, i, false);
        });
}

// Draws without a tile loop, progress or cancelling. Unlike drawTiles it reads back through
// readFramebufferTurned, so the caller has no rows to flip.
void PositionMapJob::drawMap(
    const Scene& scene, const QOpenGLFramebufferObjectFormat& format, Surfaces::Surface& target)
{
    const PositionSetup setup(*this, scene);
    QOpenGLFramebufferObject framebuffer(target.width(), target.height(), format);
    drawTile(scene, setup.program, framebuffer);
    readFramebufferTurned(framebuffer, target);
}

} // namespace Qvx::Baking
