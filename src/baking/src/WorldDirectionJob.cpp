/*
 * Draws the mesh flattened into its UV layout, so that each fragment is a texel of the output
 * tile, and converts a world-space direction into that texel's tangent space. buildProgram has to
 * come first because it makes the program current, then setUniforms fills in what stays the same
 * for all tiles. The tile loop updates the windows in the job, has drawTile render into a
 * framebuffer, and copies the pixels back into the output tile.
 */
#include "baking/src/WorldDirectionJob.h"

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

// in_position.xy serves as the UV coordinate here. uvWindow, as prepared by drawTile, maps the
// tile to clip space from -1 to 1, while directionWindow maps the same point to texture
// coordinates, which need no centring.
const char* const vertexBody = "uniform mat3 normalMatrix;\n"
                               "uniform vec4 uvWindow;\n"
                               "uniform vec4 directionWindow;\n"
                               "QVX_OUT(vec2, uv0)\n"
                               "QVX_OUT(vec3, normal)\n"
                               "QVX_OUT(vec3, bitangent)\n"
                               "QVX_OUT(vec3, tangent)\n"
                               "void main()\n"
                               "{\n"
                               "    vec2 pos2d = (in_position.xy - uvWindow.xy) * uvWindow.zw;\n"
                               "    gl_Position = vec4(pos2d, 0.0, 1.0);\n"
                               "    uv0 = (in_position.xy - directionWindow.xy) * directionWindow.zw;\n"
                               "    normal = normalize(normalMatrix * in_normal);\n"
                               "    bitangent = normalize(normalMatrix * in_bitangent);\n"
                               "    tangent = normalize(normalMatrix * in_tangent);\n"
                               "}\n";

// worldToTangent is the inverse of the matrix with columns T, B and N, built from cross products
// so that it also holds when the three are not perpendicular. T, for example, maps to (1, 0, 0). A
// determinant within 1e-5 of zero gets a fixed factor instead of a division. A map texel of (0.5,
// 0.5, 1) decodes to the direction (0, 0, 1), and one with alpha 0 leaves the output empty.
// Inverting green turns a y of 0.6 from a stored 0.8 into 0.2.
const char* const fragmentMain
    = "QVX_IN(vec2, uv0)\n"
      "QVX_IN(vec3, normal)\n"
      "QVX_IN(vec3, bitangent)\n"
      "QVX_IN(vec3, tangent)\n"
      "uniform sampler2D directionmap_tex;\n"
      "uniform int const_direction;\n"
      "uniform int invert_green;\n"
      "uniform int per_frag_binormal;\n"
      "uniform vec3 world_direction;\n"
      "void main()\n"
      "{\n"
      "    vec3 N = normal;\n"
      "    vec3 T = tangent;\n"
      "    vec3 B = bitangent;\n"
      "    if (per_frag_binormal != 0)\n"
      "        interpolateTangent(N, T, B);\n"
      "    vec3 NT = cross(N, T);\n"
      "    vec3 BN = cross(B, N);\n"
      "    vec3 TB = cross(T, B);\n"
      "    float det = dot(T, BN);\n"
      "    float invd = abs(det) > 1e-5 ? 1.0 / det : 100000.0;\n"
      "    mat3 worldToTangent = invd * transpose(mat3(BN, NT, TB));\n"
      "    vec4 result;\n"
      "    if (const_direction == 0) {\n"
      "        vec4 texel = QVX_SAMPLE(directionmap_tex, uv0);\n"
      "        result = texel.a > 0.0 ? vec4(safe_normalize(worldToTangent * (texel.rgb * 2.0 - 1.0)), 1.0)\n"
      "                               : vec4(0.0);\n"
      "    } else {\n"
      "        result = vec4(safe_normalize(worldToTangent * world_direction), 1.0);\n"
      "    }\n"
      "    if (invert_green != 0)\n"
      "        result.y = -result.y;\n"
      "    QVX_FRAGCOLOR = result.a > 0.0 ? vec4(0.5 * result.xyz + 0.5, 1.0) : vec4(0.0);\n"
      "}\n";

void renderTileLoop(const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context,
    WorldDirectionJob& job, bool notify, bool flipRows, bool withInput)
{
    if (!job.outputTiles || !job.scene)
        return;
    int columns = 0, rows = 0;
    job.outputTiles->gridSize(&columns, &rows);
    ProgressStep step(context, QCoreApplication::translate("Qvx::Baking::TiledImage", "Map computation"));
    int inputRows = 0;
    if (withInput && job.inputTiles)
        job.inputTiles->gridSize(nullptr, &inputRows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Counts the tiles finished before this one: a 2 by 2 grid reports 0, 0.25, 0.5 and
            // 0.75.
            step.setProgress(float(c + columns * r) / float(columns * rows));
            // Tiles already copied to the output stay there after a cancellation.
            if (context.isCanceled())
                return;
            const SurfacePtr tile = job.outputTiles->tile(r, c);
            QOpenGLFramebufferObject framebuffer(tile->width(), tile->height(), format);
            // Declared outside the block so that it lives through drawTile, which knows the
            // texture only by the name stored in the job.
            SharedTexture texture;
            if (withInput && job.inputTiles && !job.constantDirection) {
                // The input rows are numbered from the opposite end: with four rows, output row 0
                // reads input row 3. The input grid therefore needs a tile for every output row
                // and column. The window on the next lines still takes the unflipped row.
                texture = uploadTexture(*job.inputTiles->tile(inputRows - 1 - r, c));
                job.directionTexture = texture.name();
                job.directionWindow = job.inputTiles->tileWindow(c, r);
            }
            job.uvWindow = job.outputTiles->tileWindow(c, r);
            job.drawTile(*job.scene, job.program, framebuffer);
            auto read = SurfacePtr::create(
                Surfaces::Surface::allocate(Image::SurfaceDescriptor(tile->size(), tile->format()), 64));
            // The pixels go into a separate surface that serves twice, as the source of the output
            // tile and as the image handed to tileBaked.
            readFramebuffer(framebuffer, *read);
            read->copyTo(*tile);
            if (notify)
                context.tileBaked(*read, c, flipRows ? rows - 1 - r : r, flipRows);
        }
    }
}

} // namespace

unsigned int WorldDirectionJob::buildProgram(const std::string& bitangentCode)
{
    // GLSL needs functions declared before use, so both helpers precede the main body. The
    // bitangent statements become the body of interpolateTangent and work on its inout parameters
    // normal, tangent and bitangent.
    const QByteArray fragment = fragmentPrologue()
        + "void interpolateTangent(inout vec3 normal, inout vec3 tangent, inout vec3 bitangent)\n{\n"
        + QByteArray::fromStdString(bitangentCode) + "\n}\n" + safeNormalizeFunction() + fragmentMain;
    const unsigned int program = createProgram(vertexPrologue() + meshVertexInputs() + vertexBody, fragment);
    glUseProgram(program);
    return program;
}

// The program must be current, since glUniform calls write to the current program and not to the
// one passed in.
void WorldDirectionJob::setUniforms(unsigned int program) const
{
    // All vertices have depth 0, and UV islands may be mirrored, which reverses their winding;
    // culling could drop those triangles. Without blending, a later triangle simply replaces an
    // earlier one where they overlap.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUniform3f(
        glGetUniformLocation(program, "world_direction"), worldDirection.x(), worldDirection.y(), worldDirection.z());
    glUniform1i(glGetUniformLocation(program, "invert_green"), invertGreen ? 1 : 0);
    glUniform1i(glGetUniformLocation(program, "per_frag_binormal"), perFragmentBitangent ? 1 : 0);
    // Texture unit 0 has to match the unit that drawTile selects and binds.
    glUniform1i(glGetUniformLocation(program, "directionmap_tex"), 0);
    if (constantDirection)
        glBindTexture(GL_TEXTURE_2D, 0);
    glUniform1i(glGetUniformLocation(program, "const_direction"), constantDirection ? 1 : 0);
}

void WorldDirectionJob::drawTile(const Scene& drawn, unsigned int drawProgram, QOpenGLFramebufferObject& framebuffer)
{
    framebuffer.bind();
    glViewport(0, 0, framebuffer.width(), framebuffer.height());
    // Alpha 0 marks the texels that no triangle covers.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const float u = float(udimColumn);
    const float v = float(udimRow);
    // Moves the origin to the tile's centre and doubles the scale. For the window (0, 0, 1, 1) in
    // UDIM column 0 the origin is 0.5 and the scale 2, so u = 0 lands on -1 and u = 1 on 1; column
    // 1 shifts the range to u from 1 to 2.
    glUniform4f(glGetUniformLocation(drawProgram, "uvWindow"), uvWindow.x() + u + 1.0f / (2.0f * uvWindow.z()),
        uvWindow.y() + v + 1.0f / (2.0f * uvWindow.w()), 2.0f * uvWindow.z(), 2.0f * uvWindow.w());
    glUniform4f(glGetUniformLocation(drawProgram, "directionWindow"), directionWindow.x() + u, directionWindow.y() + v,
        directionWindow.z(), directionWindow.w());
    GLFilteredDrawVisitor visitor(meshFilter, uvSet, drawProgram);
    glActiveTexture(GL_TEXTURE0);
    if (!constantDirection)
        bindSampler(drawProgram, 0, directionTexture, "directionmap_tex", GL_LINEAR);
    drawn.accept(visitor);
    framebuffer.release();
}

void renderTilesWithInput(const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context,
    WorldDirectionJob& job, bool notify, bool flipRows)
{
    renderTileLoop(format, context, job, notify, flipRows, true);
}

void renderTiles(const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context, WorldDirectionJob& job,
    bool notify, bool flipRows)
{
    // Without the upload, directionTexture and directionWindow stay as the caller set them for
    // every tile.
    renderTileLoop(format, context, job, notify, flipRows, false);
}

} // namespace Qvx::Baking
