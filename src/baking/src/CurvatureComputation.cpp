/*
 * Computes a curvature map tile by tile on the GPU, either by fitting a value per welded vertex
 * and interpolating it over the UV layout, or by estimating it per texel from a rendered position
 * map and a normal map. Both tile walks have computeCurvatureTile render into a framebuffer, then
 * read it back, copy the result into the output tile and report it to the context. Crease lines,
 * when wanted, are drawn last over either result. The per-pixel walk builds the UV edge index
 * before its first tile, because the border fill needs it. A GL context must be current
 * throughout.
 */
#include "baking/src/CurvatureComputation.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BakeShaders.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/CurvatureTables.h"
#include "baking/src/TileLoop.h"
#include "baking/src/TiledImage.h"
#include "baking/src/VertexAttributeSet.h"
#include "oglutils/src/OglBufferName.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"

#include <QCoreApplication>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Qvx::Baking {

namespace {

// The UV-space vertex stage: a UV window maps the tile (x0, y0, sx, sy) onto the viewport.
const char* const uvDrawFunctions = "uniform vec4 uvWindow;\n"
                                    "vec4 uvClip(vec2 uv)\n"
                                    "{\n"
                                    "    vec2 uv1 = (uv - uvWindow.xy) * (uvWindow.zw * 2.0);\n"
                                    "    return vec4(uv1.x - 1.0, uv1.y - 1.0, 0.5, 1.0);\n"
                                    "}\n";

// Fits the curvature of one welded vertex per texel from its one-ring: the largest normal curvature towards a
// neighbour, then the least-squares Euler fit of the others around it; the sum of the principal curvatures
// clipped to their signs. A vertex without neighbours is flat.
const char* const vertexFitBody
    = "uniform sampler2D smpposnrm;\n"
      "uniform sampler2D smpconn;\n"
      "uniform float invh0;\n"
      "uniform float invw;\n"
      "uniform float invh1;\n"
      "uniform float curvmult;\n"
      "QVX_IN(vec2, texCoord)\n"
      "vec4 samplePacked(sampler2D s, float p, float invh)\n"
      "{\n"
      "    return QVX_SAMPLELOD(s, vec2(fract(p), (floor(p) + 0.5) * invh), 0.0);\n"
      "}\n"
      "vec3 gett(vec3 p, vec3 n, vec3 q)\n"
      "{\n"
      "    return normalize((q - p) - n * dot(q - p, n));\n"
      "}\n"
      "float getk(vec3 p, vec3 n, vec3 q, vec3 m)\n"
      "{\n"
      "    return -dot(q - p, m - n) / dot(q - p, q - p);\n"
      "}\n"
      "void main()\n"
      "{\n"
      "    vec4 pos = QVX_SAMPLELOD(smpposnrm, vec2(texCoord.x - invw * 0.25, texCoord.y), 0.0);\n"
      "    vec4 nrm = QVX_SAMPLELOD(smpposnrm, vec2(texCoord.x + invw * 0.25, texCoord.y), 0.0);\n"
      "    int count = int(nrm.w + 0.25);\n"
      "    float start = pos.w;\n"
      "    float res = 0.0;\n"
      "    if (count > 0) {\n"
      "        float km = -10000.0;\n"
      "        vec3 tm = vec3(0.0);\n"
      "        for (int i = 0; i < count; ++i) {\n"
      "            float cp = samplePacked(smpconn, start + float(i) * invw, invh1).r;\n"
      "            vec3 q = samplePacked(smpposnrm, cp, invh0).xyz;\n"
      "            vec3 m = samplePacked(smpposnrm, cp + invw * 0.5, invh0).xyz;\n"
      "            float k = getk(pos.xyz, nrm.xyz, q, m);\n"
      "            if (k > km) {\n"
      "                km = k;\n"
      "                tm = gett(pos.xyz, nrm.xyz, q);\n"
      "            }\n"
      "        }\n"
      "        float a11 = 0.0, a12 = 0.0, a22 = 0.0, a13 = 0.0, a23 = 0.0;\n"
      "        for (int i = 0; i < count; ++i) {\n"
      "            float cp = samplePacked(smpconn, start + float(i) * invw, invh1).r;\n"
      "            vec3 q = samplePacked(smpposnrm, cp, invh0).xyz;\n"
      "            vec3 m = samplePacked(smpposnrm, cp + invw * 0.5, invh0).xyz;\n"
      "            float k = getk(pos.xyz, nrm.xyz, q, m);\n"
      "            vec3 t = gett(pos.xyz, nrm.xyz, q);\n"
      "            float c = dot(tm, t);\n"
      "            float s = length(cross(t, tm));\n"
      "            float t0 = k - km * c * c;\n"
      "            a11 += c * c * s * s;\n"
      "            a12 += c * s * s * s;\n"
      "            a22 += s * s * s * s;\n"
      "            a13 += t0 * c * s;\n"
      "            a23 += t0 * s * s;\n"
      "        }\n"
      "        float det = a11 * a22 - a12 * a12;\n"
      "        if (det < 1e-4) {\n"
      "            res = km;\n"
      "        } else {\n"
      "            float b = (a13 * a22 - a23 * a12) / det;\n"
      "            float c = (a11 * a23 - a12 * a13) / det;\n"
      "            float kg = km * c - b * b / 4.0;\n"
      "            float h = (km + c) / 2.0;\n"
      "            float d = sqrt(max(h * h - kg, 0.0));\n"
      "            res = min(0.0, h - d) + max(0.0, h + d);\n"
      "        }\n"
      "    }\n"
      "    QVX_FRAGCOLOR = vec4(-res * curvmult + 0.5);\n"
      "}\n";

// Draws the fitted values over the UV layout: each vertex reads its welded vertex's value.
const char* const vertexDrawBody
    = "#ifdef QVX_SL_330\n"
      "layout(location = 0) QVX_IN(float, in_position)\n"
      "layout(location = 5) QVX_IN(vec2, in_uv)\n"
      "#else\n"
      "QVX_IN(float, in_position)\n"
      "QVX_IN(vec2, in_uv)\n"
      "#endif\n"
      "uniform sampler2D smpcurv;\n"
      "uniform float invh0;\n"
      "QVX_OUT(vec3, position)\n"
      "void main()\n"
      "{\n"
      "    float p = in_position;\n"
      "    float value\n"
      "        = QVX_SAMPLELOD(smpcurv, vec2(fract(p), (floor(p) + 0.5) * invh0), 0.0).r;\n"
      "    position = vec3(value);\n"
      "    gl_Position = uvClip(in_uv);\n"
      "}\n";

// Shared by the position pass and the draw of fitted values, which sends its value through the
// same `position` output. The alpha of 1 marks a texel as covered: targets are cleared to alpha 0,
// and the per-pixel estimate takes a neighbour whose w is 0 as empty.
const char* const positionFragmentBody = "QVX_IN(vec3, position)\n"
                                         "void main() { QVX_FRAGCOLOR = vec4(position, 1.0); }\n";

// A crease line end (u, v, signed measure): the angle between the normals over 2 pi, raised to 1 / intensity,
// above 0.5 on one side of the crease and below on the other.
const char* const seamVertexBody = "#ifdef QVX_SL_330\n"
                                   "layout(location = 0) QVX_IN(vec3, in_position)\n"
                                   "#else\n"
                                   "QVX_IN(vec3, in_position)\n"
                                   "#endif\n"
                                   "uniform float seamspow;\n"
                                   "QVX_OUT(float, transformedZPosition)\n"
                                   "void main()\n"
                                   "{\n"
                                   "    float v = in_position.z;\n"
                                   "    float l1 = (0.5 / 3.14159265) * acos(clamp(1.0 - abs(v), -1.0, 1.0));\n"
                                   "    transformedZPosition = 0.5 + sign(v) * pow(l1, seamspow);\n"
                                   "    gl_Position = uvClip(in_position.xy);\n"
                                   "}\n";

const char* const seamFragmentBody = "QVX_IN(float, transformedZPosition)\n"
                                     "void main() { QVX_FRAGCOLOR = vec4(vec3(transformedZPosition), 1.0); }\n";

// Writes positions in mesh units. The estimate multiplies them by `posmult` after sampling, so the
// map that is read back for the border fill is still unscaled.
const char* const positionVertexBody = "#ifdef QVX_SL_330\n"
                                       "layout(location = 0) QVX_IN(vec3, in_position)\n"
                                       "layout(location = 5) QVX_IN(vec2, in_uv)\n"
                                       "#else\n"
                                       "QVX_IN(vec3, in_position)\n"
                                       "QVX_IN(vec2, in_uv)\n"
                                       "#endif\n"
                                       "QVX_OUT(vec3, position)\n"
                                       "void main()\n"
                                       "{\n"
                                       "    position = in_position;\n"
                                       "    gl_Position = uvClip(in_uv);\n"
                                       "}\n";

// Hands on the mesh UV unmapped, UDIM offset included, because the fragment stage maps it twice:
// through uvWindow into the position map and through normalWindow into the normal map, which may
// cover a different area.
const char* const pixelVertexBody = "#ifdef QVX_SL_330\n"
                                    "layout(location = 5) QVX_IN(vec2, in_uv)\n"
                                    "#else\n"
                                    "QVX_IN(vec2, in_uv)\n"
                                    "#endif\n"
                                    "QVX_OUT(vec2, uvCoord)\n"
                                    "void main()\n"
                                    "{\n"
                                    "    uvCoord = in_uv;\n"
                                    "    gl_Position = uvClip(in_uv);\n"
                                    "}\n";

// Estimates the curvature at a texel from its eight neighbours in the position and normal maps: the normal
// curvature towards each, the largest one's direction, and an Euler fit of the four axes around it. A neighbour
// at the same place, or not covered, bends nothing.
const char* const pixelFragmentBody
    = "uniform sampler2D smppos;\n"
      "uniform sampler2D smpnrm;\n"
      "uniform vec4 uvWindow;\n"
      "uniform vec4 normalWindow;\n"
      "uniform vec2 texelUv;\n"
      "uniform float posmult;\n"
      "uniform float curvmult;\n"
      "QVX_IN(vec2, uvCoord)\n"
      "vec3 p;\n"
      "vec3 n;\n"
      "float km;\n"
      "vec4 kmsel;\n"
      "vec2 posAt(vec2 uv) { return (uv - uvWindow.xy) * uvWindow.zw; }\n"
      "vec2 nrmAt(vec2 uv) { return (uv - normalWindow.xy) * normalWindow.zw; }\n"
      "vec3 sampleNormal(vec2 uv) { return normalize(QVX_SAMPLE(smpnrm, nrmAt(uv)).xyz * 2.0 - 1.0); }\n"
      "float curv(vec4 s)\n"
      "{\n"
      "    vec2 uv = uvCoord + texelUv * vec2(s.y + s.z + s.w, s.x + s.y - s.w);\n"
      "    vec4 q = QVX_SAMPLE(smppos, posAt(uv)) * posmult;\n"
      "    vec3 m = sampleNormal(uv);\n"
      "    vec3 d = q.xyz - p;\n"
      "    float dd = dot(d, d);\n"
      "    float k = (q.w == 0.0 || dd <= 0.0) ? 0.0 : -dot(d, m - n) / dd;\n"
      "    if (k > km)\n"
      "        kmsel = s;\n"
      "    km = max(k, km);\n"
      "    return k;\n"
      "}\n"
      "void main()\n"
      "{\n"
      "    n = sampleNormal(uvCoord);\n"
      "    p = QVX_SAMPLE(smppos, posAt(uvCoord)).xyz * posmult;\n"
      "    km = -10000.0;\n"
      "    kmsel = vec4(0.0);\n"
      "    vec4 k;\n"
      "    k.x = curv(vec4(-1.0, 0.0, 0.0, 0.0)) + curv(vec4(1.0, 0.0, 0.0, 0.0));\n"
      "    k.y = curv(vec4(0.0, -1.0, 0.0, 0.0)) + curv(vec4(0.0, 1.0, 0.0, 0.0));\n"
      "    k.z = curv(vec4(0.0, 0.0, -1.0, 0.0)) + curv(vec4(0.0, 0.0, 1.0, 0.0));\n"
      "    k.w = curv(vec4(0.0, 0.0, 0.0, -1.0)) + curv(vec4(0.0, 0.0, 0.0, 1.0));\n"
      "    vec4 s = abs(kmsel);\n"
      "    float b = 0.25 * dot(k, s.wxyz - s.yzwx);\n"
      "    float c = (dot(k, s.yxyx + s.zwzw) + 2.0 * (dot(k, s.zwxy) - km)) / 6.0;\n"
      "    float kg = km * c - 0.25 * b * b;\n"
      "    float h = 0.5 * (km + c);\n"
      "    float d = sqrt(max(h * h - kg, 0.0));\n"
      "    float res = min(0.0, h - d) + max(0.0, h + d);\n"
      "    QVX_FRAGCOLOR = vec4(vec3(-res * curvmult + 0.5), 1.0);\n"
      "}\n";

// The GL objects of one tile, released on every way out.
struct TileObjects
{
    // Slot 0 is the target of the first pass and then the input of the second. Slots 1 and 2 carry
    // the vertex and connectivity tables and are filled on the per-vertex path alone.
    std::array<GLuint, 3> textures {};
    GLuint framebuffer = 0;
    GLuint vertexArray = 0;
    TileObjects()
    {
        glGenTextures(GLsizei(textures.size()), textures.data());
        glGenFramebuffers(1, &framebuffer);
        glGenVertexArrays(1, &vertexArray);
        // Attribute settings and the index buffer binding are recorded in the bound vertex array,
        // so it has to be bound before buffers are set up for drawing.
        glBindVertexArray(vertexArray);
    }
    ~TileObjects()
    {
        glUseProgram(0);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteFramebuffers(1, &framebuffer);
        // Counting down leaves unit 0 active at the end.
        for (int unit = 2; unit >= 0; --unit) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glDeleteTextures(GLsizei(textures.size()), textures.data());
    }
};

// Replaces the texture's storage and level 0; null `data` allocates it with undefined contents, as
// a render target needs. Nearest filtering keeps packed table entries from blending, and with no
// mipmaps uploaded the default minifying filter would leave the texture incomplete. Every texel is
// made of 4-byte floats, so an unpack alignment of 4 adds no row padding at any width. The call
// binds on the active unit and leaves 0 bound there.
void loadFloatTexture(GLuint texture, GLint internalFormat, GLenum format, int width, int height, const float* data)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_FLOAT, data);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The window holds an origin and a scale, not a size. With (0.5, 0, 2, 2), UV (0.75, 0.25) becomes
// (0.25 * 4 - 1, 0.25 * 4 - 1) = (0, 0), the centre of the viewport. The program must be in use,
// since glUniform writes to the current one. In the estimate program one call serves both stages,
// which declare the same uniform.
void setWindow(GLuint program, const QVector4D& window)
{
    glUniform4f(glGetUniformLocation(program, "uvWindow"), window.x(), window.y(), window.z(), window.w());
}

QString stepLabel()
{
    // Translated under the baker's class name, as this free function has no tr() of its own.
    return QCoreApplication::translate("Qvx::Baking::CurvatureMapBaker", "Curvature map computation");
}

// 200 over the largest extent of the gathered vertices: curvatures in units of that scale.
float positionScale(const CurvatureMeshData& mesh)
{
    std::array<float, 3> low { INFINITY, INFINITY, INFINITY };
    std::array<float, 3> high { -INFINITY, -INFINITY, -INFINITY };
    for (const CurvatureVertex& v : mesh.vertices) {
        const float p[3] = { v.x, v.y, v.z };
        for (int k = 0; k < 3; ++k) {
            low[std::size_t(k)] = std::min(low[std::size_t(k)], p[k]);
            high[std::size_t(k)] = std::max(high[std::size_t(k)], p[k]);
        }
    }
    // Extents of 4, 2 and 1 give 200 / 4 = 50. A sphere's extent is twice its radius, so its
    // scaled radius is 100 and its curvature has magnitude 0.01 whatever the model's size. An
    // empty mesh leaves minus infinity here and a single point leaves 0; both fall back to a scale
    // of 1.
    const float extent = std::max({ high[0] - low[0], high[1] - low[1], high[2] - low[2] });
    return extent > 0.0f ? 200.0f / extent : 1.0f;
}

} // namespace

// The order is a contract: computeCurvatureTile picks programs by index, 0 then 2 for the
// per-pixel path, 1 then 3 for the per-vertex path, and 4 for the creases. The names play no part
// in that choice, so a new entry belongs at the end.
std::vector<CurvatureProgramSources> curvatureProgramSources()
{
    const QByteArray uvVertex = vertexPrologue() + uvDrawFunctions;
    const QByteArray positionFragment = fragmentPrologue() + positionFragmentBody;
    return {
        { "position", uvVertex + positionVertexBody, positionFragment },
        { "vertexfit", fullViewportVertexSource(), fragmentPrologue() + vertexFitBody },
        { "pixelestimate", uvVertex + pixelVertexBody, fragmentPrologue() + pixelFragmentBody },
        { "vertexdraw", uvVertex + vertexDrawBody, positionFragment },
        { "seams", uvVertex + seamVertexBody, fragmentPrologue() + seamFragmentBody },
    };
}

// Renders one tile into `framebuffer`, whose size sets the viewport, and leaves it bound so that
// the caller can read it and then release it. `tileWindow` is given without the UDIM offset, which
// is added here, whereas `normalWindow` must already contain it. The per-pixel path also needs
// `computation.edges` built beforehand. Returns false when a program could not be created, before
// anything is drawn.
bool computeCurvatureTile(const CurvatureComputation& computation, QOpenGLFramebufferObject& framebuffer,
    const CurvatureMeshData& mesh, const QVector4D& tileWindow, const QVector4D& normalWindow,
    unsigned int normalTexture)
{
    const CurvatureSettings& settings = computation.settings;
    // A normal texture selects the per-pixel path even when the setting is off.
    const bool perVertex = normalTexture == 0 && !settings.perPixel;
    const bool seams = settings.seamsPower != 0.0f;
    static const std::vector<CurvatureProgramSources> sources = curvatureProgramSources();
    auto build = [](const CurvatureProgramSources& p) { return createProgram(p.vertex, p.fragment); };
    const GLuint seamProgram = build(sources[4]);
    const GLuint first = build(sources[perVertex ? 1 : 0]);
    const GLuint second = build(sources[perVertex ? 3 : 2]);
    if (first == 0 || second == 0 || seamProgram == 0)
        return false;

    // Mesh UVs keep their UDIM offset, so the window moves to them: in column 1, a tile starting
    // at 0.25 starts at UV 1.25. The scale stays as it is.
    const QVector4D window(tileWindow.x() + float(computation.udimColumn), tileWindow.y() + float(computation.udimRow),
        tileWindow.z(), tileWindow.w());
    const float posmult = positionScale(mesh);
    std::vector<float> seamList;
    CurvatureTables tables;
    // A null pointer marks a result that is not wanted. The per-pixel path without creases needs
    // neither table and skips the work altogether.
    if (perVertex || seams)
        buildCurvatureTables(mesh, seams ? &seamList : nullptr, perVertex ? &tables : nullptr, posmult);

    // UV islands may be mirrored, which reverses their winding, so culling would drop them. The
    // UV-space stages put everything at one depth, so a depth test could reject overlapping
    // triangles. Both states stay disabled on return.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Declared before the buffers so that its vertex array is bound when they are attached, and
    // destroyed after them, since locals are destroyed in reverse order.
    TileObjects objects;
    VertexAttributeSet enabled;
    OglUtils::unbindBuffer arrayUnbind { GL_ARRAY_BUFFER };
    OglUtils::unbindBuffer indexUnbind { GL_ELEMENT_ARRAY_BUFFER };
    OglUtils::ScopedBuffer records;
    OglUtils::ScopedBuffer lookup;
    OglUtils::ScopedBuffer indices;
    OglUtils::ScopedBuffer seamLines;
    const GLuint uvLocation = attributeLocation(first, UV0);
    const GLuint positionLocation = attributeLocation(first, Position);
    // A mesh without triangles or vertices still gets its target cleared, so the tile comes out
    // empty instead of holding stale contents.
    const bool drawable = !mesh.triangles.empty() && !mesh.vertices.empty();
    if (drawable) {
        glBindBuffer(GL_ARRAY_BUFFER, records.name());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(CurvatureVertex)), mesh.vertices.data(),
            GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.name());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.triangles.size() * sizeof(mesh.triangles[0])),
            mesh.triangles.data(), GL_STATIC_DRAW);
    }
    auto feedUvs = [&] {
        glBindBuffer(GL_ARRAY_BUFFER, records.name());
        enabled.enable(uvLocation);
        glVertexAttribPointer(uvLocation, 2, GL_FLOAT, GL_FALSE, sizeof(CurvatureVertex),
            reinterpret_cast<const void*>(offsetof(CurvatureVertex, u)));
    };
    // Each triangle entry holds three 32-bit indices, so 2 triangles draw 6 elements. The null
    // pointer means offset 0 in the index buffer bound above, and that binding must not change
    // before the draw.
    auto drawTriangles
        = [&] { glDrawElements(GL_TRIANGLES, GLsizei(3 * mesh.triangles.size()), GL_UNSIGNED_INT, nullptr); };
    const int viewportWidth = framebuffer.width();
    const int viewportHeight = framebuffer.height();

    if (perVertex) {
        // The fit: one texel per welded vertex in a W x F target.
        const int width = 1 << tables.widthExponent;
        // Each welded vertex takes 8 floats, two RGBA texels: position with the start of its
        // neighbour list, then normal with the neighbour count. The texture is therefore 2 * width
        // texels wide. At width 1024, 3000 vertices give 24000 / 8192 = 2, plus 1, so 3 rows. The
        // added row holds the remainder and keeps an empty table at one row. Zero padding reads as
        // a vertex with no neighbours, which comes out flat.
        const int fitRows = int(tables.vertexTable.size() / std::size_t(8 * width)) + 1;
        tables.vertexTable.resize(std::size_t(8 * width * fitRows), 0.0f);
        loadFloatTexture(objects.textures[1], GL_RGBA32F, GL_RGBA, 2 * width, fitRows, tables.vertexTable.data());
        // One float per neighbour entry: at width 1024, 5000 entries make 4 + 1 = 5 rows. The
        // shader steps through a list by adding 1 / width to a packed address whose whole part is
        // the row and whose fraction is the column, so a list running past the end of a row
        // carries on in the next.
        const int connectivityRows = int(tables.connectivity.size() / std::size_t(width)) + 1;
        tables.connectivity.resize(std::size_t(width * connectivityRows), 0.0f);
        loadFloatTexture(objects.textures[2], GL_R32F, GL_RED, width, connectivityRows, tables.connectivity.data());
        // Has the same row count as the vertex table but half its width in texels, as the fit
        // writes a single value per vertex.
        loadFloatTexture(objects.textures[0], GL_R32F, GL_RED, width, fitRows, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, objects.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, objects.textures[0], 0);
        glViewport(0, 0, width, fitRows);
        glUseProgram(first);
        glUniform2f(glGetUniformLocation(first, "uv_size"), 1.0f, 1.0f);
        glUniform1f(glGetUniformLocation(first, "invh0"), 1.0f / float(fitRows));
        // This is the step of one vertex. The vertex table has two texels per vertex, so the
        // shader's half step goes from position to normal: at width 1024, 0.5 / 1024 is exactly
        // one texel of the 2048.
        glUniform1f(glGetUniformLocation(first, "invw"), 1.0f / float(width));
        glUniform1f(glGetUniformLocation(first, "invh1"), 1.0f / float(connectivityRows));
        // The output is 0.5 minus the curvature times this factor, so flat is 0.5. On a sphere
        // with outward normals the curvature is negative: -0.01 with a factor of 10 gives 0.6, and
        // the same bend inwards gives 0.4.
        glUniform1f(glGetUniformLocation(first, "curvmult"), settings.curvatureMultiplier);
        bindSampler(first, 0, objects.textures[1], "smpposnrm", GL_NEAREST);
        bindSampler(first, 1, objects.textures[2], "smpconn", GL_NEAREST);
        drawFullScreenTriangle(first);

        // The values over the UV layout of the tile.
        framebuffer.bind();
        // The fit changed the viewport to the table's size, so it has to be set back before
        // drawing the tile.
        glViewport(0, 0, viewportWidth, viewportHeight);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        if (drawable) {
            glUseProgram(second);
            setWindow(second, window);
            glUniform1f(glGetUniformLocation(second, "invh0"), 1.0f / float(fitRows));
            bindSampler(second, 0, objects.textures[0], "smpcurv", GL_NEAREST);
            feedUvs();
            glBindBuffer(GL_ARRAY_BUFFER, lookup.name());
            // Holds one packed address per mesh vertex, parallel to the vertex records, so the
            // same indices fetch a UV and its address. With 3 rows of 1024, address 2.25 reads
            // column 256 of row 2, at v = 2.5 / 3. Corners split by a UV cut can thus share one
            // fitted value.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(tables.vertexLookup.size() * sizeof(float)),
                tables.vertexLookup.data(), GL_STATIC_DRAW);
            enabled.enable(positionLocation);
            glVertexAttribPointer(positionLocation, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
            drawTriangles();
            enabled.disableAll();
        }
    } else {
        // The tile's world positions, their empty border ring filled, as the estimate's input.
        loadFloatTexture(objects.textures[0], GL_RGBA32F, GL_RGBA, viewportWidth, viewportHeight, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, objects.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, objects.textures[0], 0);
        glViewport(0, 0, viewportWidth, viewportHeight);
        // The zero alpha is what marks uncovered texels in the position map.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        if (drawable) {
            glUseProgram(first);
            setWindow(first, window);
            feedUvs();
            enabled.enable(positionLocation);
            // The null offset relies on x, y and z being the first three floats of
            // CurvatureVertex.
            glVertexAttribPointer(positionLocation, 3, GL_FLOAT, GL_FALSE, sizeof(CurvatureVertex), nullptr);
            drawTriangles();
            enabled.disableAll();
        }
        std::vector<float> positions(std::size_t(viewportWidth) * std::size_t(viewportHeight) * 4);
        // Four floats per texel make rows of width * 16 bytes, the pitch given below, with no
        // padding at this alignment.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, viewportWidth, viewportHeight, GL_RGBA, GL_FLOAT, positions.data());
        Image::SurfaceDescriptor descriptor(viewportWidth, viewportHeight, Image::RGBA32F);
        descriptor.pitch = std::int64_t(viewportWidth) * 16;
        Surfaces::Surface positionMap = Surfaces::Surface::wrap(positions.data(), descriptor);
        // Uncovered neighbours count as zero curvature, which would pull texels at the edge of a
        // UV island towards flat. The fill works on the read-back positions through the wrapped
        // surface, and they are uploaded again afterwards.
        fillPositionMapBorder(window, computation.edges, positionMap);
        loadFloatTexture(objects.textures[0], GL_RGBA32F, GL_RGBA, viewportWidth, viewportHeight, positions.data());

        framebuffer.bind();
        glViewport(0, 0, viewportWidth, viewportHeight);
        // Uses the clear colour set for the position pass, so texels outside the layout end up all
        // zero, alpha included.
        glClear(GL_COLOR_BUFFER_BIT);
        if (drawable) {
            glUseProgram(second);
            setWindow(second, window);
            glUniform4f(glGetUniformLocation(second, "normalWindow"), normalWindow.x(), normalWindow.y(),
                normalWindow.z(), normalWindow.w());
            // The UV distance between neighbouring texels: a viewport 1024 wide with a window
            // scale of 2 covers half a UV unit, so one texel is 1 / 2048.
            glUniform2f(glGetUniformLocation(second, "texelUv"), 1.0f / (float(viewportWidth) * window.z()),
                1.0f / (float(viewportHeight) * window.w()));
            glUniform1f(glGetUniformLocation(second, "posmult"), posmult);
            glUniform1f(glGetUniformLocation(second, "curvmult"), settings.curvatureMultiplier);
            // Positions must not be filtered: blending with an empty texel would drag the point
            // towards the origin and give a w that is not 0, which passes for covered. Normals can
            // be, as the shader normalises each sample.
            bindSampler(second, 0, objects.textures[0], "smppos", GL_NEAREST);
            bindSampler(second, 1, normalTexture, "smpnrm", GL_LINEAR);
            feedUvs();
            drawTriangles();
            enabled.disableAll();
        }
    }

    // Drawn after the curvature so that the lines land on top of it. The list is empty when
    // creases are off or none were found, which also keeps a zero power out of the division below.
    if (!seamList.empty()) {
        glUseProgram(seamProgram);
        setWindow(seamProgram, window);
        // For a 90 degree crease the shader gets a measure of 1 and computes acos(0) / (2 pi) =
        // 0.25. A power of 1 gives 0.75 or 0.25 depending on the side; a power of 2 takes the
        // square root, 0.5, and gives 1 or 0.
        glUniform1f(glGetUniformLocation(seamProgram, "seamspow"), 1.0f / settings.seamsPower);
        glBindBuffer(GL_ARRAY_BUFFER, seamLines.name());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(seamList.size() * sizeof(float)), seamList.data(), GL_STATIC_DRAW);
        enabled.enable(positionLocation);
        glVertexAttribPointer(positionLocation, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        // Three floats make a line end and two ends a line, so 12 floats draw 4 vertices, or 2
        // lines.
        glDrawArrays(GL_LINES, 0, GLsizei(seamList.size() / 3));
    }
    glUseProgram(0);
    releaseProgram(first);
    releaseProgram(second);
    releaseProgram(seamProgram);
    return true;
}

// Needs no margin, because the fit works on mesh neighbours and not on neighbouring texels.
void computePerVertexCurvature(const CurvatureComputation& computation, const CurvatureMeshData& mesh,
    const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context, TiledImage& outputTiles)
{
    forEachTile(context, stepLabel(), outputTiles, [&](int i, int j) {
        const SurfacePtr tile = outputTiles.tile(i, j);
        QOpenGLFramebufferObject framebuffer(tile->width(), tile->height(), format);
        // Tiles are fetched by row then column, but windows and progress reports take column then
        // row; swapping them would go unnoticed on square grids until the tiles landed in the
        // wrong places.
        computeCurvatureTile(computation, framebuffer, mesh, outputTiles.tileWindow(j, i));
        auto read = SurfacePtr::create(
            Surfaces::Surface::allocate(Image::SurfaceDescriptor(tile->size(), tile->format()), 64));
        readFramebuffer(framebuffer, *read);
        framebuffer.release();
        read->copyTo(*tile);
        context.tileBaked(*read, j, i, false);
    });
}

void computePerPixelCurvature(CurvatureComputation& computation, const CurvatureMeshData& mesh,
    const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context, const QSize& margin,
    TiledImage& normalTiles, TiledImage& outputTiles)
{
    // Built once for the whole image, since every tile's border fill searches the same edges. This
    // is why `computation` is not const here.
    computation.edges = UvEdgeIndex(computation.outputSize, computation.udimColumn, computation.udimRow);
    buildUvEdgeIndex(mesh, computation.edges);
    int columns = 0, rows = 0;
    outputTiles.gridSize(&columns, &rows);
    // The same grid with the margins: its tiles are the work areas and its windows theirs.
    const TiledImage wide(outputTiles.image(), outputTiles.tileSize(), margin);
    // Each tile is rendered at its wider work size, because the estimate samples one texel beyond
    // the one it writes; without the margin, tile borders would show in the map.
    forEachTile(context, stepLabel(), outputTiles, [&](int i, int j) {
        const SurfacePtr tile = outputTiles.tile(i, j);
        const SurfacePtr work = wide.tile(i, j);
        const SurfacePtr normalTile = normalTiles.tile(i, j);
        if (!tile || !work || !normalTile)
            return;
        // The normal tile reads v up; the upload puts a surface's first row at the top.
        Surfaces::Surface turned = normalTile->view();
        turned.flipVertically();
        const SharedTexture normals = uploadTexture(turned);
        QOpenGLFramebufferObject framebuffer(work->width(), work->height(), format);
        QVector4D normalWindow = normalTiles.tileWindow(j, i);
        // computeCurvatureTile shifts the tile window by the UDIM itself but takes this one as
        // given, so the offset is added here. Adding it to the wide window too would count it
        // twice.
        normalWindow.setX(normalWindow.x() + float(computation.udimColumn));
        normalWindow.setY(normalWindow.y() + float(computation.udimRow));
        computeCurvatureTile(computation, framebuffer, mesh, wide.tileWindow(j, i), normalWindow, normals.name());
        auto read = SurfacePtr::create(
            Surfaces::Surface::allocate(Image::SurfaceDescriptor(work->size(), work->format()), 64));
        readFramebuffer(framebuffer, *read);
        framebuffer.release();
        // The first column and row have no margin before them, as their work area starts at the
        // image edge. With a margin of 8, column 0 is cropped from x = 0 and column 1 from x = 8.
        const SurfacePtr crop = cropSurface(
            *read, QRect(j > 0 ? margin.width() : 0, i > 0 ? margin.height() : 0, tile->width(), tile->height()));
        crop->copyTo(*tile);
        context.tileBaked(*crop, j, i, false);
    });
}

} // namespace Qvx::Baking
