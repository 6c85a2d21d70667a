/*
 * Runs the affine texture passes on the GPU and compares what they draw with values worked out on
 * the CPU or written out by hand. Small float textures go through transformTexture or
 * composeTransforms, readRgba fetches the result, and expectNear compares it pixel by pixel with
 * colours that the table-driven test gets from reference(). Other tests cover refused render
 * targets, the default output format, write masks, sampler parameters, and surfaces that travel to
 * the GPU and back. The passes share the fixture's context and data, so the program count and
 * framebuffer state checked here reflect the passes that the same test ran earlier.
 */
#include "GpGpuFixture.h"
#include "gpgpu/src/SurfaceTextures.h"
#include "gpgpu/src/TransformAffine.h"
#include "log/src/LogManager.h"

#include <QMutex>
#include <QSharedPointer>
#include <array>
#include <cmath>

namespace Qvx::GpGpu {
namespace {

using Rgba = std::array<double, 4>;

// The standard sRGB curves (IEC 61966-2-1), not the shader's approximation of them: the tolerance below holds
// the approximation's error.
double toSrgb(double x)
{
    // Negative input takes the straight segment, so pow never sees a negative base: -0.25 gives
    // -3.23, not NaN.
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

double toLinear(double x)
{
    // The threshold is 12.92 times the one in toSrgb, rounded, so both functions switch segments
    // at the same colour and undo each other closely.
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// What the affine transform should give for a source colour (already as the sampler reads it).
Rgba reference(const TransformAffine& t, Rgba c, uint32_t components)
{
    // Only one- and two-component sources expand. A four-component source passes unchanged even
    // with expandGrey set, which the "premultiply then gamma" case relies on.
    if (t.expandGrey && components == 1)
        c = { c[0], c[0], c[0], 1.0 };
    else if (t.expandGrey && components == 2)
        c = { c[0], c[0], c[0], c[1] };
    // Runs after the expansion, so a grey-alpha source is multiplied by its own second component,
    // and before the matrix, so the factor is the source's alpha and not the transformed one.
    if (t.premultiply)
        for (int i = 0; i < 3; ++i)
            c[i] *= c[3];
    Rgba out {};
    for (int row = 0; row < 4; ++row) {
        // The matrix is stored column by column: entry col * 4 + row is the weight of input col in
        // output row. The offset is added as it is, unaffected by the matrix or by alpha.
        out[row] = t.postOffset[row];
        for (int col = 0; col < 4; ++col)
            out[row] += double(t.postMatrix[col * 4 + row]) * c[col];
    }
    // Gamma comes last and is chosen per component, alpha included. A mode that is neither
    // LinearToSrgb nor GammaPassthrough falls through to toLinear.
    for (int i = 0; i < 4; ++i) {
        if (t.gammaModes[i] == LinearToSrgb)
            out[i] = toSrgb(out[i]);
        else if (t.gammaModes[i] != GammaPassthrough)
            out[i] = toLinear(out[i]);
    }
    return out;
}

// The tolerance is 2e-5 up to a magnitude of 1 and grows in proportion above it, so an expected
// 4.0 may be off by 8e-5. This leaves room for float rounding on large values without loosening
// the check on small ones.
void expectNear(const std::vector<float>& actual, const std::vector<Rgba>& expected)
{
    // A size mismatch ends this helper before the loop can index past the end of actual. It does
    // not end the calling test, which goes on after the call.
    ASSERT_EQ(actual.size(), expected.size() * 4);
    for (size_t p = 0; p < expected.size(); ++p)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[p * 4 + i], expected[p][i], 2e-5 * std::max(1.0, std::abs(expected[p][i])))
                << "pixel " << p << " component " << i;
}

// Exercises the thresholds of both curves, values beyond 0..1 and negative ones.
const float kSource[] = {
    0.0031308f, 0.04045f, 0.5f, 1.0f, //
    -0.25f, 1.75f, 0.2f, 0.5f, //
    0.9f, 0.1f, 0.04f, 0.0f, //
    0.003f, 0.05f, 2.0f, 0.25f, //
    0.7f, 0.3f, 0.6f, 0.8f, //
    0.0f, 0.0f, 0.0f, 0.0f, //
};
// Width times height must stay equal to the six texels of kSource, since the loops index it by p *
// 4 without a bounds check.
constexpr uint32_t kWidth = 3;
constexpr uint32_t kHeight = 2;

// Each case uploads the leading components of kSource, draws them through its transform into a
// float target, and compares the result with reference() for the same numbers. A float target
// keeps values below 0 and above 1, which a normalized format would clamp.
TEST_F(GpGpuTest, AffineTransformsMatchTheirCpuReference)
{
    // The reference itself: mid grey is 0.5 linear at sRGB 0.735357, and 0.5 sRGB is 0.214041 linear.
    EXPECT_NEAR(toSrgb(0.5), 0.735357, 1e-6);
    EXPECT_NEAR(toLinear(0.5), 0.214041, 1e-6);
    // In columns: red feeds blue times 2, green stays, blue feeds red times 0.5, alpha stays. The
    // matrix is not symmetric, so a transposed upload would show. With the case's offset, texel 0
    // (0.0031308, 0.04045, 0.5, 1) becomes about (0.35, -0.15955, 0.30626, 1).
    const std::array<float, 16> swapAndScale { 0, 0, 2, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 1 };
    struct Case
    {
        const char* name;
        GLenum format;
        // Must agree with the channel count of format, because it decides how many floats per
        // texel are packed into the upload.
        uint32_t components;
        TransformAffine transform;
    };
    const Case cases[] = {
        { "identity", GL_RGBA32F, 4, { kIdentityMatrix, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false, false } },
        { "matrix, offset, premultiply", GL_RGBA32F, 4,
            { swapAndScale, { 0.1f, -0.2f, 0.3f, 0.f }, { 0, 0, 0, 0 }, true, false } },
        // 2 and any other non-zero value convert sRGB to linear.
        { "gamma per component", GL_RGBA32F, 4, { kIdentityMatrix, { 0, 0, 0, 0 }, { -1, 1, 2, 0 }, false, false } },
        { "premultiply then gamma", GL_RGBA32F, 4, { kIdentityMatrix, { 0, 0, 0, 0 }, { -1, -1, -1, 0 }, true, true } },
        { "grey expands to opaque", GL_R32F, 1, { kIdentityMatrix, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, true, true } },
        { "grey with alpha", GL_RG32F, 2, { kIdentityMatrix, { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, true, true } },
        { "grey kept as read", GL_R32F, 1, { kIdentityMatrix, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first components of each texel form the narrower sources.
        std::vector<float> pixels;
        std::vector<Rgba> expected;
        for (uint32_t p = 0; p < kWidth * kHeight; ++p) {
            // A sampler fills channels the format lacks with 0 for green and blue and 1 for alpha.
            // For GL_R32F the unexpanded expectation is therefore (r, 0, 0, 1).
            Rgba read { 0, 0, 0, 1 };
            for (uint32_t i = 0; i < c.components; ++i) {
                pixels.push_back(kSource[p * 4 + i]);
                read[i] = kSource[p * 4 + i];
            }
            expected.push_back(reference(c.transform, read, c.components));
        }
        const auto source = texture(kWidth, kHeight, c.format, pixels.data());
        auto transform = std::make_shared<TransformAffine>(c.transform);
        // The pass returns a plain texture handle, and the wrapper takes it over so that it is
        // released at the end of each iteration.
        OglUtils::OglAutoTexture result(transformTexture(*context, source.texture(), transform, GL_RGBA32F));
        EXPECT_EQ(result.desc().width, kWidth);
        EXPECT_EQ(result.desc().height, kHeight);
        expectNear(readRgba(result.texture()), expected);
    }
    // One program for every pass: the transforms share their sources.
    EXPECT_EQ(data->programCache.programCount(), 1u);
}

// The errors logged on "GPGPU" while it lives.
class GpGpuErrors : public ILogDelegate
{
public:
    GpGpuErrors()
    {
        // While the manager buffers, a new delegate first gets every earlier message of the process.
        LogManager_::instance()->stopBuffering();
    }
    // Keeps errors of the one channel only, so messages from elsewhere in the process do not
    // disturb the count that the test checks.
    void log(LogSeverity severity, const LogChannel& channel, const QString& message) override
    {
        QMutexLocker locker(&mutex);
        if (severity == LogSeverity::Error && channel == QLatin1String("GPGPU"))
            messages << message;
    }
    // Guards messages while log() appends. The test reads the list without the lock, which is why
    // it removes the delegate first.
    QMutex mutex;
    QStringList messages;
};

// Two passes into an unsupported target must fail with a null texture and one logged error each,
// and must not spoil the pass that follows them.
TEST_F(GpGpuTest, TargetsThatCannotBeRenderedToAreRefused)
{
    auto errors = QSharedPointer<GpGpuErrors>::create();
    LogManager_::instance()->addDelegate(errors);
    const float pixels[] = { 0.25f, 0.5f, 0.75f, 1.f };
    const auto source = texture(1, 1, GL_RGBA32F, pixels);
    auto identity = makeAffineTransform(kIdentityMatrix, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false, false);

    // A shared-exponent format can be sampled but is not colour-renderable.
    EXPECT_EQ(transformTexture(*context, source.texture(), identity, GL_RGB9_E5).id, 0u);
    EXPECT_EQ(composeTransforms(*context, { { source.texture(), identity, 0xF } }, GL_RGB9_E5, { 2, 2 }).id, 0u);
    // The refused target leaves the fixture's framebuffer incomplete. The next pass has to bring
    // it back to a complete state, which is checked again after the draw.
    EXPECT_FALSE(data->framebuffer.isComplete());

    // A renderable format afterwards draws as before.
    OglUtils::OglAutoTexture drawn(transformTexture(*context, source.texture(), identity, GL_RGBA32F));
    ASSERT_NE(drawn.id(), 0u);
    EXPECT_TRUE(data->framebuffer.isComplete());
    expectNear(readRgba(drawn.texture()), { { 0.25, 0.5, 0.75, 1.0 } });
    LogManager_::instance()->removeDelegate(errors);
    // One message per refused call; the successful draw in between adds none.
    ASSERT_EQ(errors->messages.size(), 2);
    for (const QString& message : errors->messages)
        EXPECT_TRUE(message.contains("incomplete")) << message.toStdString();
}

// Leaving out the target format must reproduce the source's internal format, while the mipmap flag
// is not carried over to the result.
TEST_F(GpGpuTest, TransformTextureKeepsTheSourceFormatWithoutMipmaps)
{
    const uint8_t pixels[] = { 10, 20, 30, 40, 50, 60, 70, 80 };
    OglUtils::OglTextureDesc desc;
    desc.width = 2;
    desc.height = 1;
    desc.flags = OglUtils::OglTextureDesc::Mipmaps;
    desc.internalFormat = GL_RGBA8;
    auto source = OglUtils::OglAutoTexture::create(desc, pixels);
    // Computes 1 - c for the colours and leaves alpha alone: byte 10 becomes 255 - 10 = 245, and
    // alpha 40 stays 40.
    auto invert = makeAffineTransform(
        { -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1 }, { 1, 1, 1, 0 }, { 0, 0, 0, 0 }, false, true);

    OglUtils::OglAutoTexture same(transformTexture(*context, source.texture(), invert));
    EXPECT_EQ(same.desc().internalFormat, GLenum(GL_RGBA8));
    EXPECT_EQ(same.desc().flags, 0u);
    std::vector<uint8_t> bytes(8);
    glBindTexture(GL_TEXTURE_2D, same.id());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 245, 235, 225, 40, 205, 195, 185, 80 }));
}

// Inputs are drawn in list order into one target. Bit 0 of a mask enables red, bit 1 green, bit 2
// blue and bit 3 alpha.
TEST_F(GpGpuTest, ComposeWritesEachInputThroughItsMask)
{
    const float red[] = { 0.25f, 0.5f, 0.75f, 0.125f };
    const float blue[] = { 0.6f, 0.7f, 0.8f, 0.9f };
    const auto a = texture(1, 1, GL_RGBA32F, red);
    const auto b = texture(1, 1, GL_RGBA32F, blue);
    auto identity = makeAffineTransform(kIdentityMatrix, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false, false);
    // Routes the source's blue into the output's alpha.
    auto blueToAlpha = makeAffineTransform(
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false, false);

    struct Case
    {
        const char* name;
        std::list<TransformInput> inputs;
        Rgba expected;
    };
    // In the last case mask 0b0101 replaces only red and blue by 0.6 and 0.8, so green 0.5 and
    // alpha 0.125 survive from the first input. The middle case shows that the target is cleared
    // to (0, 0, 0, 1) before drawing.
    const Case cases[] = {
        { "rgb then alpha", { { a.texture(), identity, 0b0111 }, { b.texture(), blueToAlpha, 0b1000 } },
            { 0.25, 0.5, 0.75, 0.8 } },
        { "untouched components keep the clear colour", { { a.texture(), identity, 0b0010 } }, { 0, 0.5, 0, 1 } },
        { "the later input wins", { { a.texture(), identity, 0b1111 }, { b.texture(), identity, 0b0101 } },
            { 0.6, 0.5, 0.8, 0.125 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OglUtils::OglAutoTexture out(composeTransforms(*context, c.inputs, GL_RGBA32F, { 10, 9 }));
        // The size argument holds powers of two: { 10, 9 } means 2^10 by 2^9 pixels.
        ASSERT_EQ(out.desc().width, 1024u);
        ASSERT_EQ(out.desc().height, 512u);
        const std::vector<float> pixels = readRgba(out.texture());
        // Every pixel of the target, including the far corner, got the same colour.
        expectNear({ pixels.begin(), pixels.begin() + 4 }, { c.expected });
        expectNear({ pixels.end() - 4, pixels.end() }, { c.expected });
    }

    // With no inputs there is nothing to draw, and the result is a null texture, not a cleared
    // one.
    EXPECT_EQ(composeTransforms(*context, {}, GL_RGBA32F, { 4, 4 }).id, 0u);
}

TEST_F(GpGpuTest, SamplerListsReachTheSourceBinding)
{
    const float pixels[] = { 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f, 1.f };
    const auto source = texture(2, 1, GL_RGBA32F, pixels);
    auto identity = makeAffineTransform(kIdentityMatrix, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false, false);
    const std::list<TransformInput> inputs { { source.texture(), identity, 0xF } };
    OglUtils::OglSamplerParam linear[3];
    linear[0].name = GL_TEXTURE_MIN_FILTER;
    linear[0].value = GL_LINEAR;
    linear[1].name = GL_TEXTURE_WRAP_S;
    linear[1].value = GL_CLAMP_TO_EDGE;

    // 2 texels stretched over 4: nearest repeats them, linear with clamping blends the middle two.
    OglUtils::OglAutoTexture nearest(composeTransforms(*context, inputs, GL_R32F, { 2, 0 }));
    OglUtils::OglAutoTexture blended(composeTransforms(*context, inputs, GL_R32F, { 2, 0 }, linear));
    const std::vector<float> n = readRgba(nearest.texture());
    const std::vector<float> b = readRgba(blended.texture());
    const float expectedNearest[] = { 0, 0, 1, 1 };
    // The output centres fall at source positions -0.25, 0.25, 0.75 and 1.25, counted from the
    // first texel's centre. Clamping holds the outer two at 0 and 1; with a repeating wrap they
    // would blend with the opposite edge and give 0.25 and 0.75.
    const float expectedLinear[] = { 0, 0.25f, 0.75f, 1 };
    // The read-back has four floats per pixel even for a GL_R32F target, so a step of 4 picks out
    // red.
    for (int x = 0; x < 4; ++x) {
        EXPECT_FLOAT_EQ(n[x * 4], expectedNearest[x]) << x;
        EXPECT_NEAR(b[x * 4], expectedLinear[x], 1e-5) << x;
    }
}

TEST_F(GpGpuTest, TransformSurfaceKeepsRowOrderAndChangesFormat)
{
    // Two rows with padding, so the upload restages them.
    const uint8_t grey[] = { 0, 51, 102, 0xEE, 153, 204, 255, 0xEE };
    const Image::Surface lum = Image::Surface::wrap(const_cast<uint8_t*>(grey), [] {
        Image::SurfaceDescriptor d(3, 2, Image::LUM8);
        // Three pixels and one padding byte per row. The 0xEE bytes are the padding and must not
        // turn up in the result.
        d.pitch = 4;
        return d;
    }());
    auto expand = makeAffineTransform(kIdentityMatrix, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false, true);

    Image::Surface out;
    transformSurface(*context, lum, out, expand, Image::RGBA32F);
    ASSERT_TRUE(out.hasData());
    EXPECT_EQ(out.format(), Image::RGBA32F);
    EXPECT_EQ(out.width(), 3);
    EXPECT_EQ(out.height(), 2);
    // A negative pitch means that row 0 has the highest address. Rows must be reached through
    // row(y), as walking forward from row 0 would leave the image.
    EXPECT_LT(out.pitch(), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const float* p = reinterpret_cast<const float*>(out.row(y)) + 4 * x;
            // The index uses the padded pitch: row 1 starts at grey[4], so its first pixel expects
            // 153 / 255 = 0.6.
            const float v = grey[y * 4 + x] / 255.f;
            EXPECT_NEAR(p[0], v, 1e-6);
            EXPECT_NEAR(p[1], v, 1e-6);
            EXPECT_NEAR(p[2], v, 1e-6);
            EXPECT_EQ(p[3], 1.f);
        }

    // Three-channel and blue-first sources come back as four channels in red-first order.
    const uint8_t bgr[] = { 10, 20, 30, 40, 50, 60 };
    const Image::Surface bgrSurface = Image::Surface::wrap(const_cast<uint8_t*>(bgr), { 2, 1, Image::BGR8 });
    Image::Surface rgba;
    transformSurface(*context, bgrSurface, rgba, expand);
    ASSERT_TRUE(rgba.hasData());
    EXPECT_EQ(rgba.format(), Image::RGBA8);
    const uint8_t* p = rgba.row(0);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t> { 30, 20, 10, 255, 60, 50, 40, 255 }));

    // A three-channel destination format keeps its component type: float results, not the source's bytes.
    const uint8_t bytes[] = { 1, 2, 3, 255, 128, 64, 32, 255 };
    const Image::Surface rgba8 = Image::Surface::wrap(const_cast<uint8_t*>(bytes), { 2, 1, Image::RGBA8 });
    Image::Surface floats;
    transformSurface(*context, rgba8, floats, expand, Image::RGB32F);
    ASSERT_TRUE(floats.hasData());
    EXPECT_EQ(floats.format(), Image::RGBA32F);
    const float* f = reinterpret_cast<const float*>(floats.row(0));
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(f[i], bytes[i] / 255.f, 1e-6) << i;

    // An empty source is a quiet no-op that leaves the destination without data.
    Image::Surface untouched;
    transformSurface(*context, Image::Surface(), untouched, expand);
    EXPECT_FALSE(untouched.hasData());
}

} // namespace
} // namespace Qvx::GpGpu
