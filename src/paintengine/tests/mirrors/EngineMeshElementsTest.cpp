/*
 * Checks how a mesh is split into connected elements, by vertex position and by UV, and how
 * triangles find their neighbours across edges. The buffers are made for the CPU only, so these
 * tests need no GL context. Vertices are first sorted into classes of equal keys, with positions
 * compared by bit pattern and UVs by float equality, and triangles that share a class belong to
 * one element. Small meshes are compared with partitions known by hand, random ones with the
 * verdict of a Python script that reads them from a text file.
 */
#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EngineMeshElementsBase.h"
#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Upload = EngineMeshBuffers::Upload;

// Sets position and UV only; the tests here read no other vertex field.
EngineMeshVertex vertex(float x, float y, float z, float u, float v)
{
    EngineMeshVertex out;
    out.position[0] = x;
    out.position[1] = y;
    out.position[2] = z;
    out.uv[0] = u;
    out.uv[1] = v;
    return out;
}

// Copies each element's range, first up to but not including end, out of the shared triangle list.
// Elements keep their order, so comparing two partitions also compares which element comes first.
std::vector<std::vector<uint32_t>> partition(EngineMeshElementsBase& elements)
{
    std::vector<std::vector<uint32_t>> out;
    const std::vector<uint32_t>& triangles = elements.elementTriangles();
    for (const auto& e : elements.elements())
        out.emplace_back(triangles.begin() + e.first, triangles.begin() + e.end);
    return out;
}

using Partition = std::vector<std::vector<uint32_t>>;

// Tiny meshes whose parts are known by hand, by position and by UV.
TEST(EngineMeshElements, TinyMeshesSplitByPositionAndByUv)
{
    const float nz = -0.0f;
    // The partitions list triangle numbers per element, not vertex numbers.
    struct Case
    {
        const char* name;
        std::vector<EngineMeshVertex> vertices;
        std::vector<uint32_t> indices;
        Partition byPosition;
        Partition byUv;
    };
    // In the first case vertices 1 and 3 both lie at (1, 0, 0), and that single shared corner
    // joins the triangles by position, while their UVs (0.1, 0) and (0.5, 0.5) keep them apart. In
    // the last case the lone vertex gives no element, since elements are made of triangles.
    const std::vector<Case> cases = {
        { "two triangles touching at one vertex position (separate vertices)",
            { vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 0.1f, 0), vertex(0, 1, 0, 0, 0.1f), vertex(1, 0, 0, 0.5f, 0.5f),
                vertex(2, 0, 0, 0.6f, 0.5f), vertex(2, 1, 0, 0.6f, 0.6f) },
            { 0, 1, 2, 3, 4, 5 }, { { 0, 1 } }, { { 0 }, { 1 } } },
        { "a UV seam: same positions, different UVs",
            { vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 0.5f, 0), vertex(0, 1, 0, 0, 0.5f), vertex(1, 0, 0, 0.7f, 0),
                vertex(0, 1, 0, 0.7f, 0.5f), vertex(1, 1, 0, 1, 1) },
            { 0, 1, 2, 3, 5, 4 }, { { 0, 1 } }, { { 0 }, { 1 } } },
        { "+0 and -0 are two positions but one UV",
            { vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 0.1f, 0.2f), vertex(1, 1, 0, 0.3f, 0.3f), vertex(nz, 0, 0, nz, 0),
                vertex(-1, 0, 0, 0.8f, 0.8f), vertex(-1, -1, 0, 0.9f, 0.9f) },
            // -0 and the negative positions have the lowest bit patterns: their element comes first.
            { 0, 1, 2, 3, 4, 5 }, { { 1 }, { 0 } }, { { 0, 1 } } },
        { "an isolated triangle between two joined ones, listed in ascending order per element",
            { vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 0.1f, 0), vertex(0, 1, 0, 0, 0.1f), vertex(5, 5, 5, 0.5f, 0.5f),
                vertex(6, 5, 5, 0.6f, 0.5f), vertex(5, 6, 5, 0.5f, 0.6f), vertex(1, 1, 0, 0.1f, 0.1f) },
            { 0, 1, 2, 3, 4, 5, 1, 6, 2 }, { { 0, 2 }, { 1 } }, { { 0, 2 }, { 1 } } },
        { "a mesh without triangles", { vertex(0, 0, 0, 0, 0) }, {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineMeshBuffers mesh(c.vertices, c.indices, Upload::CpuOnly);
        // Both take a pointer to the mesh, which is declared first and so outlives them.
        EngineMeshElementsPos pos(&mesh);
        EngineMeshElementsUv uv(&mesh);
        EXPECT_EQ(pos.meshTriangleCount(), c.indices.size() / 3);
        EXPECT_EQ(pos.elementCount(), c.byPosition.size());
        EXPECT_EQ(partition(pos), c.byPosition);
        EXPECT_EQ(partition(uv), c.byUv);
        // Each triangle must have been given an element; a negative number would mean none.
        for (uint32_t t = 0; t < pos.meshTriangleCount(); ++t)
            EXPECT_GE(pos.elementOfTriangle()[t], 0);
    }
}

TEST(EngineMeshElements, VertexClassesFollowBitPatternsOrFloatEquality)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EngineMeshBuffers mesh({ vertex(0, 0, 0, 0, 0), vertex(-0.0f, 0, 0, -0.0f, 0), vertex(0, 0, 0, nan, 0),
                               vertex(nan, 0, 0, nan, 0), vertex(nan, 0, 0, 0.5f, 0.5f) },
        {}, Upload::CpuOnly);
    // The caller supplies the array, one entry per vertex. The second call below overwrites the
    // classes of the first.
    std::vector<uint32_t> classes(5);
    // Positions: 0 (vertices 0 and 2), -0 (1), NaN (3 and 4: the same bits).
    EXPECT_EQ(classifyVertices(EngineVertexKey::Position, mesh, classes.data()), 3u);
    // Class numbers themselves are not fixed by the test, only which vertices share one.
    EXPECT_EQ(classes[0], classes[2]);
    EXPECT_EQ(classes[3], classes[4]);
    EXPECT_NE(classes[0], classes[1]);
    EXPECT_NE(classes[0], classes[3]);
    EXPECT_NE(classes[1], classes[3]);
    // UVs: (0, 0) and (-0, 0) alike; each NaN its own; (0.5, 0.5).
    EXPECT_EQ(classifyVertices(EngineVertexKey::Uv, mesh, classes.data()), 4u);
    EXPECT_EQ(classes[0], classes[1]);
    // A NaN is not equal even to itself, so under float equality two vertices with the same NaN
    // bits still get separate classes.
    EXPECT_NE(classes[2], classes[3]);
    EXPECT_NE(classes[0], classes[2]);
    EXPECT_NE(classes[4], classes[0]);
}

// The bits as an integer keep apart what float text could blur: 0 gives 0 and -0 gives
// -2147483648. memcpy is the defined way to read them.
int32_t bitsOf(float f)
{
    int32_t i;
    std::memcpy(&i, &f, 4);
    return i;
}

// Random meshes with shared positions, shared UVs, signed zeros and NaN UVs, against networkx.
TEST(EngineMeshElements, RandomMeshesAgreeWithNetworkxComponents)
{
    const char* checker = LIMNEX_TEST_DATA_DIR "/check_mesh_elements.py";
    // The random suffix keeps test processes that run at the same time from writing one file.
    const std::string file = testing::TempDir() + "mesh-elements-" + std::to_string(std::random_device {}()) + ".txt";
    {
        // The enclosing block closes the stream, so the whole text is on disk before the script
        // reads it.
        std::ofstream out(file);
        std::mt19937 rng(54);
        // So few values make many vertices coincide, which gives the meshes something to join. NaN
        // comes last in the UV list, so the draw for v, taken from the first five, does not reach
        // it and only u can be NaN.
        const float coords[] = { 0.f, -0.0f, 1.f, 2.f, 0.5f };
        const float uvs[] = { 0.f, -0.0f, 0.25f, 0.5f, 1.f, std::numeric_limits<float>::quiet_NaN() };
        for (int m = 0; m < 40; ++m) {
            // 3 to 62 vertices and 0 to 49 triangles, so meshes without triangles occur too.
            const uint32_t vertexCount = 3 + rng() % 60;
            const uint32_t triangleCount = rng() % 50;
            std::vector<EngineMeshVertex> vertices;
            for (uint32_t v = 0; v < vertexCount; ++v)
                vertices.push_back(
                    vertex(coords[rng() % 5], coords[rng() % 5], coords[rng() % 3], uvs[rng() % 6], uvs[rng() % 5]));
            std::vector<uint32_t> indices;
            // Indices are drawn freely, so a triangle may repeat a vertex and some vertices may be
            // used by no triangle.
            for (uint32_t i = 0; i < 3 * triangleCount; ++i)
                indices.push_back(rng() % vertexCount);
            for (int kind = 0; kind < 2; ++kind) {
                EngineMeshBuffers mesh(vertices, indices, Upload::CpuOnly);
                std::unique_ptr<EngineMeshElementsBase> elements;
                if (kind == 0)
                    elements = std::make_unique<EngineMeshElementsPos>(&mesh);
                else
                    elements = std::make_unique<EngineMeshElementsUv>(&mesh);
                // Every element lists its triangles in ascending order, and the lists make up all triangles.
                const Partition parts = partition(*elements);
                // The sum finds triangles that are missing or listed too often.
                size_t total = 0;
                for (const auto& p : parts) {
                    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
                    total += p.size();
                }
                EXPECT_EQ(total, triangleCount);
                // One record per mesh and kind: this header with the two counts, a line per
                // vertex, a line per triangle, then the element number of each triangle on one
                // line. The script has to read the same order.
                out << "mesh " << (kind == 0 ? "pos" : "uv") << ' ' << vertexCount << ' ' << triangleCount << '\n';
                char u[64], v[64];
                for (const EngineMeshVertex& x : vertices) {
                    // Hexadecimal floats lose no digits. UVs are written as values because they
                    // are compared as floats, positions as bits because they are compared as bits.
                    std::snprintf(u, sizeof u, "%a", double(x.uv[0]));
                    std::snprintf(v, sizeof v, "%a", double(x.uv[1]));
                    out << bitsOf(x.position[0]) << ' ' << bitsOf(x.position[1]) << ' ' << bitsOf(x.position[2]) << ' '
                        << u << ' ' << v << '\n';
                }
                for (uint32_t t = 0; t < triangleCount; ++t)
                    out << indices[3 * t] << ' ' << indices[3 * t + 1] << ' ' << indices[3 * t + 2] << '\n';
                out << "elements";
                for (int32_t e : elements->elementOfTriangle())
                    out << ' ' << e;
                out << '\n';
            }
        }
    }
    const std::string command = "python3 '" + std::string(checker) + "' '" + file + "'";
    // Exit status 0 means that the script agrees. The check is not fatal, so the file is removed
    // after a mismatch as well.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::remove(file.c_str());
}

// Neighbours across each edge: a quad of two triangles shares its diagonal; a triangle with the same winding
// on a shared edge (a flipped neighbour) is not a neighbour.
TEST(EngineMeshElements, TriangleAdjacencyFindsTheOppositeWindingAcrossMergedPositions)
{
    // Quad 0-1-2, 0-2-3 with the second triangle on its own copies of vertices 0 and 2 (merged by position);
    // triangle 2 repeats edge 1-2 in the same winding.
    EngineMeshBuffers mesh({ vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 0, 0), vertex(1, 1, 0, 0, 0), vertex(0, 1, 0, 0, 0),
                               vertex(0, 0, 0, 0.5f, 0), vertex(1, 1, 0, 0.5f, 0), vertex(2, 0, 0, 0, 0) },
        { 0, 1, 2, 4, 5, 3, 1, 2, 6 }, Upload::CpuOnly);
    // Four entries per triangle: one for each edge in index order and a last one that is -1 here.
    // Triangle 0 runs from vertex 2 to 0 on its third edge and triangle 1 from 0 to 2 on its
    // first, so they name each other. Triangle 2 runs from 1 to 2 just as triangle 0 does, so
    // neither sees the other.
    const std::vector<int32_t> adjacency = triangleAdjacency(mesh);
    const std::vector<int32_t> expected = { -1, -1, 1, -1, /**/ 0, -1, -1, -1, /**/ -1, -1, -1, -1 };
    EXPECT_EQ(adjacency, expected);
}

} // namespace
} // namespace Qvx::PaintEngine
