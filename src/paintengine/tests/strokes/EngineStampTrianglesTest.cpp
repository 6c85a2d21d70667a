/*
 * Checks how stamp triangles become coverage and draw calls. The first tests need no GL: they
 * cover the byte sizes of the element stream, the integer UV boxes of triangles, the world boxes
 * and margins of stamps, and the blocks a point stamp marks. The GL tests then write triangle
 * indices into a ring buffer, compare them with the mesh's own indices, compare the coverage mask
 * with hand-computed blocks, and draw a range. Stream positions keep growing across writes, and
 * ringOffset() turns them into buffer offsets.
 */
#include "paintengine/src/strokes/EngineStampTriangles.h"

#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"
#include "paintengine/tests/support/MeshGridFixture.h"
#include "paintengine/tests/support/PaintEngineFixture.h"

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <climits>
#include <cstring>
#include <set>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using Test::coverageMaskOf;
using Test::gridBuffers;
using Upload = EngineMeshBuffers::Upload;

std::set<std::pair<int32_t, int32_t>> marked(const EngineStampsCoverageMask& mask)
{
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t y = 0; y < mask.rows; ++y)
        for (int32_t x = 0; x < mask.columns; ++x)
            if (mask.test(x, y))
                out.insert({ x, y });
    return out;
}

std::set<std::pair<int32_t, int32_t>> blocks(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            out.insert({ x, y });
    return out;
}

// Takes an offset in the buffer, not a stream position, and reads one contiguous piece, so a range
// across the ring's end needs two calls. The copy-read target leaves the array and element
// bindings alone.
std::vector<uint32_t> bufferWords(GLuint buffer, uint64_t offset, uint64_t bytes)
{
    std::vector<uint32_t> words(bytes / 4);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    glGetBufferSubData(GL_COPY_READ_BUFFER, GLintptr(offset), GLsizeiptr(bytes), words.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return words;
}

std::vector<uint32_t> indicesOf(const EngineMeshBuffers& mesh, const std::vector<uint32_t>& triangles)
{
    std::vector<uint32_t> out;
    for (uint32_t t : triangles)
        out.insert(out.end(), mesh.indices().begin() + 3 * t, mesh.indices().begin() + 3 * t + 3);
    return out;
}

TEST(EngineStampGeometrySizes, StreamAndEstimateFollowTheTriangleCount)
{
    struct Case
    {
        uint64_t triangles, streamBytes;
    };
    // The large counts come to 24 bytes per triangle: 1398112 x 24 = 33554688. 1398101 and 1398102
    // lie on either side of 32 MiB (33554424 and 33554448 bytes), and both give 33554496, the
    // first multiple of 192 above it. Meshes of 0 and 100 triangles both get 65664 bytes.
    for (const Case& c :
        { Case { 0, 65664 }, Case { 100, 65664 }, Case { 1000000, 33554496 }, Case { 1398101, 33554496 },
            Case { 1398102, 33554496 }, Case { 1398112, 33554688 }, Case { 10000000, 240000000 } })
        EXPECT_EQ(elementStreamBytes(c.triangles), c.streamBytes) << c.triangles;
    EXPECT_EQ(elementStreamCapacity(100), 787968u);
}

TEST(EngineStampGeometryBoxes, UvBoxesAreClampedAndRoundedUp)
{
    struct Case
    {
        const char* name;
        float uv[3][2];
        EngineTriangleUvBox box;
    };
    // Values are UV times 8192, with the maxima negated. Minima round down, 819.2 to 819, and
    // maxima go to the next integer above, 1638.4 to 1639 and an exact 512 to 513. The last two
    // boxes are clamped to 0 and 8192, and the last one has no width, as both its x values are 0.
    const Case cases[] = {
        { "inside", { { 0.1f, 0.1f }, { 0.2f, 0.1f }, { 0.1f, 0.2f } }, { 819, 819, -1639, -1639 } },
        { "a maximum on a block boundary rounds past it", { { 0, 0 }, { 0.0625f, 0 }, { 0, 0.0625f } },
            { 0, 0, -513, -513 } },
        { "beyond the square on both sides", { { -0.5f, 0.98f }, { 0.05f, 1.5f }, { -0.2f, 1.2f } },
            { 0, 8028, -410, -8192 } },
        { "wholly left of the square", { { -0.5f, 0.5f }, { -0.2f, 0.5f }, { -0.3f, 0.6f } }, { 0, 4096, 0, -4916 } },
    };
    for (const Case& c : cases) {
        const EngineTriangleUvBox b = triangleUvBox(c.uv[0], c.uv[1], c.uv[2]);
        EXPECT_EQ(b.x0, c.box.x0) << c.name;
        EXPECT_EQ(b.y0, c.box.y0) << c.name;
        EXPECT_EQ(b.negX1, c.box.negX1) << c.name;
        EXPECT_EQ(b.negY1, c.box.negY1) << c.name;
    }
}

TEST(EngineStampGeometryBoxes, StampBoxesMarginsAndVolumes)
{
    // Stamp space to world: scaled by 2 and moved by (1, 1, 1); the margin widens x and y by at most 0.25.
    Eigen::Matrix4f toWorld = Eigen::Matrix4f::Identity();
    toWorld.topLeftCorner<3, 3>() *= 2.f;
    toWorld.col(3).head<3>() = Eigen::Vector3f(1, 1, 1);
    const Eigen::Matrix4f toStamp = toWorld.inverse();
    // The expected box puts the stamp at 0 to 1 in x and y and at -0.5 to 0.5 in z. Doubled and
    // moved, that is 1 to 3 and 0 to 2, and only x and y get the 0.25 margin.
    const EngineStampBox box = stampWorldBox(toStamp.data(), 0.25f);
    EXPECT_TRUE(box.min.isApprox(Eigen::Vector3f(0.75f, 0.75f, 0.f), 1e-6f)) << box.min.transpose();
    EXPECT_TRUE(box.max.isApprox(Eigen::Vector3f(3.25f, 3.25f, 2.f), 1e-6f)) << box.max.transpose();
    // The box measures 2.5 x 2.5 x 2 = 12.5, a fifth of 62.5, so the two mesh volumes lie just on
    // either side of the limit.
    EXPECT_TRUE(isSmallStamp(box, 62.6f));
    EXPECT_FALSE(isSmallStamp(box, 62.4f));

    // A flat mesh still has a volume: its z extent counts as a quarter of the largest.
    EngineMeshVertex a, b;
    b.position[0] = 4.f;
    b.position[1] = 2.f;
    a.position[2] = b.position[2] = 1.f;
    EngineMeshBuffers flat({ a, b }, {}, Upload::CpuOnly);
    // 4 x 2 x (4 / 4) = 8, while box() keeps the real z extent of zero.
    EXPECT_FLOAT_EQ(flat.volume(), 8.f);
    EXPECT_EQ(flat.box(), (std::array<float, 6> { 0, 0, 1, 4, 2, 1 }));

    // UV per world length along the most stretched edge; the world size of a texel from the least stretched.
    EngineMeshVertex p, q, r;
    q.position[0] = 2.f;
    q.uv[0] = 0.5f;
    r.position[1] = 1.f;
    r.uv[1] = 0.5f;
    // The edge along x has 0.5 / 2 = 0.25 UV per world unit, the one along y 0.5 / 1 = 0.5, and
    // the slanted one about 0.32. The largest ratio is therefore 0.5, and the smallest gives 1 /
    // 0.25 = 4 world units per UV.
    EngineMeshBuffers one({ p, q, r, p }, { 0, 1, 2, 0, 3, 0 }, Upload::CpuOnly);
    const EngineMeshTexelScale scale = meshTexelScale(one);
    ASSERT_EQ(scale.perTriangle.size(), 2u);
    EXPECT_FLOAT_EQ(scale.perTriangle[0], 0.5f);
    EXPECT_EQ(scale.perTriangle[1], 0.f); // a degenerate triangle has no ratio
    EXPECT_FLOAT_EQ(scale.maxScale, 0.5f);
    EXPECT_FLOAT_EQ(scale.maxWorldPerUv, 4.f);
    const Eigen::Vector4f margin = stampTexelMargin(scale, 10, 11);
    EXPECT_FLOAT_EQ(margin.x(), 4.f / 1024.f);
    EXPECT_FLOAT_EQ(margin.z(), 4.f / 1024.f);
    EXPECT_EQ(margin.w(), 1.f);
}

TEST(EngineStampGeometryBoxes, PointStampsAndMaskBounds)
{
    EngineStampItemUV stamp {};
    stamp.position[0] = 0.5f;
    stamp.position[1] = 0.5f;
    stamp.size = 0.1f;
    // The stamp reaches from 0.45 to 0.55, which is 28.8 to 35.2 in 64 blocks. With shift 4 the
    // partly covered block 35 is marked, with shift 1 it is not.
    for (auto [shift, end] : { std::pair<int32_t, int32_t> { 4, 36 }, { 1, 35 } }) {
        EngineStampsCoverageMask mask = coverageMaskOf(64, 64, shift);
        markPointStampsCoverage(mask, &stamp, 0, 1, 1);
        EXPECT_EQ(marked(mask), blocks(28, 28, end, end)) << "shift " << shift;
        EXPECT_EQ(
            coverageBounds(mask.data(), mask.wordsPerRow(), mask.rows, 0, 64), EngineRect::make(28, 28, end, end));
        EXPECT_EQ(
            coverageBounds(mask.data(), mask.wordsPerRow(), mask.rows, 30, 32), EngineRect::make(30, 28, 32, end));
    }
    // An empty mask gives an inverted rectangle, which a union by minimum and maximum absorbs
    // without effect.
    const EngineStampsCoverageMask empty = coverageMaskOf(512, 8, 4);
    EXPECT_EQ(coverageBounds(empty.data(), empty.wordsPerRow(), empty.rows, 0, 512),
        EngineRect::make(INT_MAX, INT_MAX, INT_MIN, INT_MIN));
}

class EngineStampTrianglesTest : public Test::MeshStampGlTest
{
protected:
    // Draws the range's triangles of `mesh` at their UVs in white into a cleared n x n R8 target.
    std::vector<uint8_t> drawRange(
        const EngineMeshBuffers& mesh, EngineStampsElementStream& binding, const OglStreamRange& range, uint32_t n)
    {
        OglTextureDesc desc;
        desc.width = desc.height = n;
        desc.internalFormat = GL_R8;
        const OglTexture target = context->fillTexture(desc, { 0.f, 0.f, 0.f, 0.f });
        OglStates states;
        [[maybe_unused]] auto scope = context->bindRenderTarget(target, states);
        context->glState()->setStates(states);
        // Maps UV 0 to 1 onto the whole target, so a UV coordinate times n is the pixel position.
        OglProgram* program = context->programs().program(
            std::string("#version 330\nin vec2 auv;\nvoid main() { gl_Position = vec4(auv * 2.0 - 1.0, 0.0, 1.0); }\n"),
            std::string("#version 330\nout vec4 ocolor0;\nvoid main() { ocolor0 = vec4(1.0); }\n"));
        OglProgram::Binder binder(*program);
        const GLint location = glGetAttribLocation(program->id(), "auv");
        glBindBuffer(GL_ARRAY_BUFFER, mesh.mesh()->vertices().id());
        glEnableVertexAttribArray(GLuint(location));
        // The UVs start 12 bytes into a 56-byte vertex, behind the three position floats. A change
        // of the vertex layout has to be repeated here, or the draw reads other fields.
        glVertexAttribPointer(GLuint(location), 2, GL_FLOAT, GL_FALSE, 56, reinterpret_cast<const void*>(12));
        drawStreamRange(binding, range);
        glDisableVertexAttribArray(GLuint(location));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        std::vector<uint8_t> pixels = readPixels<uint8_t>(target, GL_RED, GL_UNSIGNED_BYTE, 1);
        context->releaseTexture(target);
        return pixels;
    }
};

// Triangles inside the square, on a block boundary and beyond the square's edges mark what their boxes touch.
TEST_F(EngineStampTrianglesTest, StreamedTrianglesCarryTheirIndicesAndMarkTheirBlocks)
{
    std::vector<EngineMeshVertex> v(12);
    const float uvs[12][2] = { { 0.1f, 0.1f }, { 0.2f, 0.1f }, { 0.1f, 0.2f }, { 0, 0 }, { 0.0625f, 0 }, { 0, 0.0625f },
        { -0.5f, 0.5f }, { 0.05f, 0.5f }, { -0.5f, 0.55f }, { 0.5f, 0.98f }, { 0.55f, 1.5f }, { 0.5f, 1.2f } };
    for (int i = 0; i < 12; ++i) {
        v[size_t(i)].uv[0] = uvs[i][0];
        v[size_t(i)].uv[1] = uvs[i][1];
        v[size_t(i)].position[0] = float(i);
    }
    // The fifth triangle is the fourth with its corners in reverse order: it has the same box but
    // its own indices in the stream.
    EngineMeshBuffers mesh(v, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 10, 9 });
    EngineMeshStampGeometry geometry(mesh);
    EXPECT_EQ(geometry.elementStreamByteSize(), 65664u);
    OglStreamBuffer& stream = geometry.elementStream();
    EngineStampsElementStream binding(stream);

    struct Case
    {
        const char* name;
        std::vector<uint32_t> triangles;
        std::set<std::pair<int32_t, int32_t>> blocks;
    };
    // Block edges follow from UV times 16: triangle 0 spans 1.6 to 3.2 and marks blocks 1 to 3,
    // triangle 1 ends exactly at 1 and still marks block 1, and triangle 3 is cut at the top and
    // keeps only row 15, as 0.98 x 16 = 15.68.
    const std::vector<Case> cases = {
        { "inside", { 0 }, blocks(1, 1, 4, 4) },
        { "a maximum on a block boundary also marks the next block", { 1 }, blocks(0, 0, 2, 2) },
        { "partly left of the square: the border column", { 2 }, blocks(0, 8, 1, 9) },
        { "partly above the square: the last row", { 3 }, blocks(8, 15, 9, 16) },
        { "a repeated rectangle and the others", { 3, 4, 0 },
            [] {
                auto b = blocks(8, 15, 9, 16);
                auto c = blocks(1, 1, 4, 4);
                b.insert(c.begin(), c.end());
                return b;
            }() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineStampsCoverageMask mask = coverageMaskOf(16, 16, 5);
        const uint64_t before = stream.end();
        const OglStreamRange range
            = writeStampTriangles(binding, geometry, c.triangles.data(), uint32_t(c.triangles.size()), &mask);
        EXPECT_EQ(range.begin, before);
        EXPECT_EQ(range.size(), 12 * c.triangles.size());
        EXPECT_EQ(marked(mask), c.blocks);
        // All cases together stream 7 triangles, 84 bytes, so no range reaches the ring's end and
        // one read is enough.
        EXPECT_EQ(
            bufferWords(stream.buffer(), stream.ringOffset(range.begin), range.size()), indicesOf(mesh, c.triangles));
        EngineStampsCoverageMask unstreamed = coverageMaskOf(16, 16, 5);
        markTrianglesCoverage(geometry, c.triangles.data(), uint32_t(c.triangles.size()), unstreamed);
        EXPECT_EQ(marked(unstreamed), c.blocks);
    }
    const uint64_t end = stream.end();
    EXPECT_TRUE(writeStampTriangles(binding, geometry, nullptr, 0, nullptr).isEmpty());
    EXPECT_EQ(stream.end(), end);
}

// A range that passes the ring's end is written in two parts and drawn in two draws; the pixels are those of
// its triangles only.
TEST_F(EngineStampTrianglesTest, ARangeAcrossTheRingsEndStreamsAndDrawsWhole)
{
    const auto mesh = gridBuffers(8);
    EngineMeshStampGeometry geometry(*mesh);
    OglStreamBuffer& stream = geometry.elementStream();
    EngineStampsElementStream binding(stream);

    // Filler up to 84 bytes before the end of the 65664-byte ring.
    std::vector<uint32_t> filler(5465);
    // The 8 x 8 grid has 128 triangles, so the filler repeats them. 5465 x 12 = 65580 bytes leaves
    // exactly 84, room for 7 triangles.
    for (size_t i = 0; i < filler.size(); ++i)
        filler[i] = uint32_t(i % 128);
    writeStampTriangles(binding, geometry, filler.data(), uint32_t(filler.size()), nullptr);
    ASSERT_EQ(stream.end(), 65580u);

    // Cells of rows 0 and 1: 16 cells, 32 triangles; 7 fit before the end, the rest start at offset 0.
    std::vector<uint32_t> rows;
    for (uint32_t t = 0; t < 32; ++t)
        rows.push_back(t);
    EngineStampsCoverageMask mask = coverageMaskOf(8, 8, 2);
    const OglStreamRange range = writeStampTriangles(binding, geometry, rows.data(), uint32_t(rows.size()), &mask);
    // The range runs to position 65580 + 384 = 65964, past the ring's 65664 bytes: positions don't
    // wrap, their ring offsets do. The 384 bytes split into 84 at the end and 300 from offset 0.
    ASSERT_EQ(range.begin, 65580u);
    ASSERT_EQ(range.size(), 384u);
    EXPECT_EQ(stream.ringOffset(range.begin), 65580u);
    const std::vector<uint32_t> expected = indicesOf(*mesh, rows);
    std::vector<uint32_t> words = bufferWords(stream.buffer(), 65580, 84);
    const std::vector<uint32_t> rest = bufferWords(stream.buffer(), 0, 300);
    words.insert(words.end(), rest.begin(), rest.end());
    EXPECT_EQ(words, expected);
    // The cells' boxes round up into the row above: rows 0 to 2 of the 8 x 8 mask.
    EXPECT_EQ(marked(mask), blocks(0, 0, 8, 3));

    const std::vector<uint8_t> pixels = drawRange(*mesh, binding, range, 32);
    // Rows 0 and 1 cover UV y up to 2 / 8, which is 8 of the 32 pixel rows. A missing second part
    // would leave cells there black, and a wrong offset could draw filler triangles elsewhere.
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            EXPECT_EQ(pixels[y * 32 + x], y < 8 ? 255 : 0) << x << ", " << y;
    // The draw placed a fence behind itself.
    EXPECT_GE(stream.fenceCount(), 1u);

    // An empty range draws nothing.
    const std::vector<uint8_t> none = drawRange(*mesh, binding, OglStreamRange {}, 32);
    EXPECT_EQ(std::count(none.begin(), none.end(), 0), 32 * 32);
}

} // namespace
} // namespace Qvx::PaintEngine
