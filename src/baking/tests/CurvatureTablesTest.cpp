#include "baking/src/CurvatureTables.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeUtilities.h"
#include "baking/src/CollectMeshDataVisitor.h"
#include "baking/src/CurvatureProperties.h"
#include "baking/src/Scene.h"
#include "baking/src/SceneMesh.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// A scene mesh over vectors it keeps alive; normals may be empty.
SceneMesh meshOf(const std::vector<float>& positions, const std::vector<float>& normals, const std::vector<float>& uvs,
    const std::vector<std::uint32_t>& indices)
{
    auto p = std::make_shared<std::vector<float>>(positions);
    auto n = std::make_shared<std::vector<float>>(normals);
    auto t = std::make_shared<std::vector<float>>(uvs);
    auto i = std::make_shared<std::vector<std::uint32_t>>(indices);
    SceneMesh mesh(std::uint32_t(positions.size() / 3), "mesh");
    mesh.setAttribute(Position, p->data(), 3, [p] {});
    if (!normals.empty())
        mesh.setAttribute(Normal, n->data(), 3, [n] {});
    mesh.setAttribute(UV0, t->data(), 2, [t] {});
    mesh.setIndices(i->data(), std::uint32_t(indices.size()), [i] {});
    mesh.setFlags(2);
    return mesh;
}

// The unit cube [-1, 1]³ as six faces of two triangles, facing out. Split: four vertices per face with the
// face normal and their own UV square per face; averaged: eight corners with the corner direction as normal.
SceneMesh cube(bool split)
{
    const int faces[6][4][3] = { { { 1, -1, -1 }, { 1, 1, -1 }, { 1, 1, 1 }, { 1, -1, 1 } },
        { { -1, -1, -1 }, { -1, -1, 1 }, { -1, 1, 1 }, { -1, 1, -1 } },
        { { -1, 1, -1 }, { -1, 1, 1 }, { 1, 1, 1 }, { 1, 1, -1 } },
        { { -1, -1, -1 }, { 1, -1, -1 }, { 1, -1, 1 }, { -1, -1, 1 } },
        { { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 } },
        { { -1, -1, -1 }, { -1, 1, -1 }, { 1, 1, -1 }, { 1, -1, -1 } } };
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint32_t> indices;
    auto corner = [](const int* c) { return std::uint32_t((c[0] > 0) * 4 + (c[1] > 0) * 2 + (c[2] > 0)); };
    if (!split)
        for (std::uint32_t k = 0; k < 8; ++k) {
            const float c[3] = { k & 4 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 1 ? 1.0f : -1.0f };
            positions.insert(positions.end(), { c[0], c[1], c[2] });
            const float s = 1.0f / std::sqrt(3.0f);
            normals.insert(normals.end(), { c[0] * s, c[1] * s, c[2] * s });
            uvs.insert(uvs.end(), { 0.1f * float(k), 0.5f });
        }
    for (int f = 0; f < 6; ++f) {
        std::uint32_t at[4];
        for (int k = 0; k < 4; ++k) {
            const int* c = faces[f][k];
            if (!split) {
                at[k] = corner(c);
                continue;
            }
            at[k] = std::uint32_t(positions.size() / 3);
            positions.insert(positions.end(), { float(c[0]), float(c[1]), float(c[2]) });
            const float n[3] = { f == 0 ? 1.0f
                    : f == 1            ? -1.0f
                                        : 0.0f,
                f == 2       ? 1.0f
                    : f == 3 ? -1.0f
                             : 0.0f,
                f == 4       ? 1.0f
                    : f == 5 ? -1.0f
                             : 0.0f };
            normals.insert(normals.end(), { n[0], n[1], n[2] });
            uvs.insert(uvs.end(), { float(f) / 6.0f + float(k == 1 || k == 2) * 0.15f, float(k >= 2) * 0.15f });
        }
        indices.insert(indices.end(), { at[0], at[1], at[2], at[0], at[2], at[3] });
    }
    return meshOf(positions, normals, uvs, indices);
}

CurvatureMeshData gather(const std::vector<SceneMesh>& meshes)
{
    Scene scene;
    for (const SceneMesh& mesh : meshes)
        scene.addMesh(mesh);
    CollectMeshDataVisitor visitor(0);
    scene.accept(visitor);
    return visitor.data();
}

TEST(CurvatureTables, GatheringOffsetsTransformsAndNormalises)
{
    SceneMesh first
        = meshOf({ 0, 0, 0, 1, 0, 0, 0, 1, 0 }, { 0, 0, 1, 0, 0, 1, 0, 0, 1 }, { 0, 0, 1, 0, 0, 1 }, { 0, 1, 2 });
    // Scaled by (2, 1, 0.5) and moved by (1, 2, 3): normals take the inverse transpose and are renormalised.
    SceneMesh second
        = meshOf({ 1, 1, 1, 0, 0, 0, 1, 0, 0 }, { 1, 1, 1, 0, 0, 0, 0, 0, 2 }, { 0, 0, 1, 0, 0, 1 }, { 0, 1, 2 });
    second.setTransform({ 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 1, 2, 3, 1 });
    SceneMesh bare = meshOf({ 0, 0, 0, 1, 0, 0, 0, 1, 0 }, {}, { 0, 0, 1, 0, 0, 1 }, { 0, 1, 2 });
    SceneMesh otherRole = meshOf({ 0, 0, 0, 1, 0, 0, 0, 1, 0 }, {}, { 0, 0, 1, 0, 0, 1 }, { 0, 1, 2 });
    otherRole.setFlags(1);
    const CurvatureMeshData data = gather({ first, second, bare, otherRole });
    ASSERT_EQ(data.vertices.size(), 9u);
    ASSERT_EQ(data.triangles.size(), 3u);
    EXPECT_EQ(data.triangles[1], (std::array<std::uint32_t, 3> { 3, 4, 5 }));
    EXPECT_EQ(data.triangles[2], (std::array<std::uint32_t, 3> { 6, 7, 8 }));
    const CurvatureVertex& moved = data.vertices[3];
    EXPECT_FLOAT_EQ(moved.x, 3.0f);
    EXPECT_FLOAT_EQ(moved.y, 3.0f);
    EXPECT_FLOAT_EQ(moved.z, 3.5f);
    const float length = std::sqrt(0.25f + 1.0f + 4.0f);
    EXPECT_NEAR(moved.nx, 0.5f / length, 1e-6f);
    EXPECT_NEAR(moved.ny, 1.0f / length, 1e-6f);
    EXPECT_NEAR(moved.nz, 2.0f / length, 1e-6f);
    // A zero normal stays zero; (0, 0, 2) scaled by 2 becomes (0, 0, 4) and is renormalised.
    EXPECT_EQ(data.vertices[4].nx, 0.0f);
    EXPECT_EQ(data.vertices[4].nz, 0.0f);
    EXPECT_FLOAT_EQ(data.vertices[5].nz, 1.0f);
    // Without normals every vertex reads (1, 0, 0).
    EXPECT_EQ(data.vertices[7].nx, 1.0f);
    EXPECT_EQ(data.vertices[7].nz, 0.0f);
    EXPECT_EQ(data.vertices[8].u, 0.0f);
    EXPECT_EQ(data.vertices[8].v, 1.0f);
}

TEST(CurvatureTables, CubesWeldAndCreaseAsTheirNormalsSay)
{
    const CurvatureMeshData split = gather({ cube(true) });
    ASSERT_EQ(split.vertices.size(), 24u);
    std::vector<float> seams;
    CurvatureTables tables;
    buildCurvatureTables(split, &seams, &tables, 100.0f);
    EXPECT_EQ(tables.vertexTable.size(), 24u * 8u);
    // Every cube edge is a crease between faces laid apart in UV space: two segments each.
    ASSERT_EQ(seams.size(), 12u * 2u * 6u);
    for (std::size_t i = 2; i < seams.size(); i += 3)
        EXPECT_FLOAT_EQ(std::fabs(seams[i]), 1.0f) << i;
    std::set<float> welded(tables.vertexLookup.begin(), tables.vertexLookup.end());
    EXPECT_EQ(welded.size(), 24u);
    // Each corner's three vertices see the two other corners of each of its faces, minus nothing at the same
    // place: split vertices keep their own face's neighbours and the creases add the ones across.
    for (std::size_t w = 0; w < 24; ++w)
        EXPECT_GE(tables.vertexTable[8 * w + 7], 2.0f) << w;
    EXPECT_FLOAT_EQ(tables.vertexTable[0], 100.0f);

    const CurvatureMeshData smooth = gather({ cube(false) });
    seams.clear();
    buildCurvatureTables(smooth, &seams, &tables, 1.0f);
    EXPECT_TRUE(seams.empty());
    ASSERT_EQ(tables.vertexTable.size(), 64u);
    EXPECT_EQ(tables.widthExponent, 6);
    float entries = 0.0f;
    for (std::size_t w = 0; w < 8; ++w)
        entries += tables.vertexTable[8 * w + 7];
    // 18 edges (12 sides and 6 diagonals), each listed at both ends.
    EXPECT_EQ(entries, 36.0f);
    EXPECT_EQ(tables.connectivity.size(), 36u);
    EXPECT_FLOAT_EQ(tables.vertexTable[8 * 1 + 3], packedCoordinate(std::uint32_t(tables.vertexTable[7]), 6));
}

TEST(CurvatureTables, UvSplitsWeldAndDegenerateNeighboursDrop)
{
    // Two triangles sharing the edge (1, 0)-(0, 1) through copies that differ only in UV: one welded vertex each,
    // no crease.
    SceneMesh uvSplit = meshOf({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0 },
        { 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1 }, { 0, 0, 1, 0, 0, 1, 5, 5, 6, 6, 5, 6 },
        { 0, 1, 2, 3, 4, 5 });
    std::vector<float> seams;
    CurvatureTables tables;
    buildCurvatureTables(gather({ uvSplit }), &seams, &tables, 1.0f);
    EXPECT_TRUE(seams.empty());
    EXPECT_EQ(tables.vertexTable.size(), 4u * 8u);
    EXPECT_EQ(tables.vertexLookup[3], tables.vertexLookup[1]);
    EXPECT_EQ(tables.vertexLookup[5], tables.vertexLookup[2]);

    // Vertex 1 sits on vertex 0 with another normal: each is the other's neighbour at the same place, dropped.
    // The edges (1, 2) and (2, 0) meet at one place, so vertex 0 only learns of vertex 2 through the crease.
    SceneMesh pinched
        = meshOf({ 0, 0, 0, 0, 0, 0, 0, 1, 0 }, { 0, 0, 1, 1, 0, 0, 0, 0, 1 }, { 0, 0, 1, 0, 0, 1 }, { 0, 1, 2 });
    buildCurvatureTables(gather({ pinched }), nullptr, &tables, 1.0f);
    ASSERT_EQ(tables.vertexTable.size(), 3u * 8u);
    EXPECT_EQ(tables.vertexTable[7], 0.0f);
    EXPECT_EQ(tables.vertexTable[8 + 7], 1.0f);
    EXPECT_EQ(tables.vertexTable[16 + 7], 2.0f);
    EXPECT_EQ(tables.connectivity.size(), 3u);
}

TEST(CurvatureTables, PackedCoordinatesAndTableWidths)
{
    EXPECT_FLOAT_EQ(packedCoordinate(70, 6), 1.0f + 6.25f / 64.0f);
    EXPECT_FLOAT_EQ(packedCoordinate(0, 6), 0.25f / 64.0f);
    // A big mesh: 2 x 5000 welded vertices (a strip) widen the table past the minimum.
    CurvatureMeshData strip;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        strip.vertices.push_back({ float(i), 0, 0, 0, 0, 1, 0, 0 });
        strip.vertices.push_back({ float(i), 1, 0, 0, 0, 1, 0, 0 });
        if (i > 0) {
            const std::uint32_t a = 2 * i - 2, b = 2 * i - 1, c = 2 * i, d = 2 * i + 1;
            strip.triangles.push_back({ a, c, d });
            strip.triangles.push_back({ a, d, b });
        }
    }
    CurvatureTables tables;
    buildCurvatureTables(strip, nullptr, &tables, 1.0f);
    // h = max(20000, entries = 2 x 29997) = 59994: ceil(log2) 16, so 8.
    EXPECT_EQ(tables.widthExponent, 8);
}

TEST(CurvatureTables, PropertiesAndTheirRules)
{
    CurvatureProperties bag;
    bag.init();
    EXPECT_EQ(bag.value("CurvatureMapBaker.PerVertex").toInt(), 0);
    EXPECT_EQ(bag.value("InvertGreen").toInt(), 1);
    EXPECT_DOUBLE_EQ(bag.value("CurvatureMapBaker.CurvMult").toDouble(), 0.5);
    EXPECT_TRUE(bag.value("CurvatureMapBaker.EnableSeams").toBool());
    EXPECT_DOUBLE_EQ(bag.value("CurvatureMapBaker.SeamsPower").toDouble(), 1.0);
    auto enabled = [&](const char* key) { return bag.property(key) && bag.property(key)->isEnabled(); };
    EXPECT_TRUE(enabled("NormalMap"));
    EXPECT_FALSE(enabled("NormalWP"));
    EXPECT_FALSE(enabled("InvertGreen"));
    bag.setValue("NormalMap", QStringLiteral("map.png"));
    EXPECT_TRUE(enabled("NormalWP"));
    EXPECT_TRUE(enabled("InvertGreen"));
    bag.setValue("NormalWP", true);
    EXPECT_FALSE(enabled("InvertGreen"));
    bag.setValue("NormalWP", false);
    bag.setValue("CurvatureMapBaker.PerVertex", 1);
    EXPECT_FALSE(enabled("NormalMap"));
    EXPECT_FALSE(enabled("NormalWP"));
    EXPECT_FALSE(enabled("InvertGreen"));
    bag.setValue("NormalMap", QString());
    bag.setValue("CurvatureMapBaker.PerVertex", 0);
    EXPECT_TRUE(enabled("NormalMap"));
    EXPECT_FALSE(enabled("NormalWP"));
    bag.setValue("CurvatureMapBaker.EnableSeams", false);
    EXPECT_FALSE(enabled("CurvatureMapBaker.SeamsPower"));
    bag.setValue("CurvatureMapBaker.EnableSeams", true);
    EXPECT_TRUE(enabled("CurvatureMapBaker.SeamsPower"));
}

} // namespace
} // namespace Qvx::test
