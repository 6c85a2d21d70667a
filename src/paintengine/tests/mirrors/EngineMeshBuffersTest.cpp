// The engine's vertices of scene meshes: triangles beyond the unit square of UV come into it, as the viewer
// repeats the texture over them.

#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "renderer/tests/MeshFixtures.h"
#include "resources/src/MeshBuffers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Qvx::MeshBuffers;
using Qvx::PaintEngine::EngineMeshBuffers;
using Qvx::PaintEngine::EngineMeshVertex;

// Two triangles sharing the edge (1, 0)-(0, 1) in positions; their UVs as given.
MeshSpec twoTriangles(const std::vector<Eigen::Vector2f>& uvs, std::vector<std::array<unsigned, 3>> faces)
{
    MeshSpec spec;
    spec.positions = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } };
    spec.positions.resize(uvs.size(), Eigen::Vector3f(2, 2, 0));
    spec.uvs = uvs;
    spec.faces = std::move(faces);
    return spec;
}

struct FoldCase
{
    const char* name;
    std::vector<Eigen::Vector2f> uvs;
    std::vector<std::array<unsigned, 3>> faces;
    size_t vertices; // after the fold
};

class EngineMeshBuffersFoldTest : public ::testing::TestWithParam<FoldCase>
{
};

// Every triangle ends with its centre in the unit square, its shape in UV and its position unchanged; a vertex
// of triangles of different squares is copied, one of triangles of one square is not.
TEST_P(EngineMeshBuffersFoldTest, EveryTriangleLandsInTheUnitSquareWithItsShapeKept)
{
    const FoldCase& c = GetParam();
    const std::unique_ptr<aiMesh> mesh = makeMesh(twoTriangles(c.uvs, c.faces));
    MeshBuffers meshes;
    meshes.addMesh(mesh.get());
    const auto buffers = EngineMeshBuffers::fromMeshes(meshes, EngineMeshBuffers::Upload::CpuOnly);
    const std::vector<EngineMeshVertex>& v = buffers->vertices();
    const std::vector<uint32_t>& idx = buffers->indices();
    ASSERT_EQ(idx.size(), 3 * c.faces.size());
    EXPECT_EQ(v.size(), c.vertices);
    for (size_t t = 0; t < c.faces.size(); ++t) {
        float centre[2] = { 0, 0 };
        for (int k = 0; k < 3; ++k) {
            const EngineMeshVertex& got = v[idx[3 * t + k]];
            const unsigned source = c.faces[t][k];
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(got.position[a], mesh->mVertices[source][a]) << "triangle " << t;
            for (int a = 0; a < 2; ++a) {
                const float shift = got.uv[a] - c.uvs[source][a];
                EXPECT_EQ(shift, std::round(shift)) << "triangle " << t << " moves by whole squares";
                centre[a] += got.uv[a] / 3.f;
            }
        }
        for (int a = 0; a < 2; ++a) {
            EXPECT_GE(centre[a], 0.f) << "triangle " << t;
            EXPECT_LT(centre[a], 1.f) << "triangle " << t;
        }
        // The shape in UV: the edges of the triangle stay as they were.
        for (int k = 1; k < 3; ++k)
            for (int a = 0; a < 2; ++a)
                EXPECT_FLOAT_EQ(v[idx[3 * t + k]].uv[a] - v[idx[3 * t]].uv[a],
                    c.uvs[c.faces[t][k]][a] - c.uvs[c.faces[t][0]][a]);
    }
}

INSTANTIATE_TEST_SUITE_P(Uvs, EngineMeshBuffersFoldTest,
    ::testing::Values(FoldCase { "inTheUnitSquare", { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } },
                          { { 0, 1, 2 }, { 1, 3, 2 } }, 4 },
        FoldCase { "bothTwoSquaresRight", { { 2, 0 }, { 3, 0 }, { 2, 1 }, { 3, 1 } }, { { 0, 1, 2 }, { 1, 3, 2 } }, 4 },
        FoldCase { "negativeSquares", { { -1, -3 }, { -0.5f, -3 }, { -1, -2.5f }, { -0.5f, -2.5f } },
            { { 0, 1, 2 }, { 1, 3, 2 } }, 4 },
        // The shared edge's vertices belong to the first square; the second triangle, in the next one, gets copies.
        FoldCase { "sharedAcrossSquares", { { 0.2f, 0.2f }, { 0.9f, 0.2f }, { 0.2f, 0.9f }, { 2.9f, 0.9f } },
            { { 0, 1, 2 }, { 1, 3, 2 } }, 6 }),
    [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.name); });

} // namespace
