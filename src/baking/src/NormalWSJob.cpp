/*
 * Draws the low-poly meshes flattened into their UV layout and writes a direction per texel,
 * encoded into 0..1. A guard object makes the program current and sets the uniforms that stay
 * constant; the tile loops then set the windows, draw into a framebuffer, read it back and copy
 * the rows into the output tile. The windows and the texture name are fields of the job that the
 * loops overwrite for each tile, so one job serves one drawing at a time. The single draw uses
 * those fields as the caller left them.
 */
#include "baking/src/NormalWSJob.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BakeShaders.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/GLFilteredDrawVisitor.h"
#include "baking/src/ProgressStep.h"
#include "baking/src/Scene.h"
#include "oglutils/src/OglInclude.h"

#include <QCoreApplication>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>

namespace Qvx::Baking {

namespace {

// Here in_position.xy serves as the UV, so a triangle lands on the texels it covers in the layout,
// at constant depth 0. The same UV goes through a second window to address the normal map. The
// directions are left unnormalised because interpolation would change their length again; the
// fragment stage normalises.
const char* const vertexBody = "uniform vec4 uvWindow;\n"
                               "uniform vec4 normalWindow;\n"
                               "uniform mat3 normalMatrix;\n"
                               "QVX_OUT(vec2, uv0)\n"
                               "QVX_OUT(vec3, normal)\n"
                               "QVX_OUT(vec3, tangent)\n"
                               "QVX_OUT(vec3, bitangent)\n"
                               "void main()\n"
                               "{\n"
                               "    vec2 pos2d = (in_position.xy - uvWindow.xy) * uvWindow.zw;\n"
                               "    gl_Position = vec4(pos2d, 0.0, 1.0);\n"
                               "    uv0 = (in_position.xy - normalWindow.xy) * normalWindow.zw;\n"
                               "    normal = normalMatrix * in_normal;\n"
                               "    tangent = normalMatrix * in_tangent;\n"
                               "    bitangent = normalMatrix * in_bitangent;\n"
                               "}\n";

const char* const fragmentBody = "QVX_IN(vec2, uv0)\n"
                                 "QVX_IN(vec3, normal)\n"
                                 "QVX_IN(vec3, tangent)\n"
                                 "QVX_IN(vec3, bitangent)\n"
                                 "uniform sampler2D normalmap_tex;\n"
                                 "uniform int normalmap_type;\n"
                                 "uniform int invert_green;\n"
                                 "uniform bool use_normalmap;\n"
                                 "void main()\n"
                                 "{\n"
                                 "    vec3 d;\n"
                                 "    if (use_normalmap) {\n"
                                 "        vec4 texel = QVX_SAMPLE(normalmap_tex, uv0);\n"
                                 "        if (texel.a < 0.5) {\n"
                                 "            QVX_FRAGCOLOR = vec4(0.0);\n"
                                 "            return;\n"
                                 "        }\n"
                                 "        texel = texel * 2.0 - 1.0;\n"
                                 "        if (invert_green != 0)\n"
                                 "            texel.y = -texel.y;\n"
                                 "        d = texel.x * tangent + texel.y * bitangent + texel.z * normal;\n"
                                 "    } else if (normalmap_type == 1) {\n"
                                 "        d = tangent;\n"
                                 "    } else if (normalmap_type == 2) {\n"
                                 "        d = bitangent;\n"
                                 "    } else {\n"
                                 "        d = normal;\n"
                                 "    }\n"
                                 "    QVX_FRAGCOLOR = vec4(0.5 * safe_normalize(d) + 0.5, 1.0);\n"
                                 "}\n";

// The program current with the job's constant uniforms, and a vertex array bound, for one loop or draw.
struct DrawSetup
{
    GLuint program = 0;
    GLuint vertexArray = 0;
    // glUniform calls act on the current program, so glUseProgram comes first. The job's type and
    // green flag are copied here; changing them later does not affect a running loop. The clear
    // colour has alpha 0, which leaves texels that no triangle touches marked as uncovered.
    DrawSetup(const NormalWSJob& job, bool useNormalMap)
        : program(NormalWSJob::buildProgram())
    {
        glUseProgram(program);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glUniform1i(glGetUniformLocation(program, "invert_green"), job.invertGreen ? 1 : 0);
        glUniform1i(glGetUniformLocation(program, "normalmap_type"), job.bakingType);
        glUniform1i(glGetUniformLocation(program, "use_normalmap"), useNormalMap ? 1 : 0);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
    }
    ~DrawSetup()
    {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
        // The program is taken out of use before it is released, since GL puts off deleting one
        // that is still current.
        glUseProgram(0);
        releaseProgram(program);
    }
};

SurfacePtr newTileSurface(int width, int height)
{
    return SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(width, height, Image::RGBA32F), 64));
}

// Copies row by row through each surface's own row address, so the two may have different strides.
// The size and pixel format are taken from the source; the destination must have the same format
// and be at least as large.
void copyRows(const Surfaces::Surface& source, Surfaces::Surface& destination)
{
    const std::size_t bytes = std::size_t(Image::bytesPerPixel(source.format())) * std::size_t(source.width());
    for (int y = 0; y < source.height(); ++y)
        std::copy_n(source.row(y), bytes, destination.row(y));
}

} // namespace

void NormalWSJob::setBakingType(int type)
{
    // Negative values are ignored as well, so the shader gets 0, 1 or 2 from this setter.
    if (type >= 0 && type <= 2)
        bakingType = type;
}

unsigned int NormalWSJob::buildProgram()
{
    // GLSL needs a function and its macros declared before use, so the prologue and safe_normalize
    // come ahead of the body.
    return createProgram(vertexPrologue() + meshVertexInputs() + vertexBody,
        fragmentPrologue() + safeNormalizeFunction() + fragmentBody);
}

// The given program must already be current, because the uniforms below are set on it.
void NormalWSJob::drawTile(
    const Scene& scene, unsigned int program, bool normalMapBound, QOpenGLFramebufferObject& framebuffer)
{
    framebuffer.bind();
    const float u = float(udimColumn);
    const float v = float(udimRow);
    // Turns an origin and scale into a centre and doubled scale, so that the tile's UV range fills
    // clip space -1..1. For window (0, 0, 1, 1) in UDIM column 1 the centre is 1 + 0.5 = 1.5 and
    // the scale 2: u = 1 gives -1 and u = 2 gives 1.
    const QVector4D window(uvWindow.x() + u + 1.0f / (2.0f * uvWindow.z()),
        uvWindow.y() + v + 1.0f / (2.0f * uvWindow.w()), 2.0f * uvWindow.z(), 2.0f * uvWindow.w());
    // Texture coordinates run from 0 to 1, so this window needs the UDIM shift but no centring: u
    // = 1.25 in column 1 samples at 0.25.
    const QVector4D normal(normalWindow.x() + u, normalWindow.y() + v, normalWindow.z(), normalWindow.w());
    glViewport(0, 0, framebuffer.width(), framebuffer.height());
    glClear(GL_COLOR_BUFFER_BIT);
    GLFilteredDrawVisitor visitor(meshFilter, uvSet, program);
    glUniform1i(glGetUniformLocation(program, "normalmap_tex"), 0);
    glUniform4f(glGetUniformLocation(program, "uvWindow"), window.x(), window.y(), window.z(), window.w());
    glUniform4f(glGetUniformLocation(program, "normalWindow"), normal.x(), normal.y(), normal.z(), normal.w());
    glActiveTexture(GL_TEXTURE0);
    if (normalMapBound)
        bindSampler(program, 0, normalMapTexture, "normalmap_tex", GL_LINEAR);
    scene.accept(visitor);
    framebuffer.release();
}

void NormalWSJob::drawTilesWithNormalMap(const Scene& scene, const QOpenGLFramebufferObjectFormat& format,
    AbstractBakingContext& context, TiledImage& normalTiles, TiledImage& outputTiles)
{
    int columns = 0, rows = 0;
    outputTiles.gridSize(&columns, &rows);
    // The map is sampled just for type 0; tangent and binormal come from the mesh even when a map
    // is present.
    const DrawSetup setup(*this, bakingType == 0);
    ProgressStep step(
        context, QCoreApplication::translate("Qvx::Baking::NormalWSJob", "Normal world space map computation"));
    const QSize margin = outputTiles.margin();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // Reports the share of tiles already finished: in a grid of 3 columns and 2 rows, the
            // first tile of the second row gives 3 / 6 = 0.5.
            step.setProgress(float(j + columns * i) / float(columns * rows));
            if (context.isCanceled())
                return;
            const SurfacePtr tile = outputTiles.tile(i, j);
            // Margins are added on sides that have a neighbour, not at the image border. With a
            // margin of 4 and three columns of 1024, the middle one is drawn 1032 wide and the
            // outer ones 1028.
            const int left = j > 0 ? margin.width() : 0;
            const int top = i > 0 ? margin.height() : 0;
            const int width = tile->width() + left + (j < columns - 1 ? margin.width() : 0);
            const int height = tile->height() + top + (i < rows - 1 ? margin.height() : 0);
            const SurfacePtr working = newTileSurface(width, height);
            QOpenGLFramebufferObject framebuffer(width, height, format);
            // The map's tile rows are counted from the opposite end: with 3 rows, output row 0
            // uses map row 2. The grid size comes from the output alone, so both images must be
            // cut into the same number of tiles.
            const SharedTexture texture = uploadTexture(*normalTiles.tile(rows - 1 - i, j));
            normalMapTexture = texture.name();
            uvWindow = outputTiles.tileWindow(j, i);
            normalWindow = normalTiles.tileWindow(j, i);
            drawTile(scene, setup.program, true, framebuffer);
            readFramebuffer(framebuffer, *working);
            const SurfacePtr crop = cropSurface(*working, QRect(left, top, tile->width(), tile->height()));
            copyRows(*crop, *tile);
            if (reportTiles)
                context.tileBaked(*crop, j, i, false);
            // The texture holder goes out of scope here, so the job must not keep its name.
            normalMapTexture = 0;
        }
    }
}

void NormalWSJob::drawTiles(const Scene& scene, const QOpenGLFramebufferObjectFormat& format,
    AbstractBakingContext& context, TiledImage& outputTiles)
{
    int columns = 0, rows = 0;
    outputTiles.gridSize(&columns, &rows);
    const DrawSetup setup(*this, false);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Resets what an earlier drawing with a map may have left in the job.
    normalWindow = QVector4D(0, 0, 1, 1);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            if (context.isCanceled())
                return;
            const SurfacePtr tile = outputTiles.tile(i, j);
            QOpenGLFramebufferObject framebuffer(tile->width(), tile->height(), format);
            uvWindow = outputTiles.tileWindow(j, i);
            drawTile(scene, setup.program, false, framebuffer);
            const SurfacePtr read = newTileSurface(tile->width(), tile->height());
            readFramebuffer(framebuffer, *read);
            copyRows(*read, *tile);
            if (reportTiles)
                context.tileBaked(*read, j, i, false);
        }
    }
}

void NormalWSJob::draw(const Scene& scene, QOpenGLFramebufferObject& framebuffer)
{
    // A name that is 0 or no longer a texture falls back to the mesh direction instead of failing.
    const bool isTexture = normalMapTexture != 0 && glIsTexture(normalMapTexture);
    const DrawSetup setup(*this, isTexture && bakingType == 0);
    if (!isTexture)
        glBindTexture(GL_TEXTURE_2D, 0);
    drawTile(scene, setup.program, isTexture, framebuffer);
}

} // namespace Qvx::Baking
