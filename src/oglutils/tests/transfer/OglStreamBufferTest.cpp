/*
 * Checks a ring buffer for GL uploads, the binders around it and image units bound for a compute
 * shader, mostly by reading GL state and contents back. Stream positions keep growing, while the
 * byte offset is the position modulo the capacity. A write first retires old positions until its
 * end is at most one capacity ahead of the retired point, waiting on a fence where needed. Drawing
 * code therefore appends, draws, then fences the end it reached.
 */
#include "oglutils/src/OglStreamBuffer.h"

#include "TransferTools.h"
#include "oglutils/src/OglBufferBinder.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglImageUnitBinding.h"
#include "oglutils/src/OglProgramCache.h"

#include <numeric>

namespace Qvx::TransferTest {

using OglUtils::OglDeferredBufferBinder;
using OglUtils::OglStreamBuffer;
using OglUtils::OglStreamRange;

namespace {

const char* kColorVertex = R"(#version 330 core
in vec2 in_position;
in vec4 in_color0;
out vec4 color;
void main() { color = in_color0; gl_Position = vec4(in_position, 0.0, 1.0); }
)";

const char* kColorFragment = R"(#version 330 core
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
)";

// Six packed floats, 24 bytes, with the position at byte 0 and the colour at byte 8. The attribute
// pointers in the draw test repeat this layout by hand, so both have to change together.
struct Vertex
{
    float x, y;
    float r, g, b, a;
};

// Reads from offset 0, so size must not exceed the buffer's own. The target is left with 0 bound,
// not its previous buffer, which a binder still in use would not notice; the tests release theirs
// first.
std::vector<uint8_t> bufferBytes(GLuint buffer, GLenum target, uint64_t size)
{
    std::vector<uint8_t> bytes(size);
    glBindBuffer(target, buffer);
    glGetBufferSubData(target, 0, GLsizeiptr(size), bytes.data());
    glBindBuffer(target, 0);
    return bytes;
}

std::vector<uint8_t> sequence(size_t n, uint8_t first)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

} // namespace

// Both ways of writing: the persistent mapping and a mapping per write.
class StreamBufferTest : public GlTransferTest, public ::testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Mapping, StreamBufferTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Persistent" : "PerWrite"; });

TEST_P(StreamBufferTest, QuadsDrawRightAcrossTheRingsWrap)
{
    const int cells = 12;
    ColorTarget target(cells * 4, 4);
    OglUtils::OglProgramCache cache;
    OglUtils::OglProgram* program = cache.program(kColorVertex, kColorFragment, OglUtils::defaultVertexAttributes());
    ASSERT_TRUE(program->isLinked());
    const auto& locations = program->attributeLocations();

    // Five quads fit the ring, so the sixth and later ones overwrite regions the GPU read before.
    OglStreamBuffer stream(GL_ARRAY_BUFFER, 5 * 4 * sizeof(Vertex), GetParam());
    EXPECT_EQ(stream.isPersistent(), GetParam());
    OglUtils::OglProgram::Binder use(*program);
    target.bind();
    OglDeferredBufferBinder binder(stream);
    std::vector<std::array<int, 4>> colors;
    for (int i = 0; i < cells; ++i) {
        // Clip space is cut into 12 strips of 4 pixels: cell 3 runs from -0.5 to -0.333, which is
        // columns 12 to 15.
        const float x0 = -1.f + 2.f * float(i) / cells, x1 = -1.f + 2.f * float(i + 1) / cells;
        // The channels stay within 0..255: cell 11 gives 440 % 256 = 184, 255 - 220 = 35 and 2 *
        // 120 = 240. Neighbours differ, so a quad drawn from another quad's bytes shows.
        const std::array<int, 4> c { (i * 40) % 256, 255 - i * 20, (i % 3) * 120, 255 };
        colors.push_back(c);
        const float r = float(c[0]) / 255.f, g = float(c[1]) / 255.f, b = float(c[2]) / 255.f;
        const Vertex quad[4]
            = { { x0, -1, r, g, b, 1 }, { x1, -1, r, g, b, 1 }, { x0, 1, r, g, b, 1 }, { x1, 1, r, g, b, 1 } };
        const OglStreamRange range = binder.append(quad, sizeof quad);
        ASSERT_EQ(range.size(), sizeof quad);
        ASSERT_TRUE(stream.isLive(range));
        const uint64_t offset = stream.ringOffset(range.begin);
        // Quad 5 begins at position 5 * 96 = 480, the ring's capacity, and 480 % 480 is 0.
        if (i == 5) {
            EXPECT_EQ(offset, 0u) << "the sixth quad starts the ring again";
        }
        // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER when it is called, so
        // the bind has to come before the two pointer calls.
        binder.bindBuffer(stream.buffer());
        glVertexAttribPointer(GLuint(locations[OglUtils::Position]), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
            reinterpret_cast<const void*>(offset));
        glVertexAttribPointer(GLuint(locations[OglUtils::Color0]), 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
            reinterpret_cast<const void*>(offset + 2 * sizeof(float)));
        glEnableVertexAttribArray(GLuint(locations[OglUtils::Position]));
        glEnableVertexAttribArray(GLuint(locations[OglUtils::Color0]));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // The fence has to follow the draw that reads the quad. Placed before it, a later write
        // could finish its wait while the GPU still reads these vertices.
        stream.fence(stream.end());
    }
    binder.release();
    // Twelve quads put 1152 bytes through a 480-byte ring, so the last write needs 1152 - 480 =
    // 672 bytes retired.
    EXPECT_GT(stream.retired(), 0u);
    EXPECT_LE(stream.fenceCount(), OglStreamBuffer::kMaxFences);
    for (int i = 0; i < cells; ++i)
        EXPECT_TRUE(OglTest::near(target.pixel(i * 4 + 2, 2), colors[size_t(i)]))
            << "cell " << i << ": " << OglTest::str(target.pixel(i * 4 + 2, 2));
}

// A write of n bytes at the end position needs end + n - 100 retired. The writes after the first
// give 60 + 40 - 100 = 0, 100 + 60 - 100 = 60 and 160 + 50 - 100 = 110: no wait, a wait on an
// existing fence, and a wait on one made on demand.
TEST_P(StreamBufferTest, WriteSplitsAtTheRingEndAfterWaitingForTheOldestFence)
{
    OglStreamBuffer stream(GL_ARRAY_BUFFER, 100, GetParam());
    OglDeferredBufferBinder binder(stream);
    const std::vector<uint8_t> first = sequence(60, 0);
    const std::vector<uint8_t> exact = sequence(40, 100);
    const std::vector<uint8_t> split = sequence(60, 150);

    EXPECT_EQ(binder.append(first.data(), 60), (OglStreamRange { 0, 60 }));
    stream.fence(60);
    // Exactly the room left: no wait, nothing retired, one piece up to the ring's end.
    EXPECT_EQ(binder.append(exact.data(), 40), (OglStreamRange { 60, 100 }));
    EXPECT_EQ(stream.retired(), 0u);
    EXPECT_EQ(stream.inFlight(), 100u);
    EXPECT_EQ(binder.remaining(), 0u);

    // Needs position 60 retired: the fence there is waited on; the ring's end was reached exactly, so the
    // write is one piece at offset 0.
    EXPECT_EQ(binder.append(split.data(), 60), (OglStreamRange { 100, 160 }));
    // The end is now 160, so the tail is 160 % 100 = 60 and 160 - 60 = 100 bytes are in flight.
    // The fence waited on is no longer counted.
    EXPECT_EQ(stream.retired(), 60u);
    EXPECT_EQ(stream.tail(), 60u);
    EXPECT_EQ(stream.inFlight(), 100u);
    EXPECT_EQ(stream.fenceCount(), 0u);
    binder.release();
    const std::vector<uint8_t> bytes = bufferBytes(stream.buffer(), GL_ARRAY_BUFFER, 100);
    EXPECT_TRUE(std::equal(split.begin(), split.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(exact.begin(), exact.end(), bytes.begin() + 60));

    // 50 more need position 110 retired; no fence covers it, so one is made there and waited on at once.
    // The write then starts at offset 60 and splits: 40 bytes up to the end, 10 at offset 0.
    OglDeferredBufferBinder second(stream);
    const std::vector<uint8_t> across = sequence(50, 7);
    EXPECT_EQ(second.append(across.data(), 50), (OglStreamRange { 160, 210 }));
    EXPECT_EQ(stream.retired(), 110u);
    EXPECT_EQ(stream.tail(), 10u);
    EXPECT_EQ(stream.ringOffset(160), 60u);
    second.release();
    const std::vector<uint8_t> after = bufferBytes(stream.buffer(), GL_ARRAY_BUFFER, 100);
    // Offsets 10 to 59 must still hold split from its eleventh byte on, which catches a second
    // piece that runs too far.
    EXPECT_TRUE(std::equal(across.begin(), across.begin() + 40, after.begin() + 60));
    EXPECT_TRUE(std::equal(across.begin() + 40, across.end(), after.begin()));
    EXPECT_TRUE(std::equal(split.begin() + 10, split.end(), after.begin() + 10));
    // A range is live while it lies between the retired position 110 and the end 210. The first
    // one starts 10 bytes too early, and the last one ends a byte past what was written.
    EXPECT_FALSE(stream.isLive({ 100, 160 }));
    EXPECT_TRUE(stream.isLive({ 110, 210 }));
    EXPECT_FALSE(stream.isLive({ 110, 211 }));
}

TEST_P(StreamBufferTest, ProducerFillsBothPiecesOfAWrappingWrite)
{
    OglStreamBuffer stream(GL_ARRAY_BUFFER, 100, GetParam());
    // write() is called on the stream itself here, with no deferred binder to bind the buffer, so
    // the test binds it.
    OglUtils::OglBufferBinder bind({ stream.buffer(), stream.target() });
    const std::vector<uint8_t> first(70, 1);
    ASSERT_TRUE(stream.write(70, first.data()));
    stream.fence(70);
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    // The producer runs once per contiguous piece, and done counts the bytes of the pieces before
    // it. Using done in the value makes the second piece carry on at 130; without it both would
    // start at 100.
    ASSERT_TRUE(stream.write(50, [&](uint8_t* destination, uint64_t done, uint64_t count) {
        calls.emplace_back(done, count);
        for (uint64_t i = 0; i < count; ++i)
            destination[i] = uint8_t(100 + done + i);
    }));
    EXPECT_EQ(calls, (std::vector<std::pair<uint64_t, uint64_t>> { { 0, 30 }, { 30, 20 } }));
    bind.release();
    const std::vector<uint8_t> bytes = bufferBytes(stream.buffer(), GL_ARRAY_BUFFER, 100);
    for (uint64_t i = 0; i < 50; ++i)
        EXPECT_EQ(bytes[size_t((70 + i) % 100)], uint8_t(100 + i)) << i;
}

TEST_P(StreamBufferTest, WriteLargerThanTheRingIsRefused)
{
    GlLogCapture log;
    OglStreamBuffer stream(GL_ELEMENT_ARRAY_BUFFER, 64, GetParam());
    OglDeferredBufferBinder binder(stream);
    const std::vector<uint8_t> small = sequence(16, 1);
    binder.append(small.data(), 16);
    const std::vector<uint8_t> big(65, 0xAB);
    // Retiring cannot make room for 65 bytes in a 64-byte ring. The refusal has to come before
    // state changes: the end stays at 16, nothing is retired and the first 16 bytes survive.
    EXPECT_TRUE(binder.append(big.data(), 65).isEmpty());
    EXPECT_FALSE(stream.write(65, big.data()));
    EXPECT_EQ(stream.end(), 16u);
    EXPECT_EQ(stream.retired(), 0u);
    EXPECT_TRUE(hasLine(log, 2, "exceeds the ring capacity"));
    binder.release();
    const std::vector<uint8_t> bytes = bufferBytes(stream.buffer(), GL_ELEMENT_ARRAY_BUFFER, 16);
    EXPECT_EQ(bytes, small);
}

using StreamFenceTest = GlTransferTest;

// Nothing is written here, since fence() takes the position it is given. A fence is made when it
// lies at least one spacing past the newest: 120 - 50 = 70 is skipped, while 150 - 50 = 100 is
// accepted.
TEST_F(StreamFenceTest, FencesAreSpacedDroppedAndCapped)
{
    OglStreamBuffer stream(GL_ARRAY_BUFFER, 1600); // spacing 100
    ASSERT_EQ(stream.fenceSpacing(), 100u);
    stream.fence(50);
    stream.fence(120); // too close to 50
    EXPECT_EQ(stream.fenceCount(), 1u);
    stream.fence(150);
    EXPECT_EQ(stream.fenceCount(), 2u);
    // A lower position drops the newer fence, and is itself too close to 50.
    stream.fence(100);
    ASSERT_EQ(stream.fenceCount(), 1u);
    EXPECT_EQ(stream.pendingFence(0).position, 50u);

    // Eighteen positions join the fence at 50. Dropping the three oldest, 50, 200 and 300, leaves
    // 400 in front.
    for (uint64_t p = 200; p <= 1900; p += 100)
        stream.fence(p);
    // 19 made, the 16 newest kept; each replaced sync object is deleted.
    ASSERT_EQ(stream.fenceCount(), 16u);
    EXPECT_EQ(stream.pendingFence(0).position, 400u);
    EXPECT_EQ(stream.pendingFence(15).position, 1900u);
    const GLsync oldest = stream.pendingFence(0).sync;
    EXPECT_TRUE(glIsSync(oldest));
    stream.fence(2000);
    // The driver may hand the freed handle straight to the new fence.
    EXPECT_TRUE(!glIsSync(oldest) || oldest == stream.pendingFence(15).sync);
    EXPECT_EQ(stream.pendingFence(0).position, 500u);
    EXPECT_EQ(stream.pendingFence(15).position, 2000u);

    const GLsync last = stream.pendingFence(15).sync;
    stream.releaseMappedBuffer();
    EXPECT_FALSE(glIsSync(last));
    EXPECT_EQ(stream.fenceCount(), 0u);
}

// The move has to empty its source. Were both to keep the handle, resetting one would delete the
// sync object the other still refers to.
TEST_F(StreamFenceTest, MovedFenceHandsItsSyncOver)
{
    OglUtils::OglStreamFence a(10);
    const GLsync sync = a.sync;
    OglUtils::OglStreamFence b(std::move(a));
    EXPECT_EQ(a.sync, nullptr);
    EXPECT_EQ(b.sync, sync);
    b.wait();
    b.reset();
    EXPECT_FALSE(glIsSync(sync));
}

using BufferBinderTest = GlTransferTest;

TEST_F(BufferBinderTest, DeferredBinderBindsOnlyWhatChanged)
{
    OglStreamBuffer stream(GL_ARRAY_BUFFER, 256, false);
    GLuint other = 0;
    glGenBuffers(1, &other);
    GLint bound = -1;
    {
        OglDeferredBufferBinder binder(stream);
        binder.bindBuffer(stream.buffer());
        // Bound behind the back of the binder, which still remembers its own buffer. A real GL
        // call would replace this binding, so a skipped one becomes visible.
        glBindBuffer(GL_ARRAY_BUFFER, other);
        // Already the binder's buffer: no call, so the foreign binding stays.
        binder.bindBuffer(stream.buffer());
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), other);
        // Zero differs from the remembered buffer, so this call does reach GL and clears the
        // foreign binding as well.
        binder.bindBuffer(0);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
        EXPECT_FALSE(binder.isBound());

        const std::vector<uint8_t> bytes(200, 3);
        binder.append(bytes.data(), 200);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), stream.buffer());
        EXPECT_EQ(binder.remaining(), 56u);
        EXPECT_EQ(binder.range(), (OglStreamRange { 0, 200 }));
        EXPECT_FALSE(binder.startsBeyondEnd());
        // The room is measured from the binder's own start, so the full 256 bytes are offered
        // again right after 200 were written.
        binder.restart();
        EXPECT_EQ(binder.remaining(), 256u);
        EXPECT_TRUE(binder.range().isEmpty());

        // After a release the same buffer is bound again, not taken for still bound.
        binder.release();
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
        binder.bindBuffer(stream.buffer());
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), stream.buffer());
        EXPECT_TRUE(binder.isBound());
    }
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "released on destruction";

    // The plain binder: bind, rebind to another buffer, unbind on destruction.
    const GLenum arrayTarget = GL_ARRAY_BUFFER;
    const GLuint name = stream.buffer();
    {
        OglUtils::OglBufferBinder plain({ name, arrayTarget });
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), name);
        plain.rebind({ other, arrayTarget });
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), other);
    }
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    glDeleteBuffers(1, &other);
}

using ImageUnitTest = GlTransferTest;

TEST_F(ImageUnitTest, ComputeWritesThroughTheNamedImageUnit)
{
    OglUtils::OglProgramCache cache;
    // With a local size of 4 x 4, one work group covers a whole texture. The two images get
    // different colours, so swapped units would show.
    OglUtils::OglProgram* program = cache.computeProgram(R"(#version 430 core
layout(local_size_x = 4, local_size_y = 4) in;
layout(rgba8) uniform writeonly image2D first;
layout(rgba8) uniform writeonly image2D second;
void main()
{
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    imageStore(first, p, vec4(1.0, 0.0, 0.0, 1.0));
    imageStore(second, p, vec4(0.0, 0.0, 1.0, 1.0));
}
)");
    ASSERT_TRUE(program->isLinked());
    OglUtils::OglTexture textures[2];
    for (auto& t : textures) {
        t.id = OglUtils::createTexture(GL_TEXTURE_2D);
        t.desc.width = t.desc.height = 4;
        t.desc.flags = OglUtils::OglTextureDesc::Immutable;
        // Matches the rgba8 layout declared in the shader, which the image stores rely on.
        t.desc.internalFormat = GL_RGBA8;
        t.setTextureData();
    }
    {
        OglUtils::OglProgram::Binder use(*program);
        const GLuint unitFirst = OglUtils::imageUnit(use, "first");
        const GLuint unitSecond = OglUtils::imageUnit(use, "second");
        EXPECT_NE(unitFirst, unitSecond);
        auto a = OglUtils::bindImageUnit(use, "first", textures[0], GL_WRITE_ONLY);
        auto b = OglUtils::bindImageUnit(use, "second", textures[1], GL_WRITE_ONLY);
        EXPECT_EQ(a.unit(), unitFirst);
        EXPECT_EQ(a.format(), GLenum(GL_RGBA8));
        EXPECT_TRUE(a.isBound());
        glDispatchCompute(1, 1, 1);
        // This bit makes the image writes visible to the later glGetTexImage calls, which could
        // otherwise return the texels from before the dispatch.
        glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
        b.release();
        EXPECT_TRUE(b.isReleased());
        GLint name = -1;
        glGetIntegeri_v(GL_IMAGE_BINDING_NAME, b.unit(), &name);
        EXPECT_EQ(name, 0);

        // A name the program lacks binds on unit 0 and touches no uniform.
        auto missing = OglUtils::bindImageUnit(use, "absent", textures[1], GL_READ_ONLY);
        EXPECT_EQ(missing.unit(), 0u);
        glGetIntegeri_v(GL_IMAGE_BINDING_NAME, 0, &name);
        EXPECT_EQ(GLuint(name), textures[1].id);
    }
    const std::array<std::array<uint8_t, 4>, 2> expected { { { 255, 0, 0, 255 }, { 0, 0, 255, 255 } } };
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> pixels(4 * 4 * 4);
        glBindTexture(GL_TEXTURE_2D, textures[i].id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        for (size_t p = 0; p < 16; ++p)
            EXPECT_TRUE(
                std::equal(expected[size_t(i)].begin(), expected[size_t(i)].end(), pixels.begin() + long(p * 4)))
                << "texture " << i << " texel " << p;
        glDeleteTextures(1, &textures[i].id);
    }
}

} // namespace Qvx::TransferTest
