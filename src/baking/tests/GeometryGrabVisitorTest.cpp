/*
 * Builds small scenes of triangle fans, lets a GeometryGrabVisitor walk them, and compares the
 * arrays it filled with values worked out by hand. The caller owns those arrays and sizes them
 * before the visit, at four floats per vertex for positions and tangents, three for normals and
 * two for uvs. They start out holding values no result should have, so an element that was skipped
 * or left alone shows up. One test drives the colour generators directly, without a scene.
 */
#include "baking/src/GeometryGrabVisitor.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/ColorGenerator.h"
#include "baking/src/MeshNames.h"
#include "baking/src/Scene.h"
#include "baking/tests/support/LogCapture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// Flat arrays, two floats per vertex for uvs and three for the others.
struct Streams
{
    std::vector<float> positions, normals, tangents, colors, uvs;
};

// A fan of n vertices (n - 2 triangles) with the given streams; empty ones are left out.
SceneMesh fan(const char* name, int n, const Streams& streams, const char* source = "")
{
    // The mesh is handed raw pointers, so the data moves into a shared block; each callback passed
    // along with a pointer holds a reference that keeps the block alive after this function
    // returns.
    auto kept = std::make_shared<std::pair<Streams, std::vector<std::uint32_t>>>();
    kept->first = streams;
    // For n = 4 this gives (0, 1, 2) and (0, 2, 3); the list must be complete before its data() is
    // taken below, since growing it could move it.
    for (int k = 1; k + 1 < n; ++k)
        kept->second.insert(kept->second.end(), { 0u, std::uint32_t(k), std::uint32_t(k + 1) });
    SceneMesh mesh(std::uint32_t(n), name);
    auto set = [&](int slot, std::vector<float>& data, int components) {
        if (!data.empty())
            mesh.setAttribute(slot, data.data(), components, [kept] {});
    };
    set(Position, kept->first.positions, 3);
    set(Normal, kept->first.normals, 3);
    set(Tangent, kept->first.tangents, 3);
    set(Color, kept->first.colors, 3);
    set(UV0, kept->first.uvs, 2);
    mesh.setIndices(kept->second.data(), std::uint32_t(kept->second.size()), [kept] {});
    mesh.setSourceName(source);
    return mesh;
}

// Vertex i sits at (i, i % 2, i / 2). Normals and tangents are deliberately not of unit length, so
// that normalising them, or not, changes the result.
Streams full(int n)
{
    Streams s;
    for (int i = 0; i < n; ++i) {
        s.positions.insert(s.positions.end(), { float(i), float(i % 2), 0.5f * float(i) });
        s.normals.insert(s.normals.end(), { 1, 1, 1 });
        s.tangents.insert(s.tangents.end(), { 1, -1, 0 });
        s.colors.insert(s.colors.end(), { 0.1f * float(i), 0.2f, 0.3f });
        s.uvs.insert(s.uvs.end(), { 0.1f * float(i), 0.5f });
    }
    return s;
}

TEST(GeometryGrabVisitor, GathersTwoMeshesInOneNumbering)
{
    Scene scene;
    SceneMesh first = fan("Body_high", 3, full(3));
    // Scaled by (2, 1, 0.5), moved by (1, 0, 0): normals through the inverse transpose, unit length; tangents
    // through the same matrix, keeping the length it gives them.
    first.setTransform({ 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 1, 0, 0, 1 });
    scene.addMesh(first);
    Streams noTangents = full(4);
    noTangents.tangents.clear();
    // The first normal of this mesh has length zero, where dividing by the length would give NaN.
    noTangents.normals = { 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1 };
    scene.addMesh(fan("Other", 4, noTangents));
    // Room for 1 + 2 triangles and 3 + 4 vertices, with one key per triangle.
    std::vector<std::uint32_t> triangles(9, 99), keys(3, 99);
    std::vector<float> positions(28, -1), normals(21, -1), tangents(28, 42), colors(21, -1), uvs(14, -1);
    GeometryGrabVisitor visitor(triangles.data(), positions.data(), normals.data(), tangents.data(), nullptr,
        colors.data(), uvs.data(), keys.data(), VertexColor, Random, 0, 0);
    LogCapture log;
    scene.accept(visitor);

    // The second fan's indices are shifted by the three vertices before it: (0, 2, 3) becomes (3,
    // 5, 6).
    EXPECT_EQ(triangles, (std::vector<std::uint32_t> { 0, 1, 2, 3, 4, 5, 3, 5, 6 }));
    // The output pointers advance as they write and end one past the last element.
    EXPECT_EQ(visitor.trianglesOut, triangles.data() + 9);
    EXPECT_EQ(visitor.positionsOut, positions.data() + 28);
    // The key hashes the name without its "_high" ending; both triangles of the other mesh share
    // one key.
    EXPECT_EQ(keys[0], murmurHash3("Body", 4));
    EXPECT_EQ(keys[1], keys[2]);
    // Vertex 2 of the first mesh: (2, 0, 1) scaled and moved.
    EXPECT_EQ(positions[8], 5.0f);
    // Vertex 2 starts at float 4 * 2 = 8. Its z is 1 * 0.5, and w is filled in with 1.
    EXPECT_EQ(positions[10], 0.5f);
    EXPECT_EQ(positions[11], 1.0f);
    // The inverse transpose of the scale is (0.5, 1, 2), which takes the normal (1, 1, 1) to (0.5,
    // 1, 2) before it is normalised.
    const float length = std::sqrt(0.25f + 1.0f + 4.0f);
    EXPECT_NEAR(normals[0], 0.5f / length, 1e-6f);
    EXPECT_NEAR(normals[2], 2.0f / length, 1e-6f);
    EXPECT_FLOAT_EQ(tangents[0], 0.5f);
    EXPECT_FLOAT_EQ(tangents[1], -1.0f);
    // The fourth tangent component is not written for a mesh that has tangents.
    EXPECT_EQ(tangents[3], 42.0f);
    // A zero normal stays zero.
    EXPECT_EQ(normals[9], 0.0f);
    EXPECT_EQ(normals[11], 0.0f);
    // The second mesh has no tangents: zeros and one warning naming it.
    for (int v = 3; v < 7; ++v)
        EXPECT_EQ(tangents[std::size_t(4 * v)], 0.0f);
    EXPECT_EQ(log.lines, QStringList { "1||Could not find vertex tangents in mesh Other" });
    log.lines.clear();
    // One mesh with tangents is enough; a scene of the other alone is not complete.
    EXPECT_TRUE(visitor.isComplete());
    Scene alone;
    alone.addMesh(fan("Other", 4, noTangents));
    // This visitor writes over the start of the first one's arrays, so the array checks come
    // before it, while bounds() below must still answer for the first scene.
    GeometryGrabVisitor second(triangles.data(), positions.data(), nullptr, tangents.data(), nullptr, nullptr, nullptr,
        nullptr, NoColor, Random, 0, 0);
    alone.accept(second);
    EXPECT_FALSE(second.isComplete());
    // Minimum corner, then maximum: x reaches 5 in the transformed mesh, z reaches 1.5 at vertex 3
    // of the other.
    const std::array<float, 6> bounds { 0, 0, 0, 5, 1, 1.5f };
    EXPECT_EQ(visitor.bounds(), bounds);
}

TEST(GeometryGrabVisitor, ColoursPerMeshPerSourceAndCompleteness)
{
    struct Row
    {
        const char* what;
        ColorMode mode;
        ColorGeneratorKind kind;
        std::vector<const char*> sources;
        bool colorOutput;
        // Per triangle, red green blue.
        std::vector<std::array<float, 3>> expected;
        bool complete;
    };
    // Grey level k of 4 is (k + 0.5) / 4, so 0.125 comes first. With two hues, "b" takes red and
    // "a" cyan, because "b" is met first.
    const std::vector<Row> rows {
        { "grey levels per mesh", PerMesh, Grayscale, { "", "", "", "", "" }, true,
            { { 0.125f, 0.125f, 0.125f }, { 0.375f, 0.375f, 0.375f }, { 0.625f, 0.625f, 0.625f },
                { 0.875f, 0.875f, 0.875f }, { 0, 0, 0 } },
            true },
        { "hues per source, in order of first use", PerSource, HueShift, { "b", "a", "b" }, true,
            { { 1, 0, 0 }, { 0, 1, 1 }, { 1, 0, 0 } }, true },
        { "mesh id colours never complete", MeshColor, Random, { "" }, true, { { 0.25f, 0.5f, 0.75f } }, false },
        { "no colour", NoColor, Random, { "" }, false, {}, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene scene;
        for (const char* source : row.sources) {
            SceneMesh mesh = fan("m", 3, full(3), source);
            mesh.setIdColor(0.25f, 0.5f, 0.75f, 1);
            scene.addMesh(mesh);
        }
        const std::size_t n = row.sources.size();
        std::vector<std::uint32_t> triangles(3 * n);
        // One colour per triangle here, not per vertex as with VertexColor.
        std::vector<float> positions(12 * n), colors(3 * n, -1);
        // Grey levels of 4 steps over 5 meshes: the fifth passes 1 and reads black.
        const int count = row.mode == PerMesh ? 4 : 2;
        GeometryGrabVisitor visitor(triangles.data(), positions.data(), nullptr, nullptr, nullptr,
            row.colorOutput ? colors.data() : nullptr, nullptr, nullptr, row.mode, row.kind, count, 0);
        scene.accept(visitor);
        EXPECT_EQ(visitor.isComplete(), row.complete);
        for (std::size_t t = 0; t < row.expected.size(); ++t)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(colors[3 * t + std::size_t(c)], row.expected[t][std::size_t(c)], 2e-3f) << t << "," << c;
    }
}

TEST(GeometryGrabVisitor, GeneratorsStepAndStayInRange)
{
    HSLColorGenerator hues(4, 0, 1, 0.5f, 1);
    for (float expected : { 0.0f, 0.25f, 0.5f, 0.75f }) {
        const QColor c = hues.next();
        // QColor reports a negative hue for achromatic colours.
        EXPECT_NEAR(c.hslHueF() < 0 ? 0.0 : c.hslHueF(), expected, 1e-3);
        EXPECT_NEAR(c.hslSaturationF(), 1.0, 1e-3);
        EXPECT_NEAR(c.lightnessF(), 0.5, 1e-3);
    }
    // The fifth hue is exactly 1, on the boundary, and is drawn without a check.
    hues.next();
    // The sixth colour's hue passed 1.
    const QColor past = hues.next();
    EXPECT_EQ(past.redF(), 0.0);
    EXPECT_EQ(past.greenF(), 0.0);
    EXPECT_EQ(past.blueF(), 0.0);

    // Equal seeds must give equal sequences, so both generators are drawn once per round.
    RandomColorGenerator a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        const QColor x = a.next();
        EXPECT_EQ(x, b.next());
        for (int channel : { x.red(), x.green(), x.blue() }) {
            EXPECT_GE(channel, 0);
            EXPECT_LE(channel, 255);
        }
        EXPECT_EQ(x.alpha(), 255);
    }
}

TEST(GeometryGrabVisitor, AMeshWithoutPositionsKeepsTheOthersAligned)
{
    Scene scene;
    Streams bare = full(3);
    bare.positions.clear();
    scene.addMesh(fan("bare", 3, bare));
    scene.addMesh(fan("next", 3, full(3)));
    std::vector<std::uint32_t> triangles(6);
    std::vector<float> positions(24, -1);
    GeometryGrabVisitor visitor(triangles.data(), positions.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, NoColor, Random, 0, 0);
    LogCapture log;
    scene.accept(visitor);
    // The mesh without positions still takes up its three vertices, filled with (0, 0, 0, 1).
    EXPECT_EQ(positions[0], 0.0f);
    EXPECT_EQ(positions[3], 1.0f);
    // The second mesh's vertex 1 sits at (1, 1, 0.5), where its indices say.
    EXPECT_EQ(triangles[4], 4u);
    EXPECT_EQ(positions[16], 1.0f);
    EXPECT_EQ(positions[18], 0.5f);
    EXPECT_EQ(log.lines, QStringList { "1||Could not find vertex positions in mesh bare" });
}

} // namespace
} // namespace Qvx::test
