/*
 * Bakes small analytic meshes with CurvatureMapBaker and reads the resulting float maps back,
 * where 0.5 stands for flat, more for convex and less for concave. The builders fill an Arrays
 * value, meshOf turns it into a mesh that owns its data, and sceneOf collects meshes for
 * GLMapBakerManager::bakeLowPoly. Each bake follows the same order: initialise the properties, set
 * them in the bag, bake, then take the result. Other tests check the baker's registration, run its
 * shaders through glslangValidator and bake a map wide enough for two tiles. Tests that need
 * OpenGL are skipped when the manager lists no bakers.
 */
#include "baking/src/CurvatureMapBaker.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeUtilities.h"
#include "baking/src/CurvatureComputation.h"
#include "baking/src/GLMapBakerManager.h"
#include "baking/src/Scene.h"
#include "baking/tests/support/FakeBakingContext.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// Flat arrays: three floats per position and per normal, two per UV, three indices per triangle.
struct Arrays
{
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint32_t> indices;
};

SceneMesh meshOf(const Arrays& a)
{
    // The mesh is given raw pointers, so they must point into this shared copy and not into the
    // caller's local. The empty lambdas do nothing when called; their captured pointer keeps the
    // vectors alive.
    auto kept = std::make_shared<Arrays>(a);
    SceneMesh mesh(std::uint32_t(a.positions.size() / 3), "low");
    mesh.setAttribute(Position, kept->positions.data(), 3, [kept] {});
    mesh.setAttribute(Normal, kept->normals.data(), 3, [kept] {});
    mesh.setAttribute(UV0, kept->uvs.data(), 2, [kept] {});
    mesh.setIndices(kept->indices.data(), std::uint32_t(kept->indices.size()), [kept] {});
    mesh.setFlags(3);
    return mesh;
}

// An n x n grid over the UV square (shifted by `uvOffset`) at height h(x, y), with its analytic normals.
SceneMesh heightField(int n, float amplitude, float uvOffset = 0.0f)
{
    // The grid has n + 1 vertices a side: n = 8 gives 81 vertices and 128 triangles.
    Arrays a;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = float(i) / float(n), y = float(j) / float(n);
            const float dx = x - 0.5f, dy = y - 0.5f;
            // The height is amplitude / 2 at the centre and 0 at the four corners, where 0.5 -
            // 0.25 - 0.25 = 0. A positive amplitude makes a dome, a negative one a bowl and zero a
            // plane.
            a.positions.insert(a.positions.end(), { x, y, amplitude * (0.5f - dx * dx - dy * dy) });
            // The normal of z = h(x, y) is (-dh/dx, -dh/dy, 1) before scaling, and dh/dx is -2 *
            // amplitude * dx, which leaves a positive sign here.
            const float nx = 2 * amplitude * dx, ny = 2 * amplitude * dy;
            const float length = std::sqrt(nx * nx + ny * ny + 1);
            a.normals.insert(a.normals.end(), { nx / length, ny / length, 1 / length });
            a.uvs.insert(a.uvs.end(), { x + uvOffset, y + uvOffset });
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // p, q, r, s go round the cell counter-clockwise as seen from +z. With n = 8 the first
            // cell has p = 0, q = 1, r = 10, s = 9, giving the triangles 0, 1, 10 and 0, 10, 9.
            const auto p = std::uint32_t(j * (n + 1) + i);
            const std::uint32_t q = p + 1, r = p + std::uint32_t(n) + 2, s = p + std::uint32_t(n) + 1;
            a.indices.insert(a.indices.end(), { p, q, r, p, r, s });
        }
    return meshOf(a);
}

// Half a cylinder of radius 1 around the y axis, its outside over the UV square (u around, v along).
SceneMesh halfCylinder(int n)
{
    Arrays a;
    const float pi = 3.14159265f;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / float(n), v = float(j) / float(n);
            // Runs from -pi/2 at u = 0 to pi/2 at u = 1, so the middle column faces +z.
            const float angle = pi * (u - 0.5f);
            a.positions.insert(a.positions.end(), { std::sin(angle), 2 * v, std::cos(angle) });
            // With radius 1 the normal is the position without its y part and already has unit
            // length.
            a.normals.insert(a.normals.end(), { std::sin(angle), 0, std::cos(angle) });
            a.uvs.insert(a.uvs.end(), { u, v });
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const auto p = std::uint32_t(j * (n + 1) + i);
            const std::uint32_t q = p + 1, r = p + std::uint32_t(n) + 2, s = p + std::uint32_t(n) + 1;
            a.indices.insert(a.indices.end(), { p, q, r, p, r, s });
        }
    return meshOf(a);
}

// A roof: two faces meeting at 90 degrees along x = 0, each with its own normal, side by side in UV space.
SceneMesh roof()
{
    const float s = std::sqrt(0.5f);
    Arrays a;
    // The ridge points (0, 0, 1) and (0, 1, 1) are stored once per face, as vertices 1 and 4 and
    // as 2 and 7. Equal places with different normals are what make the ridge a crease.
    a.positions = { -1, 0, 0, 0, 0, 1, 0, 1, 1, -1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1 };
    for (int v = 0; v < 4; ++v)
        a.normals.insert(a.normals.end(), { -s, 0, s });
    for (int v = 0; v < 4; ++v)
        a.normals.insert(a.normals.end(), { s, 0, s });
    // Both copies of the ridge lie at u = 0.5, so the crease falls on the middle of the map, where
    // creaseLine looks for it.
    a.uvs = { 0, 0, 0.5f, 0, 0.5f, 1, 0, 1, 0.5f, 0, 1, 0, 1, 1, 0.5f, 1 };
    a.indices = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 };
    return meshOf(a);
}

std::shared_ptr<Scene> sceneOf(const std::vector<SceneMesh>& meshes)
{
    auto scene = std::make_shared<Scene>();
    for (const SceneMesh& mesh : meshes)
        scene->addMesh(mesh);
    return scene;
}

// Valid only for a map with one float per texel and for x and y inside it; nothing is checked
// here.
float texel(const SurfacePtr& map, int x, int y)
{
    return reinterpret_cast<const float*>(map->row(y))[x];
}

TEST(CurvatureMapBaker, NamesItselfAndIsRegistered)
{
    CurvatureMapBaker baker;
    EXPECT_EQ(baker.identifier(), "curvature");
    EXPECT_EQ(baker.label(), "Curvature");
    EXPECT_EQ(baker.description(),
        "This baker allows you to extract a curvature map that contains convexity/concavity information of the "
        "mesh.");
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    if (manager.bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    // The caller owns what createBaker returns. A null pointer also fails the next check, because
    // qobject_cast passes null through.
    std::unique_ptr<AbstractMapBaker> made(manager.createBaker("GLMapBakerManager.Curvature"));
    ASSERT_NE(qobject_cast<CurvatureMapBaker*>(made.get()), nullptr);
}

TEST(CurvatureMapBaker, ShapesReadAsTheyBend)
{
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    if (manager.bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    // One bake and the check of its map. The members with defaults stand last, so rows without a
    // normal map can leave them out.
    struct Row
    {
        const char* what;
        std::shared_ptr<Scene> scene;
        QString udim;
        bool seams;
        int perVertex;
        // Checked on every texel of the 64 x 64 map.
        std::function<void(const SurfacePtr&)> check;
        const char* normalMap = "";
        bool worldSpace = false;
    };
    auto everywhere = [](float expected, float tolerance) {
        // The values are captured by copy because the returned checker outlives this call. An
        // ASSERT inside it leaves only the checker, so the remaining rows still run.
        return [expected, tolerance](const SurfacePtr& map) {
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    ASSERT_NEAR(texel(map, x, y), expected, tolerance) << x << "," << y;
        };
    };
    // The middle of a dome (away from its rim, whose vertices see one side only).
    auto middle = [](bool convex) {
        return [convex](const SurfacePtr& map) {
            // Texels 16 to 47 are the middle half of the map, u and v from 0.25 to 0.75.
            for (int y = 16; y < 48; ++y)
                for (int x = 16; x < 48; ++x) {
                    if (convex)
                        ASSERT_GT(texel(map, x, y), 0.5001f) << x << "," << y;
                    else
                        ASSERT_LT(texel(map, x, y), 0.4999f) << x << "," << y;
                }
        };
    };
    // The crease's line, 0.75 or 0.25 for a 90 degree fold, in the two columns at u = 0.5; none when seams are
    // off.
    auto creaseLine = [](bool drawn) {
        return [drawn](const SurfacePtr& map) {
            int lineRows = 0;
            for (int y = 0; y < 64; ++y) {
                bool line = false;
                // The edge u = 0.5 runs between columns 31 and 32, so the line may be rasterised
                // into either; a row counts once if one of them holds it.
                for (int x : { 31, 32 }) {
                    const float v = texel(map, x, y);
                    line = line || std::fabs(v - 0.75f) < 1e-3f || std::fabs(v - 0.25f) < 1e-3f;
                }
                lineRows += line ? 1 : 0;
            }
            // 60 of the 64 rows are enough, which leaves room for the line's ends.
            if (drawn)
                EXPECT_GE(lineRows, 60);
            else
                EXPECT_EQ(lineRows, 0);
        };
    };
    std::vector<Row> rows;
    // The nine shapes are baked per vertex and per pixel with the same expectations, which makes
    // 18 rows before the two with a normal map. Texels no triangle covers read exactly 0, distinct
    // from the flat 0.5. UDIM numbers count 1 per step in u and 10 per step in v from 1001, so an
    // offset of 1 in both lands in 1012.
    for (int perVertex : { 1, 0 }) {
        const std::vector<Row> some {
            { "a plane", sceneOf({ heightField(8, 0.0f) }), "1001", true, perVertex, everywhere(0.5f, 1e-5f) },
            { "a dome", sceneOf({ heightField(16, 0.5f) }), "1001", true, perVertex, middle(true) },
            { "a bowl", sceneOf({ heightField(16, -0.5f) }), "1001", true, perVertex, middle(false) },
            { "a cylinder", sceneOf({ halfCylinder(16) }), "1001", true, perVertex, middle(true) },
            { "a roof with seams", sceneOf({ roof() }), "1001", true, perVertex, creaseLine(true) },
            { "a roof without seams", sceneOf({ roof() }), "1001", false, perVertex, creaseLine(false) },
            { "UDIM 1012 draws the square at (1, 1)", sceneOf({ heightField(8, 0.0f, 1.0f) }), "1012", true, perVertex,
                everywhere(0.5f, 1e-5f) },
            { "UDIM 1001 misses it", sceneOf({ heightField(8, 0.0f, 1.0f) }), "1001", true, perVertex,
                everywhere(0.0f, 0.0f) },
            { "no triangles", sceneOf({ meshOf({ { 0, 0, 0 }, { 0, 0, 1 }, { 0.5f, 0.5f }, {} }) }), "1001", true,
                perVertex, everywhere(0.0f, 0.0f) },
        };
        rows.insert(rows.end(), some.begin(), some.end());
    }
    // Per pixel, a flat tangent-space map keeps the dome's own normals; a world-space map pointing up everywhere
    // replaces them and flattens it.
    rows.push_back({ "a dome under a flat tangent-space map", sceneOf({ heightField(16, 0.5f) }), "1001", true, 0,
        middle(true), "flat.png", false });
    rows.push_back({ "a dome under a world-space map pointing up", sceneOf({ heightField(16, 0.5f) }), "1001", true, 0,
        everywhere(0.5f, 1e-4f), "flat.png", true });
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + (row.perVertex ? " per vertex" : " per pixel"));
        // Context, baker and bag are new for each row, so no setting carries over to the next.
        FakeBakingContext context;
        auto flat = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(8, 8, Image::RGBA8)));
        // Red and green at 0x80 are about the middle of their range and blue is full, the usual
        // encoding of a normal along +z.
        for (int y = 0; y < 8; ++y)
            for (int i = 0; i < 8; ++i)
                std::memcpy(flat->row(y) + 4 * i, "\x80\x80\xff\xff", 4);
        context.images.insert("flat.png", flat);
        CurvatureMapBaker baker;
        // Comes before properties() so that the bag holds its entries when values are set.
        baker.initProperties();
        const QSharedPointer<BakerProperties> bag = baker.properties();
        // The size is given as powers of two: 6 means 2^6 = 64 texels a side, as checked after the
        // bake.
        bag->setValue("AbstractMapBaker.OutputSize", QSize(6, 6));
        // Dilation and diffusion are off so that the checks see only what the triangles drew.
        bag->setValue("AbstractMapBaker.DilationWidth", 0);
        bag->setValue("AbstractMapBaker.ApplyDiffusion", false);
        bag->setValue("AbstractMapBaker.UDIMNumber", row.udim);
        bag->setValue("CurvatureMapBaker.PerVertex", row.perVertex);
        bag->setValue("CurvatureMapBaker.EnableSeams", row.seams);
        bag->setValue("NormalMap", QString::fromLatin1(row.normalMap));
        bag->setValue("NormalWP", row.worldSpace);
        ASSERT_TRUE(manager.bakeLowPoly(&context, &baker, row.scene.get()));
        const SurfacePtr result = baker.result();
        ASSERT_TRUE(result);
        ASSERT_EQ(result->size(), QSize(64, 64));
        // Checked before row.check, because texel() reinterprets the row bytes as floats.
        ASSERT_EQ(result->format(), Image::LUM32F);
        row.check(result);
    }
}

TEST(CurvatureMapBaker, ProgramsPassTheReferenceCompiler)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/glslangValidator")))
        GTEST_SKIP() << "glslangValidator is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const CurvatureProgramSources& program : curvatureProgramSources()) {
        SCOPED_TRACE(program.name);
        // With -l the validator also links the stages, so a fragment input that does not match the
        // vertex output is reported too.
        QStringList arguments { QStringLiteral("-l") };
        for (const auto& [extension, source] :
            { std::make_pair("vert", program.vertex), std::make_pair("frag", program.fragment) }) {
            // The validator takes the shader stage from the file extension, vert or frag.
            const QString path = dir.filePath(QStringLiteral("%1.%2").arg(program.name, extension));
            // The file object ends with each pass of the loop, which flushes and closes it before
            // the validator starts.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(source);
            arguments << path;
        }
        QProcess validator;
        validator.start(QStringLiteral("glslangValidator"), arguments);
        ASSERT_TRUE(validator.waitForFinished(60000));
        EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString();
    }
}

TEST(CurvatureMapBaker, WideMapsAreTwoTiles)
{
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    if (manager.bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    for (int perVertex : { 1, 0 }) {
        SCOPED_TRACE(perVertex ? "per vertex" : "per pixel");
        RecordingContext context;
        CurvatureMapBaker baker;
        baker.initProperties();
        const QSharedPointer<BakerProperties> bag = baker.properties();
        // 2^11 by 2^10 is 2048 x 1024 texels.
        bag->setValue("AbstractMapBaker.OutputSize", QSize(11, 10));
        bag->setValue("AbstractMapBaker.DilationWidth", 0);
        bag->setValue("AbstractMapBaker.ApplyDiffusion", false);
        bag->setValue("CurvatureMapBaker.PerVertex", perVertex);
        // A plane has the same value 0.5 throughout, so a deviation at the join cannot be mistaken
        // for shape.
        const std::shared_ptr<Scene> scene = sceneOf({ heightField(4, 0.0f) });
        ASSERT_TRUE(manager.bakeLowPoly(&context, &baker, scene.get()));
        const SurfacePtr result = baker.result();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->size(), QSize(2048, 1024));
        // The per-pixel bake draws its normals first, in tiles of their own.
        const std::vector<float> curvatureSteps(context.progress.end() - 2, context.progress.end());
        // Progress is reported as each tile starts: 0 of 2, then 1 of 2. Only the last two entries
        // are compared, which suits both modes.
        EXPECT_EQ(curvatureSteps, (std::vector<float> { 0.0f, 0.5f }));
        // The tiles meet between columns 1023 and 1024, which is why the sampled columns include
        // 1022 to 1025.
        EXPECT_EQ(context.tiles, 2);
        // No seam where the tiles meet.
        for (int x : { 100, 1022, 1023, 1024, 1025, 2000 })
            for (int y : { 1, 512, 1022 })
                EXPECT_NEAR(texel(result, x, y), 0.5f, 1e-5f) << x << "," << y;
    }
}

} // namespace
} // namespace Qvx::test
