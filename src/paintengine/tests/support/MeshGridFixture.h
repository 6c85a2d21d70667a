#pragma once

// A flat grid mesh of n x n cells over the unit square, two triangles a cell (cell (i, j) holds triangles
// 2 (j n + i) and 2 (j n + i) + 1), with UV = (x, y) and z = 0, as a scene mesh and as engine vertices.

#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/strokes/EngineRoiBlockMask.h"
#include "paintengine/tests/support/PaintEngineFixture.h"
#include "renderer/tests/MeshFixtures.h"

#include <vector>

namespace Qvx::PaintEngine::Test {

inline MeshSpec gridSpec(unsigned n, float scale = 1.f)
{
    MeshSpec spec;
    for (unsigned y = 0; y <= n; ++y)
        for (unsigned x = 0; x <= n; ++x) {
            const float u = float(x) / float(n);
            const float v = float(y) / float(n);
            spec.positions.emplace_back(u * scale, v * scale, 0.f);
            spec.uvs.emplace_back(u, v);
            spec.normals.emplace_back(0.f, 0.f, 1.f);
        }
    for (unsigned y = 0; y < n; ++y)
        for (unsigned x = 0; x < n; ++x) {
            const unsigned a = y * (n + 1) + x;
            spec.faces.push_back({ a, a + 1, a + n + 2 });
            spec.faces.push_back({ a, a + n + 2, a + n + 1 });
        }
    return spec;
}

inline std::unique_ptr<EngineMeshBuffers> gridBuffers(
    unsigned n, EngineMeshBuffers::Upload upload = EngineMeshBuffers::Upload::Gpu)
{
    const MeshSpec spec = gridSpec(n);
    std::vector<EngineMeshVertex> vertices(spec.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        for (int a = 0; a < 3; ++a)
            vertices[i].position[a] = spec.positions[i][a];
        vertices[i].uv[0] = spec.uvs[i].x();
        vertices[i].uv[1] = spec.uvs[i].y();
    }
    std::vector<uint32_t> indices;
    for (const auto& f : spec.faces)
        indices.insert(indices.end(), { f[0], f[1], f[2] });
    return std::make_unique<EngineMeshBuffers>(std::move(vertices), std::move(indices), upload);
}

inline EngineStampsCoverageMask coverageMaskOf(int32_t columns, int32_t rows, int32_t shift)
{
    EngineStampsCoverageMask mask;
    mask.columns = columns;
    mask.rows = rows;
    mask.shift = shift;
    mask.init();
    return mask;
}

// The GL fixture with a vertex array bound, which element-buffer bindings and draws need.
class MeshStampGlTest : public PaintEngineGlTest
{
protected:
    void SetUp() override
    {
        PaintEngineGlTest::SetUp();
        if (HasFatalFailure())
            return;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
    }
    void TearDown() override
    {
        if (vao) {
            glBindVertexArray(0);
            glDeleteVertexArrays(1, &vao);
        }
        PaintEngineGlTest::TearDown();
    }

    GLuint vao = 0;
};

} // namespace Qvx::PaintEngine::Test
