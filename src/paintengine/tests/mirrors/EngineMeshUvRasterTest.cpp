/*
 * Draws small triangle lists in UV space and compares the texels read back with values worked out
 * on the CPU. TestMesh uploads the vertices and a raster object joins them to a resolution given
 * as powers of two; from that come the coverage mask, the attribute maps, the texel density and
 * the position bounds. Block bounds reduce the position bounds to blocks of 16, 32 and 64 texels,
 * keep the levels until the resolution changes, and also tell whether UV triangles overlap. Where
 * a rule could be misread in the same way twice, the mask is checked against a second method: a
 * point-in-triangle test and PIL's polygon fill.
 */
#include "paintengine/src/mirrors/EngineMeshUvRaster.h"

#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/mirrors/EngineMeshMaps.h"
#include "paintengine/src/mirrors/EnginePadMaps.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/PaintEngineFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using Test::PaintEngineGlTest;

// Stands for an empty bound: minima start at +kMax and maxima at -kMax, so the first real position
// replaces both.
constexpr float kMax = std::numeric_limits<float>::max();

// One corner of a triangle. The default normal lets quad() give only UV and position.
struct Vertex
{
    float u, v;
    std::array<float, 3> pos;
    std::array<float, 3> nrm { { 0.f, 0.f, 1.f } };
};

// The GL buffers of a triangle list; deleted with the fixture object.
struct TestMesh
{
    // Splits the vertices into one buffer per attribute. The index buffer just counts 0, 1, 2 and
    // so on, so no vertex is shared and the triangle count is the vertex count divided by 3. Each
    // vertex gets tangent (1, 0, 0) and bitangent (0, 1, 0).
    explicit TestMesh(const std::vector<Vertex>& vertices)
    {
        std::vector<float> uv, pos, nrm, tng, bit;
        std::vector<uint32_t> indices;
        for (const Vertex& v : vertices) {
            uv.insert(uv.end(), { v.u, v.v });
            pos.insert(pos.end(), v.pos.begin(), v.pos.end());
            nrm.insert(nrm.end(), v.nrm.begin(), v.nrm.end());
            tng.insert(tng.end(), { 1.f, 0.f, 0.f });
            bit.insert(bit.end(), { 0.f, 1.f, 0.f });
            indices.push_back(uint32_t(indices.size()));
        }
        elements.uvBuffer = buffer(GL_ARRAY_BUFFER, uv);
        elements.attributes[1] = buffer(GL_ARRAY_BUFFER, pos);
        elements.attributes[2] = buffer(GL_ARRAY_BUFFER, nrm);
        elements.attributes[3] = buffer(GL_ARRAY_BUFFER, tng);
        elements.attributes[4] = buffer(GL_ARRAY_BUFFER, bit);
        elements.indexBuffer = buffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        elements.triangleCount = uint32_t(vertices.size() / 3);
    }
    // Needs the GL context to be current, which holds while the mesh is a local of a test body.
    ~TestMesh()
    {
        for (GLuint b : names)
            glDeleteBuffers(1, &b);
    }
    // Creates a buffer, fills it and notes its name for the destructor. Empty data is allowed and
    // gives a buffer of size zero, which the test without triangles uses.
    template <typename T> GLuint buffer(GLenum target, const std::vector<T>& data)
    {
        GLuint b = 0;
        glGenBuffers(1, &b);
        glBindBuffer(target, b);
        glBufferData(target, GLsizeiptr(data.size() * sizeof(T)), data.data(), GL_STATIC_DRAW);
        glBindBuffer(target, 0);
        names.push_back(b);
        return b;
    }
    // Rasters are given a pointer to this member, so the mesh has to outlive them.
    EngineMeshElements elements;
    std::vector<GLuint> names;
};

// Two triangles over the UV square [u0, u1] x [v0, v1], the first at position p, the second at q.
std::vector<Vertex> quad(float u0, float v0, float u1, float v1, std::array<float, 3> p, std::array<float, 3> q)
{
    // Both triangles run counter-clockwise in UV and share the diagonal. GL gives a texel centre
    // on a shared edge to just one of them, so a quad covers each of its texels once, which the
    // triangle counts below depend on.
    return { { u0, v0, p }, { u1, v0, p }, { u1, v1, p }, { u0, v0, q }, { u1, v1, q }, { u0, v1, q } };
}

std::vector<Vertex> join(std::vector<Vertex> a, const std::vector<Vertex>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class EngineMeshUvRasterTest : public PaintEngineGlTest
{
protected:
    void TearDown() override
    {
        // The switch is set through a free function and outlives the test object, so it is put
        // back here, where it runs even if an assertion ended the test early.
        setMeshBoundsComputeDisabledForTests(false);
        PaintEngineGlTest::TearDown();
    }
    std::vector<float> readRed(const OglTexture& t) { return readPixels<float>(t, GL_RED, GL_FLOAT, 1); }
};

TEST(EngineMeshUvProgramsTest, ReferenceCompilerAcceptsEveryStage)
{
    // Compiling the stages needs the external tool but no GL context, hence a plain TEST that
    // skips where the tool is missing.
    if (!PaintEngine::Test::haveGlslangValidator())
        GTEST_SKIP() << "no glslangValidator";
    PaintEngine::Test::expectStagesCompile(meshUvProgramTexts(), "meshuv");
}

// The quad [0.25, 0.75]^2 at 16 x 16 covers exactly the texels 4..11 on both axes (texel centres decide);
// UVs in tile (1, 0) land there only when folded, and the fold also keeps the unit tile in place.
TEST_F(EngineMeshUvRasterTest, CoverageMaskAndMapsCoverTheUvTriangles)
{
    TestMesh mesh(quad(0.25f, 0.25f, 0.75f, 0.75f, { 1.f, 2.f, 3.f }, { 1.f, 2.f, 3.f }));
    // The null pointer is the surface pool, which only the padded density test at the end
    // supplies.
    EngineMeshUvRaster raster(context.get(), nullptr, &mesh.elements, 4, 4);
    const auto inside = [](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12; };

    const OglTexture mask = coverageMask(raster);
    EXPECT_EQ(mask.desc.internalFormat, GLenum(GL_R8));
    const std::vector<float> m = readRed(mask);
    const OglTexture pos = positionMap(raster);
    const std::vector<float> p = readRgba(pos);
    const OglTexture nrm = normalMap(raster);
    EXPECT_EQ(nrm.desc.internalFormat, GLenum(GL_RGBA16F));
    const std::vector<float> n = readRgba(nrm);
    const std::vector<float> t = readRgba(tangentMap(raster));
    const std::vector<float> b = readRgba(bitangentMap(raster));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const size_t i = size_t(y * 16 + x);
            const bool in = inside(x, y);
            ASSERT_EQ(m[i], in ? 1.f : 0.f) << x << "," << y;
            // The fourth component is 1 on covered texels and 0 elsewhere, so a covered texel
            // whose value is zero can still be told from an empty one.
            const std::array<float, 4> wantP = in ? std::array<float, 4> { 1, 2, 3, 1 } : std::array<float, 4> {};
            const std::array<float, 4> wantN = in ? std::array<float, 4> { 0, 0, 1, 1 } : std::array<float, 4> {};
            const std::array<float, 4> wantT = in ? std::array<float, 4> { 1, 0, 0, 1 } : std::array<float, 4> {};
            const std::array<float, 4> wantB = in ? std::array<float, 4> { 0, 1, 0, 1 } : std::array<float, 4> {};
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(p[i * 4 + c], wantP[size_t(c)]) << x << "," << y;
                ASSERT_EQ(n[i * 4 + c], wantN[size_t(c)]) << x << "," << y;
                ASSERT_EQ(t[i * 4 + c], wantT[size_t(c)]) << x << "," << y;
                ASSERT_EQ(b[i * 4 + c], wantB[size_t(c)]) << x << "," << y;
            }
        }
}

// Random triangles against a point-in-triangle test at texel centres; texels whose centre lies within a
// hundredth of a texel of an edge may go either way.
TEST_F(EngineMeshUvRasterTest, CoverageMaskMatchesTexelCentresInsideTriangles)
{
    // Twelve random triangles, so they overlap and wind either way.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> uv(0.f, 1.f);
    std::vector<Vertex> vertices;
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 3; ++k)
            vertices.push_back({ uv(rng), uv(rng), { 0, 0, 0 } });
    TestMesh mesh(vertices);
    // Must agree with the 6, 6 given to the raster: 1 << 6 = 64.
    const int side = 64;
    EngineMeshUvRaster raster(context.get(), nullptr, &mesh.elements, 6, 6);
    const std::vector<float> m = readRed(coverageMask(raster));
    int checked = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool inside = false, nearEdge = false;
            for (size_t t = 0; t < vertices.size(); t += 3) {
                double d[3];
                for (int e = 0; e < 3; ++e) {
                    const Vertex& a = vertices[t + size_t(e)];
                    const Vertex& b = vertices[t + size_t((e + 1) % 3)];
                    const double ax = a.u * side, ay = a.v * side, bx = b.u * side, by = b.v * side;
                    const double len = std::hypot(bx - ax, by - ay);
                    // Signed distance in texels from the texel centre to the line through the
                    // edge. For the edge (0, 0) to (10, 0) and the point (3, 2) this is (10 * 2 -
                    // 0 * 3) / 10 = 2. An edge of length zero is divided by 1 instead.
                    d[e] = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / (len > 0 ? len : 1);
                }
                // Inside means on the same side of all three edges. Both signs count, because the
                // mask covers triangles of either winding.
                const bool pos = d[0] > 0 && d[1] > 0 && d[2] > 0;
                const bool neg = d[0] < 0 && d[1] < 0 && d[2] < 0;
                inside = inside || pos || neg;
                // The distance is to the endless line, so texels beyond the ends of an edge may be
                // marked as near it too.
                for (double v : d)
                    nearEdge = nearEdge || std::abs(v) < 0.01;
            }
            // Left out only if no triangle strictly holds the centre; a texel inside some triangle
            // is compared even when it lies near an edge.
            if (nearEdge && !inside)
                continue;
            ++checked;
            ASSERT_EQ(m[size_t(y * side + x)], inside ? 1.f : 0.f) << x << "," << y;
        }
    // Guards against a test that passes by skipping: more than 3686 of the 4096 texels must have
    // been compared.
    EXPECT_GT(checked, side * side * 9 / 10);
}

// A small mesh, a 4 x 3 grid of jittered cells with two left out, against PIL's polygon fill of its UV
// triangles (data/decal_polygons.py, white on transparent black). The two rasters decide edge texels by
// different rules, so texels whose centre lies within one texel of a triangle edge are left out.
TEST_F(EngineMeshUvRasterTest, CoverageMaskAgreesWithPilPolygonsAwayFromEdges)
{
    const int cols = 4, rows = 3, side = 64;
    std::mt19937 rng(9);
    // Cells are 0.2 wide and about 0.23 high, so corners moved by at most 0.04 cannot fold a cell
    // over. The UVs stay between 0.06 and 0.94, so nothing wraps into another tile.
    std::uniform_real_distribution<float> jitter(-0.04f, 0.04f);
    std::vector<std::array<float, 2>> corners;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i)
            corners.push_back(
                { 0.1f + 0.8f * float(i) / cols + jitter(rng), 0.15f + 0.7f * float(j) / rows + jitter(rng) });
    // Corners are stored row by row with cols + 1 in each: corner (2, 1) is entry 1 * 5 + 2 = 7.
    const auto corner = [&](int i, int j) {
        const std::array<float, 2>& c = corners[size_t(j * (cols + 1) + i)];
        return Vertex { c[0], c[1], { 0, 0, 0 } };
    };
    std::vector<Vertex> vertices;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            // Cell (1, 1) leaves a hole inside the grid and cell (3, 0) a notch at its border. Ten
            // cells, or 20 triangles, remain.
            if ((i == 1 && j == 1) || (i == 3 && j == 0))
                continue;
            const Vertex a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
            vertices.insert(vertices.end(), { a, b, c, a, c, d });
        }
    TestMesh mesh(vertices);
    EngineMeshUvRaster raster(context.get(), nullptr, &mesh.elements, 6, 6);
    const std::vector<float> m = readRed(coverageMask(raster));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("triangles.txt")), out = dir.filePath(QStringLiteral("fill.rgba"));
    {
        // The enclosing block closes the file, so the script sees all of it.
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The first line gives the image size; each further line is a colour, opaque white, and
        // the three UV corners of a triangle.
        QByteArray text = QByteArray::number(side) + ' ' + QByteArray::number(side) + '\n';
        char line[160];
        for (size_t t = 0; t < vertices.size(); t += 3) {
            const Vertex *a = &vertices[t], *b = &vertices[t + 1], *c = &vertices[t + 2];
            // Nine significant digits are enough to bring a float back unchanged, so both rasters
            // work on the same corners.
            std::snprintf(line, sizeof line, "255 255 255 255 %.9g %.9g %.9g %.9g %.9g %.9g\n", double(a->u),
                double(a->v), double(b->u), double(b->v), double(c->u), double(c->v));
            text += line;
        }
        file.write(text);
    }
    QProcess pil;
    pil.start(
        QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/decal_polygons.py"), in, out });
    ASSERT_TRUE(pil.waitForFinished(60000));
    // The script's error output goes into the failure message, since nothing else would show why
    // it stopped.
    ASSERT_EQ(pil.exitCode(), 0) << pil.readAllStandardError().toStdString();
    QFile fill(out);
    ASSERT_TRUE(fill.open(QIODevice::ReadOnly));
    const QByteArray rgba = fill.readAll();
    // Four bytes per texel, 64 * 64 * 4 = 16384; a short file would make the lookups below read
    // past its end.
    ASSERT_EQ(rgba.size(), side * side * 4);

    // Distance in texels from a texel centre to the nearest triangle edge.
    const auto edgeDistance = [&](double px, double py) {
        double nearest = std::numeric_limits<double>::max();
        for (size_t t = 0; t < vertices.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                const Vertex& a = vertices[t + size_t(e)];
                const Vertex& b = vertices[t + size_t((e + 1) % 3)];
                const double ax = a.u * side, ay = a.v * side, dx = b.u * side - ax, dy = b.v * side - ay;
                // s is the nearest point's place along the edge, clamped so that the distance is
                // to the segment and not to its line. For the edge (0, 0) to (10, 0) and the point
                // (13, 4), s is 1.3 clamped to 1, and the distance is hypot(3, 4) = 5. Jittered
                // corners stay apart, so the divisor is not 0.
                const double s = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                nearest = std::min(nearest, std::hypot(px - ax - s * dx, py - ay - s * dy));
            }
        return nearest;
    };
    int covered = 0, empty = 0, wrong = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (edgeDistance(x + 0.5, y + 0.5) < 1.0)
                continue;
            // Byte 3 is alpha, which is 0 where PIL drew nothing. Rows are compared without a
            // flip: row y of the image is row y of the mask.
            const bool pilCovers = uint8_t(rgba[(y * side + x) * 4 + 3]) != 0;
            const float want = pilCovers ? 1.f : 0.f;
            (pilCovers ? covered : empty) += 1;
            // Each mismatch is counted but only the first eight are reported, so a broken raster
            // does not flood the log.
            if (m[size_t(y * side + x)] != want && ++wrong <= 8)
                ADD_FAILURE() << "texel " << x << "," << y << " mask " << m[size_t(y * side + x)] << " PIL " << want;
        }
    EXPECT_EQ(wrong, 0);
    // Both kinds of texel are compared in numbers: the cells and the holes and border around them.
    EXPECT_GT(covered, side * side / 4);
    EXPECT_GT(empty, side * side / 4);
}

// Draws one bound at a time, with the blend equation choosing minimum or maximum for the position,
// while the fourth component counts the triangles over a texel.
TEST_F(EngineMeshUvRasterTest, PositionBoundsFoldUvTilesAndCountTriangles)
{
    // The same quad once in tile (0, 0) at z 1 and once in tile (1, 0) at z 5: folded, both cover 4..11.
    TestMesh mesh(join(quad(0.25f, 0.25f, 0.75f, 0.75f, { 0, 0, 1 }, { 0, 0, 1 }),
        quad(1.25f, 0.25f, 1.75f, 0.75f, { 0, 0, 5 }, { 0, 0, 5 })));
    EngineMeshUvRaster raster(context.get(), nullptr, &mesh.elements, 4, 4);
    // Positions are compared exactly and the empty bound is the largest float, hence 32-bit float
    // channels.
    OglTextureDesc desc { 16, 16, 0, GL_RGBA32F };
    const OglTexture minMap = context->acquireTexture(desc);
    const OglTexture maxMap = context->acquireTexture(desc);
    drawPositionBound(raster, minMap, GL_MIN);
    drawPositionBound(raster, maxMap, GL_MAX);
    const std::vector<float> lo = readRgba(minMap);
    const std::vector<float> hi = readRgba(maxMap);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const size_t i = size_t(y * 16 + x) * 4;
            const bool in = x >= 4 && x < 12 && y >= 4 && y < 12;
            // UV 1.25 to 1.75 folds to 0.25 to 0.75, so both quads meet on the same texels: z runs
            // from 1 to 5. The count is 2 in both maps, so it is added up whichever equation the
            // position uses.
            const std::array<float, 4> wantLo
                = in ? std::array<float, 4> { 0, 0, 1, 2 } : std::array<float, 4> { kMax, kMax, kMax, 0 };
            const std::array<float, 4> wantHi
                = in ? std::array<float, 4> { 0, 0, 5, 2 } : std::array<float, 4> { -kMax, -kMax, -kMax, 0 };
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(lo[i + size_t(c)], wantLo[size_t(c)]) << x << "," << y << " c" << c;
                ASSERT_EQ(hi[i + size_t(c)], wantHi[size_t(c)]) << x << "," << y << " c" << c;
            }
        }
    // Acquired textures are handed back to the context that lent them.
    context->releaseTexture(minMap);
    context->releaseTexture(maxMap);
}

// Density is edge length in UV divided by edge length on the surface.
TEST_F(EngineMeshUvRasterTest, TexelDensityIsUvOverSurfaceLengthAndOneOnDegenerateEdges)
{
    struct Row
    {
        const char* name;
        float scale; // surface positions are the UVs times this
        float inside;
    };
    // With scale 2 a UV edge of 0.5 is 1 long on the surface, so the density is 0.5 / 1 = 0.5.
    // With scale 0 the surface length is 0, and the expected result is 1 in place of a division by
    // zero.
    const Row rows[] = { { "surface twice the UV size", 2.f, 0.5f }, { "same size", 1.f, 1.f },
        { "degenerate surface", 0.f, 1.f }, { "surface half the UV size", 0.5f, 2.f } };
    for (const Row& row : rows) {
        const float s = row.scale;
        // Positions follow the UVs so every edge has the same ratio.
        std::vector<Vertex> v = quad(0.f, 0.f, 0.5f, 0.5f, { 0, 0, 0 }, { 0, 0, 0 });
        for (Vertex& vertex : v)
            vertex.pos = { vertex.u * s, vertex.v * s, 0.f };
        TestMesh scaled(v);
        EngineMeshUvRaster raster(context.get(), nullptr, &scaled.elements, 4, 4);
        const OglTexture density = texelDensityMap(raster);
        EXPECT_EQ(density.desc.internalFormat, GLenum(GL_R32F));
        const std::vector<float> d = readRed(density);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // UV 0 to 0.5 covers texels 0 to 7 of 16. This raster has no pad maps, so texels
                // off the quad keep the clear value 1.
                const bool in = x < 8 && y < 8;
                ASSERT_NEAR(d[size_t(y * 16 + x)], in ? row.inside : 1.f, 1e-5f) << row.name << " " << x << "," << y;
            }
        context->releaseTexture(density);
    }
}

TEST_F(EngineMeshUvRasterTest, AMeshWithoutTrianglesGivesClearValues)
{
    // Zero vertices give empty buffers and a triangle count of 0.
    TestMesh mesh({});
    EngineMeshUvRaster raster(context.get(), nullptr, &mesh.elements, 6, 6);
    for (float v : readRed(coverageMask(raster)))
        ASSERT_EQ(v, 0.f);
    for (float v : readRed(texelDensityMap(raster)))
        ASSERT_EQ(v, 1.f);
    for (float v : readRgba(positionMap(raster)))
        ASSERT_EQ(v, 0.f);
    EngineMeshBlockBounds bounds;
    const EngineMeshBoundsImage& level = bounds.level16(raster);
    // 64 x 64 texels make 4 x 4 blocks of 16. Each block takes two texels side by side, minimum
    // then maximum, so the image is 8 wide and 4 high.
    ASSERT_EQ(level.width, 8);
    ASSERT_EQ(level.height, 4);
    for (int32_t y = 0; y < level.height; ++y)
        for (int32_t x = 0; x < level.width; ++x) {
            // Even columns hold minima and odd columns maxima, so the empty values alternate in
            // sign along a row.
            const float sign = x % 2 == 0 ? 1.f : -1.f;
            const float* t = level.texel(x, y);
            EXPECT_EQ(t[0], sign * kMax);
            EXPECT_EQ(t[1], sign * kMax);
            EXPECT_EQ(t[2], sign * kMax);
            EXPECT_EQ(t[3], 0.f);
        }
    EXPECT_FALSE(bounds.hasOverlap(raster));
}

// 128 x 128: a quad over block (0, 0) at z 1 (first triangle) and z 2 (second), a quad over blocks (2..3, 1)
// at x 7, and nothing elsewhere. Compute and fragment reductions agree bit for bit.
TEST_F(EngineMeshUvRasterTest, BlockBoundsPerLevelFromComputeAndFragmentAgree)
{
    // In texels the first quad is 0 to 16 on both axes, which is block (0, 0) exactly. The second
    // is 32 to 64 by 16 to 32, which is blocks 2 and 3 of row 1.
    TestMesh mesh(join(quad(0.f, 0.f, 0.125f, 0.125f, { 0, 0, 1 }, { 0, 0, 2 }),
        quad(0.25f, 0.125f, 0.5f, 0.25f, { 7, 0, 0 }, { 7, 0, 0 })));
    std::vector<float> images[2];
    for (int fragment = 0; fragment < 2; ++fragment) {
        // Set before the bounds are made, and the bounds are new in each pass: kept levels from
        // the compute pass would otherwise hide the fragment path.
        setMeshBoundsComputeDisabledForTests(fragment == 1);
        EngineMeshUvRaster raster(context.get(), nullptr, &mesh.elements, 7, 7);
        EngineMeshBlockBounds bounds;
        const EngineMeshBoundsImage& l16 = bounds.level16(raster);
        ASSERT_EQ(l16.width, 16);
        ASSERT_EQ(l16.height, 8);
        // Copied out, because the bounds end with the pass and the two images are compared after
        // the loop.
        images[fragment] = l16.texels;
        // Checks a block's pair of texels. The fourth component is the fewest triangles over any
        // texel of the block in the first, and the most in the second.
        const auto expectBlock = [](const EngineMeshBoundsImage& img, int bx, int by, std::array<float, 4> lo,
                                     std::array<float, 4> hi, const char* what) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(img.texel(2 * bx, by)[c], lo[size_t(c)]) << what << " block " << bx << "," << by;
                EXPECT_EQ(img.texel(2 * bx + 1, by)[c], hi[size_t(c)]) << what << " block " << bx << "," << by;
            }
        };
        const std::array<float, 4> emptyLo { kMax, kMax, kMax, 0 };
        const std::array<float, 4> emptyHi { -kMax, -kMax, -kMax, 0 };
        // The quad fills the block, so fewest and most are both 1, and z spans its two triangles.
        expectBlock(l16, 0, 0, { 0, 0, 1, 1 }, { 0, 0, 2, 1 }, "16");
        expectBlock(l16, 2, 1, { 7, 0, 0, 1 }, { 7, 0, 0, 1 }, "16");
        expectBlock(l16, 3, 1, { 7, 0, 0, 1 }, { 7, 0, 0, 1 }, "16");
        expectBlock(l16, 1, 0, emptyLo, emptyHi, "16");
        expectBlock(l16, 7, 7, emptyLo, emptyHi, "16");
        const EngineMeshBoundsImage& l32 = bounds.level32(raster);
        ASSERT_EQ(l32.width, 8);
        ASSERT_EQ(l32.height, 4);
        // Each holds empty blocks of 16 too, so its fewest count is 0.
        expectBlock(l32, 0, 0, { 0, 0, 1, 0 }, { 0, 0, 2, 1 }, "32");
        // Block (1, 0) of 32 joins blocks 2 and 3 of rows 0 and 1. Only row 1 is covered, so the
        // position is that of the quad while the fewest count falls to 0.
        expectBlock(l32, 1, 0, { 7, 0, 0, 0 }, { 7, 0, 0, 1 }, "32");
        expectBlock(l32, 3, 3, emptyLo, emptyHi, "32");
        const EngineMeshBoundsImage& l64 = bounds.level64(raster);
        ASSERT_EQ(l64.width, 4);
        ASSERT_EQ(l64.height, 2);
        // Block (0, 0) of 64 holds both quads.
        expectBlock(l64, 0, 0, { 0, 0, 0, 0 }, { 7, 0, 2, 1 }, "64");
        expectBlock(l64, 1, 1, emptyLo, emptyHi, "64");
        // The largest count in any block is 1, so no texel lies under two triangles.
        EXPECT_FALSE(bounds.hasOverlap(raster));
    }
    // Compared without tolerance: one path may stand in for the other only if results do not
    // depend on which ran.
    EXPECT_EQ(images[0], images[1]);
}

TEST_F(EngineMeshUvRasterTest, OverlapIsFoundOnlyWhereTwoTrianglesShareTexels)
{
    struct Row
    {
        const char* name;
        std::vector<Vertex> vertices;
        bool overlap;
    };
    // In the last row the second quad folds to 0.25 to 0.4, inside the first one's 0 to 0.5.
    // Positions play no part here, so they are left at zero.
    const Row rows[] = {
        { "disjoint UVs", join(quad(0.f, 0.f, 0.25f, 0.25f, {}, {}), quad(0.5f, 0.5f, 0.75f, 0.75f, {}, {})), false },
        { "one triangle twice", join(quad(0.f, 0.f, 0.25f, 0.25f, {}, {}), quad(0.f, 0.f, 0.25f, 0.25f, {}, {})),
            true },
        { "overlap in another UV tile",
            join(quad(0.f, 0.f, 0.5f, 0.5f, {}, {}), quad(1.25f, 0.25f, 1.4f, 0.4f, {}, {})), true },
    };
    for (const Row& row : rows) {
        TestMesh mesh(row.vertices);
        EngineMeshUvRaster raster(context.get(), nullptr, &mesh.elements, 7, 7);
        EngineMeshBlockBounds bounds;
        // Asked of fresh bounds with no level requested first, so the call has to build what it
        // needs itself.
        EXPECT_EQ(bounds.hasOverlap(raster), row.overlap) << row.name;
        EXPECT_TRUE(bounds.overlapKnown);
    }
}

TEST_F(EngineMeshUvRasterTest, AResolutionChangeDropsTheLevelsAndRebuildsFromSixteen)
{
    TestMesh mesh(quad(0.f, 0.f, 0.5f, 0.5f, { 0, 0, 1 }, { 0, 0, 1 }));
    EngineMeshBlockBounds bounds;
    EngineMeshUvRaster small(context.get(), nullptr, &mesh.elements, 7, 7);
    // Asking for the coarsest level leaves the finer ones filled, since each level is reduced from
    // the one below it.
    bounds.level64(small);
    // The stored levels are read directly, because the accessors would build a missing level and
    // hide that it was empty.
    EXPECT_FALSE(bounds.level16_.isEmpty());
    EXPECT_FALSE(bounds.level32_.isEmpty());
    EXPECT_FALSE(bounds.hasOverlap(small));

    EngineMeshUvRaster large(context.get(), nullptr, &mesh.elements, 8, 7);
    // Only the width differs, 256 instead of 128, and that is enough to drop the levels and the
    // overlap answer and to take the new key.
    bounds.validate(large);
    EXPECT_TRUE(bounds.level16_.isEmpty());
    EXPECT_TRUE(bounds.level32_.isEmpty());
    EXPECT_TRUE(bounds.level64_.isEmpty());
    EXPECT_FALSE(bounds.overlapKnown);
    EXPECT_EQ(bounds.keyLog2Width, 8);
    EXPECT_EQ(bounds.keyLog2Height, 7);

    const EngineMeshBoundsImage& l32 = bounds.level32(large);
    // 256 x 128 texels make 16 x 8 blocks of 16, and two texels per block give a width of 32.
    // Blocks of 32 halve that to 16.
    EXPECT_EQ(bounds.level16_.width, 32);
    EXPECT_EQ(bounds.level16_.height, 8);
    EXPECT_EQ(l32.width, 16);
    // A request builds up to its own level and no further.
    EXPECT_TRUE(bounds.level64_.isEmpty());
}

TEST(EngineMeshBoundsHalvingTest, NewBlocksTakeTheMinimaAndMaximaOfTheirFour)
{
    // Two by two blocks of 16: minima (i, 10 + i, -i, 1), maxima (100 + i, 0, i, 1 + i) for block i.
    EngineMeshBoundsImage image;
    image.width = 4;
    image.height = 2;
    // Four texels of 16 bytes each make a row of 64 bytes.
    image.strideBytes = 64;
    for (int i = 0; i < 4; ++i) {
        const float f = float(i);
        // One block is eight floats: its four minima, then its four maxima.
        image.texels.insert(image.texels.end(), { f, 10 + f, -f, 1, 100 + f, 0, f, 1 + f });
    }
    const EngineMeshBoundsImage half = halveMeshBounds(image);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.strideBytes, 32);
    // Minima over blocks 0 to 3: x 0, y 10, z -3 from block 3, count 1. Maxima: x 103, y 0, z 3,
    // count 1 + 3 = 4.
    const std::vector<float> expected { 0, 10, -3, 1, 103, 0, 3, 4 };
    EXPECT_EQ(half.texels, expected);
    // A single block stays one block.
    const EngineMeshBoundsImage single = halveMeshBounds(half);
    EXPECT_EQ(single.width, 2);
    EXPECT_EQ(single.texels, expected);
}

// With pad maps the density off the islands is the edge's, not the clear value 1: here every texel outside the
// 8 x 8 island points at an edge texel of column 8, whose record takes the island texel to its left.
TEST_F(EngineMeshUvRasterTest, TexelDensityIsPaddedFromThePadMaps)
{
    EngineSurfacePool pool(context.get(), uint64_t(1) << 28, nullptr);
    // Two 16-bit values per texel for the index map, and four 32-bit words for each of the eight
    // records, one per row of the island.
    std::vector<uint16_t> index(16 * 16 * 2);
    std::vector<uint32_t> records(8 * 4);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            uint16_t* t = &index[(y * 16 + x) * 2];
            if (x < 8 && y < 8) {
                t[0] = 0;
                // Island texels carry the inside mark and keep their own density.
                t[1] = kPadInside;
            } else if (x == 8 && y < 8) {
                // Edge texels name a record by number; here the number is the row, which is also
                // where the record is stored below.
                const auto v = padEdgeIndexValue(y);
                t[0] = v[0];
                t[1] = v[1];
                EnginePadRecord r;
                r.positions = { { { 7, y }, { 6, y }, { 5, y }, { 4, y } } };
                // The whole weight lies on the first position, (7, y), so the padded value is
                // exactly that texel's.
                r.weights = { 1.f, 0.f, 0.f };
                const auto words = packPadRecord(r);
                std::copy(words.begin(), words.end(), &records[y * 4]);
            } else {
                // The other texels hold the coordinates of an edge texel. Rows below the island
                // are clamped to 7, so texel (3, 12) points at (8, 7), since column 8 has records
                // for rows 0 to 7 only.
                t[0] = 8;
                t[1] = uint16_t(std::min(y, 7u));
            }
        }
    EngineMeshMaps maps;
    maps.first = pool.createSurface();
    maps.first->reformat(makeTexture(16, 16, GL_RG16UI, index.data()));
    maps.second = pool.createSurface();
    // The records form a single row of eight texels, so a record's number is its x coordinate.
    maps.second->reformat(makeTexture(8, 1, GL_RGBA32UI, records.data()));
    std::vector<Vertex> v = quad(0.f, 0.f, 0.5f, 0.5f, { 0, 0, 0 }, { 0, 0, 0 });
    for (Vertex& vertex : v)
        vertex.pos = { vertex.u * 2.f, vertex.v * 2.f, 0.f };
    TestMesh mesh(v);
    // The pass without pad maps is the control: it shows that the texels off the island are 1
    // until padding fills them.
    for (bool padded : { false, true }) {
        EngineMeshUvRaster raster(context.get(), &pool, &mesh.elements, 4, 4);
        raster.padMaps = padded ? &maps : nullptr;
        const OglTexture density = texelDensityMap(raster);
        EXPECT_EQ(density.desc.internalFormat, GLenum(GL_R32F));
        const std::vector<float> d = readRed(density);
        // The condition as a whole is padded or on the island: with pad maps 0.5 is expected
        // everywhere, without them only on the 8 x 8 island.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_NEAR(d[size_t(y * 16 + x)], padded || (x < 8 && y < 8) ? 0.5f : 1.f, 1e-5f)
                    << "padded " << padded << " " << x << "," << y;
        context->releaseTexture(density);
    }
}

} // namespace
} // namespace Qvx::PaintEngine
