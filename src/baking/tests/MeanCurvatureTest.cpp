/*
 * Checks the mean curvature kernel on meshes with known curvature and against an external oracle
 * script. Each mesh goes through one helper, which builds the half-edges, runs the kernel over the
 * vertices in blocks and compares the result with the single-vertex function. A sphere gives a
 * known constant, and a sheared height field brings in obtuse triangles. Flat, border and split
 * vertices must read zero. Building the edges can add vertices, so counts and arrays are read from
 * the mesh only after that step.
 */
#include "baking/src/DirectedEdgeStructure.h"
#include "baking/src/MeanCurvatureKernel.h"
#include "baking/tests/support/AlignedMesh.h"
#include "baking/tests/support/LogCapture.h"
#include "baking/tests/support/Oracle.h"
#include "baking/tests/support/SphereMesh.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// A (n + 1)² grid over [0, 1]², sheared so that many triangles are obtuse, at height z(x, y).
IndexedMesh grid(int n, float shear, float (*z)(float, float))
{
    IndexedMesh mesh;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            // The shear moves each row sideways. At 0.6 the flat cell has edges (1, 0) and (0.6,
            // 1), so the angle at b in triangle a, b, c has a negative cosine and is obtuse.
            const float x = float(i) / float(n) + shear * float(j) / float(n);
            const float y = float(j) / float(n);
            mesh.positions.insert(mesh.positions.end(), { x, y, z(x, y), 1.0f });
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // A row holds n + 1 vertices. For n = 2 the first cell has a = 0, b = 1, c = 4 and d =
            // 3. Both triangles run counterclockwise in x and y, so their normals point towards
            // +z.
            const auto a = std::uint32_t(j * (n + 1) + i);
            const std::uint32_t b = a + 1, c = a + std::uint32_t(n) + 2, d = a + std::uint32_t(n) + 1;
            mesh.faces.insert(mesh.faces.end(), { a, b, c, a, c, d });
        }
    return mesh;
}

// Area-weighted face normals summed at the corners.
std::vector<float> vertexNormals(const IndexedMesh& mesh)
{
    std::vector<float> normals(3 * std::size_t(mesh.vertexCount()), 0.0f);
    for (std::size_t f = 0; f < mesh.faces.size(); f += 3) {
        const float* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = &mesh.positions[4 * std::size_t(mesh.faces[f + std::size_t(k)])];
        const float u[3] = { p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2] };
        const float v[3] = { p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2] };
        // The cross product is twice the triangle's area long. Adding it without normalising is
        // what weights the faces by area, and the sums are not brought to unit length either.
        const float n[3] = { u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0] };
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                normals[3 * std::size_t(mesh.faces[f + std::size_t(k)]) + std::size_t(c)] += n[c];
    }
    return normals;
}

std::vector<float> sphereNormals(const IndexedMesh& mesh)
{
    // On a sphere about the origin the normal points along the position, so the positions are
    // reused without their fourth component.
    std::vector<float> normals;
    for (std::size_t i = 0; i < mesh.positions.size(); i += 4)
        normals.insert(normals.end(), { mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2] });
    return normals;
}

// `stride` is the distance between rows and `take` the number of values kept, so positions with
// four floats can be written as three. Widening to double keeps each float exact.
QJsonArray rowsOf(const float* values, std::size_t count, int stride, int take)
{
    QJsonArray rows;
    for (std::size_t i = 0; i < count; ++i) {
        QJsonArray row;
        for (int k = 0; k < take; ++k)
            row << double(values[i * std::size_t(stride) + std::size_t(k)]);
        rows << row;
    }
    return rows;
}

// Builds the half-edges, runs the kernel on the global pool and checks it against the one-vertex function.
std::vector<float> curvatures(AlignedMesh& mesh, DirectedEdgeStructure& edges)
{
    // Must come first: splitting a vertex raises `vertexCount`, which sizes the output and the
    // kernel's range below.
    mesh.build(edges);
    // The fill value is far from any curvature expected here, so a vertex that the kernel skips
    // fails the comparison below.
    std::vector<float> values(mesh.vertexCount, -100.0f);
    MeanCurvatureKernel kernel(values.data(), mesh.positions, mesh.vertexCount, mesh.normals, edges);
    // One block per 1000 vertices, rounded up: the sphere's 2306 vertices need three blocks.
    EXPECT_EQ(kernel.blockStarts().size(), (mesh.vertexCount + 999) / 1000);
    kernel.run();
    // Exact equality is intended, as splitting the work into blocks must not change a single bit.
    // The values are read straight away, so `run` has to return only after its blocks are done.
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v)
        EXPECT_EQ(values[v], vertexMeanCurvature(mesh.positions, mesh.normals, edges, v)) << v;
    return values;
}

// The values cover the whole mesh, while `check` lists the vertex indices to be compared.
QJsonObject oracleCase(
    const char* name, const AlignedMesh& mesh, const std::vector<float>& values, const std::vector<int>& check)
{
    QJsonArray faces;
    for (std::uint32_t f = 0; f < mesh.faceCount; ++f)
        faces << QJsonArray { int(mesh.faces[3 * f]), int(mesh.faces[3 * f + 1]), int(mesh.faces[3 * f + 2]) };
    QJsonArray valueList;
    for (float v : values)
        valueList << double(v);
    QJsonArray checked;
    for (int v : check)
        checked << v;
    return { { "name", name }, { "positions", rowsOf(mesh.positions, mesh.vertexCount, 4, 3) }, { "faces", faces },
        { "normals", rowsOf(mesh.normals, mesh.vertexCount, 3, 3) }, { "values", valueList }, { "check", checked } };
}

TEST(MeanCurvature, SphereAndObtuseHeightFieldAgainstTheCotangentLaplacian)
{
    const IndexedMesh sphere = subdividedSphere(24);
    AlignedMesh round(sphere.positions, sphere.faces, sphereNormals(sphere));
    DirectedEdgeStructure sphereEdges;
    // Installed before the build, so that a message from the edge structure or the kernel on this
    // closed mesh fails the test.
    LogCapture log;
    const std::vector<float> onSphere = curvatures(round, sphereEdges);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    // 4 * 576 + 2 = 2306. A higher count would mean that the build had split a vertex.
    ASSERT_EQ(round.vertexCount, 4u * 24u * 24u + 2u);
    double mean = 0.0;
    // The kernel gives the sum of the two principal curvatures, not their half: 1 + 1 = 2 on a
    // unit sphere. Single vertices may be 10 percent off, but the average only 1 percent.
    for (float v : onSphere) {
        EXPECT_GT(v, 1.8f);
        EXPECT_LT(v, 2.2f);
        mean += double(v);
    }
    EXPECT_NEAR(mean / double(onSphere.size()), 2.0, 0.02);
    std::vector<int> everyVertex(onSphere.size());
    for (std::size_t i = 0; i < everyVertex.size(); ++i)
        everyVertex[i] = int(i);

    const int n = 12;
    const IndexedMesh bumps = grid(n, 0.6f, [](float x, float y) { return 0.2f * std::sin(3 * x) * std::cos(2 * y); });
    AlignedMesh field(bumps.positions, bumps.faces, vertexNormals(bumps));
    DirectedEdgeStructure fieldEdges;
    const std::vector<float> onField = curvatures(field, fieldEdges);
    // The rim is left out, which leaves 11 * 11 = 121 of the 169 vertices. The first is index 14.
    std::vector<int> interior;
    for (int j = 1; j < n; ++j)
        for (int i = 1; i < n; ++i)
            interior.push_back(j * (n + 1) + i);
    expectOracleAgrees("curvature_oracle.py",
        { oracleCase("sphere", round, onSphere, everyVertex), oracleCase("field", field, onField, interior) });
}

TEST(MeanCurvature, FlatBorderAndSplitVerticesReadZero)
{
    const IndexedMesh flat = grid(6, 0.45f, [](float, float) { return 0.0f; });
    AlignedMesh plane(flat.positions, flat.faces, vertexNormals(flat));
    DirectedEdgeStructure planeEdges;
    // The sheared coordinates are rounded, so the flat grid gets a small tolerance where the cases
    // below must be exactly zero.
    for (float v : curvatures(plane, planeEdges))
        EXPECT_NEAR(v, 0.0f, 1e-5f);

    // All three vertices of a lone triangle lie on the border.
    AlignedMesh triangle({ 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1 }, { 0, 1, 2 }, { 0, 0, 1, 0, 0, 1, 0, 0, 1 });
    DirectedEdgeStructure triangleEdges;
    for (float v : curvatures(triangle, triangleEdges))
        EXPECT_EQ(v, 0.0f);

    // The bow-tie's pinch vertex is split; the copy has no leaving half-edge.
    AlignedMesh bowTie({ 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, -1, 0, 0, 1, 0, -1, 0, 1 }, { 0, 1, 2, 0, 3, 4 },
        { 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1 });
    DirectedEdgeStructure bowTieEdges;
    LogCapture log;
    const std::vector<float> onBowTie = curvatures(bowTie, bowTieEdges);
    // Five vertices go in and six come out. Asserting the size first also guards the read of index
    // 5.
    ASSERT_EQ(onBowTie.size(), 6u);
    EXPECT_EQ(onBowTie[5], 0.0f);
    // The copy is vertex 5, so its normal starts at float 15. It must carry over the (0, 0, 1) of
    // the vertex it was split from.
    EXPECT_EQ(bowTie.normals[15], 0.0f);
    EXPECT_EQ(bowTie.normals[17], 1.0f);
}

} // namespace
} // namespace Qvx::test
