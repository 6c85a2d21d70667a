// The tile conversion on llvmpipe: a table of 4 x 4 conversions against numpy, the sRGB decode against
// ImageMagick, normals, flips on single and tiled surfaces, padding from hand-made pad maps, and the channel
// merge.
#include "paintengine/src/tiles/EngineTileConversion.h"

#include "log/src/LogManager.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineMeshMaps.h"
#include "paintengine/src/mirrors/EnginePadMaps.h"
#include "paintengine/src/tiles/EngineSurfaceFromImage.h"
#include "paintengine/src/tiles/EngineTileMerger.h"
#include "paintengine/src/tiles/EngineTileRendererConversion.h"
#include "paintengine/tests/support/SurfaceFixture.h"

#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace Qvx::PaintEngine::Test {
namespace {

using OglUtils::OglTexture;
using OglUtils::OglTextureDesc;

// Half of one 8-bit step, about 0.00196. A value stored in an 8-bit channel rounds to the nearest
// of 256 levels, so correct results can differ from exact arithmetic by this much and no more.
constexpr float kHalfStep = 0.5f / 255.f;

// A null surface gives a default-constructed texture instead of a dereferenced null pointer.
OglTexture textureOf(const EngineSurfaceRef& s)
{
    return s ? s->texture().texture() : OglTexture {};
}

// The shared path for single-surface tests: convert() wraps the plain surfaces in tiled surfaces
// and readers, lets the conversion choose its output format, renders one tile and hands that tile
// back. Tests that need several tiles or their own output format drive the conversion themselves.
class EngineTileConversionTest : public SurfaceTest
{
protected:
    // Runs a conversion into a new single surface and returns that surface.
    EngineSurfaceRef convert(const EngineSurfaceRef& input, const EngineSurfaceRef& alpha, const ConversionParams& p,
        uint8_t flags, EngineMeshMaps* padMaps = nullptr, EngineTileConversion* inspect = nullptr)
    {
        EngineTiledSurface in(input.get());
        EngineSurfaceReader reader(&in);
        std::unique_ptr<EngineTiledSurface> alphaSurface;
        if (alpha)
            alphaSurface = std::make_unique<EngineTiledSurface>(alpha.get());
        // Without a supplementary alpha this reader wraps a null surface, so setupNew receives a
        // reader pointer in both cases.
        EngineSurfaceReader alphaReader(alphaSurface.get());
        EngineConversionContext ctx { context.get(), pool.get(), nullptr, padMaps };
        EngineTileConversion local;
        // A caller that passes `inspect` can look at the decisions the conversion took, such as
        // identity or padding(). Its `output` points at a local of this function, so it must not
        // render again after the return.
        EngineTileConversion& c = inspect ? *inspect : local;
        // The order matters: setupNew works out what newSurfaceDescriptor reports, the output is
        // allocated from that descriptor, and only then can the program be built and the tile
        // rendered.
        c.setupNew(ctx, &reader, &alphaReader, p, flags);
        EngineTiledSurface out(pool.get(), 0, c.newSurfaceDescriptor());
        c.output = &out;
        c.buildProgram();
        c.renderFirstTile();
        // The returned reference keeps the tile's surface alive after the tiled wrapper `out` is
        // destroyed.
        return out.tileAt(0, 0);
    }
};

// Describes an input texture: its format, how many components each texel has and whether a
// component takes one byte or two. The test data and the expected sample values are both derived
// from it, so the three fields must agree.
struct Input
{
    GLenum internalFormat;
    uint32_t count;
    bool sixteenBit;
};
const Input kRgba8 { GL_RGBA8, 4, false };
const Input kRg8 { GL_RG8, 2, false };
const Input kR8 { GL_R8, 1, false };
const Input kRgba16 { GL_RGBA16, 4, true };

// Sixteen texels with the values that matter: 0, the sRGB knee (10 of 255), full, a zero alpha.
std::vector<uint16_t> inputValues(uint32_t count, bool sixteen)
{
    // The alpha column also covers 4, 10, 60 and 77, so premultiplying and its inverse are
    // exercised at low alphas as well as at 0 and 255.
    const uint16_t base[16][4] = { { 0, 0, 0, 255 }, { 10, 11, 9, 255 }, { 255, 255, 255, 255 }, { 188, 64, 32, 128 },
        { 40, 80, 120, 0 }, { 200, 100, 50, 200 }, { 128, 128, 255, 255 }, { 30, 220, 140, 77 }, { 250, 5, 90, 160 },
        { 60, 60, 60, 60 }, { 15, 240, 100, 255 }, { 99, 33, 200, 10 }, { 1, 2, 3, 4 }, { 170, 85, 42, 255 },
        { 77, 155, 233, 99 }, { 128, 0, 255, 128 } };
    // Values are packed with `count` per texel and no gaps, so component c of texel i is at i *
    // count + c. For two components texel 3 gives 188, 128: its red and its alpha.
    std::vector<uint16_t> v;
    for (const auto& px : base)
        for (uint32_t c = 0; c < count; ++c) {
            // A grey-with-alpha input takes the texel's alpha as its second component.
            const uint16_t b = count == 2 && c == 1 ? px[3] : px[c];
            // Multiplying by 257 repeats the byte in both halves, and the added low bits move the
            // value off that pattern: 10 becomes 2570 + 2 = 2572, which an 8-bit path could not
            // reproduce.
            v.push_back(sixteen ? uint16_t(b * 257 + (b & 7)) : b);
        }
    return v;
}

// What the input texture samples as, RGBA.
std::vector<float> sampledValues(const Input& in)
{
    const std::vector<uint16_t> v = inputValues(in.count, in.sixteenBit);
    const float scale = in.sixteenBit ? 65535.f : 255.f;
    std::vector<float> out;
    for (size_t i = 0; i < 16; ++i) {
        // Components the format lacks sample as 0, and a missing alpha as 1. Texel 3 of the
        // two-component input therefore becomes 188/255, 128/255, 0, 1, with its own alpha in the
        // green channel.
        float px[4] = { 0.f, 0.f, 0.f, 1.f };
        for (uint32_t c = 0; c < in.count; ++c)
            px[c] = float(v[i * in.count + c]) / scale;
        out.insert(out.end(), px, px + 4);
    }
    return out;
}

// One row of the table. outputFormat is what the conversion must choose by itself, while
// outputCount is only passed on to the reference script.
struct Case
{
    const char* name;
    Input input;
    ConversionParams params;
    uint8_t flags;
    bool supplementaryAlpha;
    GLenum outputFormat;
    uint32_t outputCount;
};

// Parameters: layout, input space, output space, kind, input alpha, output alpha, surface option.
const Case kCases[] = {
    { "srgb to linear, straight: sRGB storage", kRgba8, { 0, 2, 1, 2, 2, 2, 0 }, 0, false, GL_SRGB8_ALPHA8, 4 },
    { "srgb to linear premultiplied", kRgba8, { 0, 2, 1, 2, 2, 1, 0 }, 0, false, GL_SRGB8_ALPHA8, 4 },
    { "linear premultiplied to srgb straight", kRgba8, { 0, 1, 2, 2, 1, 2, 0 }, 0, false, GL_RGBA8, 4 },
    { "snorm to linear as half float", kRgba8, { 0, 4, 1, 3, 3, 3, 0 }, 0, false, GL_RGBA16F, 4 },
    { "linear to snorm", kRgba8, { 0, 1, 4, 3, 2, 2, 0 }, 0, false, GL_RGBA8, 4 },
    { "right to left normals", kRgba8, { 0, 5, 6, 4, 3, 3, 0 }, 0, false, GL_RGBA8, 4 },
    { "grey mean", kRgba8, { 2, 1, 1, 1, 2, 3, 0 }, 0, false, GL_R16F, 1 },
    { "extract green, flipped", kRgba8, { 0, 1, 1, 1, 3, 3, 0 }, ExtractGreen | FlipVertically, false, GL_R16F, 1 },
    { "extract alpha of grey with alpha", kRg8, { 0, 2, 2, 2, 2, 2, 0 }, ExtractAlpha, false, GL_R16F, 1 },
    { "two components", kRgba8, { 1, 1, 1, 2, 2, 2, 0 }, 0, false, GL_RG16F, 2 },
    { "flip only", kRgba8, { 0, 1, 1, 2, 2, 2, 0 }, FlipVertically, false, GL_RGBA16F, 4 },
    { "grey with a supplementary alpha, premultiplied", kR8, { 0, 1, 1, 1, 2, 1, 0 }, 0, true, GL_RG16F, 2 },
    { "premultiplied to straight", kRgba8, { 0, 1, 1, 2, 1, 2, 0 }, 0, false, GL_RGBA16F, 4 },
    { "16-bit snorm to linear as float", kRgba16, { 0, 4, 1, 3, 3, 3, 0 }, 0, false, GL_RGBA32F, 4 },
    { "grey srgb to four linear components", kR8, { 4, 2, 1, 2, 3, 3, 0 }, 0, false, GL_SRGB8_ALPHA8, 4 },
    { "normal to srgb changes nothing", kRgba8, { 0, 5, 2, 4, 2, 2, 0 }, 0, false, GL_RGBA8, 4 },
};

std::string jsonFloats(const std::vector<float>& v)
{
    std::ostringstream s;
    // Nine significant digits are enough for any float to survive the trip through text, so the
    // reference works on the same inputs.
    s.precision(9);
    s << '[';
    for (size_t i = 0; i < v.size(); ++i)
        s << (i ? "," : "") << v[i];
    s << ']';
    return s.str();
}

// Runs every case first and gathers the pixels in `got` while writing one JSON array, then calls
// the reference script once and compares line k of its output with got[k]. The order of kCases is
// the only link between the two, so both loops must keep it.
TEST_F(EngineTileConversionTest, SixteenConversionsMatchNumpy)
{
    // Steps of 37 modulo 256 give sixteen different alphas that are not in order: texel 7 gets 259
    // % 256 = 3. Each is a whole number of 255ths, so the R8 upload below stores it exactly.
    const std::vector<float> alphaValues = [] {
        std::vector<float> a;
        for (int i = 0; i < 16; ++i)
            a.push_back(float((i * 37) % 256) / 255.f);
        return a;
    }();
    std::ostringstream json;
    json << '[';
    std::vector<std::vector<float>> got;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> values = inputValues(c.input.count, c.input.sixteenBit);
        std::vector<uint8_t> bytes;
        for (uint16_t v : values) {
            if (c.input.sixteenBit) {
                // The low byte goes first, as a little-endian host reads a 16-bit component: 2572,
                // or 0x0A0C, is pushed as 0x0C and then 0x0A.
                bytes.push_back(uint8_t(v & 0xFF));
                bytes.push_back(uint8_t(v >> 8));
            } else {
                bytes.push_back(uint8_t(v));
            }
        }
        const EngineSurfaceRef input = surfaceWith(4, 4, c.input.internalFormat, bytes.data());
        EngineSurfaceRef alpha;
        if (c.supplementaryAlpha) {
            std::vector<uint8_t> a;
            // Rounding instead of truncating matters here, because dividing by 255 and multiplying
            // back can land just under the whole number.
            for (float v : alphaValues)
                a.push_back(uint8_t(std::lround(v * 255.f)));
            alpha = surfaceWith(4, 4, GL_R8, a.data());
        }
        const EngineSurfaceRef out = convert(input, alpha, c.params, c.flags);
        // A fatal assertion ends the test at once, so `got` never lacks an entry in the middle and
        // its indices stay in step with kCases.
        ASSERT_TRUE(out);
        EXPECT_EQ(out->texture().desc().internalFormat, c.outputFormat);
        got.push_back(readRgba(textureOf(out)));
        // The storage flags come from the expected format, not from the texture that was made. If
        // the two differ, the check above has already reported it.
        json << (&c == kCases ? "" : ",") << "{\"pixels\":" << jsonFloats(sampledValues(c.input))
             << ",\"alpha\":" << (c.supplementaryAlpha ? jsonFloats(alphaValues) : std::string("null"))
             << ",\"width\":4,\"height\":4,\"inCount\":" << c.input.count << ",\"outCount\":" << c.outputCount
             << ",\"params\":[" << c.params.layout << ',' << c.params.sourceColorSpace << ','
             << c.params.targetColorSpace << ',' << c.params.semantic << ',' << c.params.sourceAlphaType << ','
             << c.params.targetAlphaType << ',' << c.params.mipmapped << "],\"flags\":" << int(c.flags)
             << ",\"srgbStorage\":" << (c.outputFormat == GL_SRGB8_ALPHA8 ? "true" : "false")
             << ",\"unorm\":" << (c.outputFormat == GL_SRGB8_ALPHA8 || c.outputFormat == GL_RGBA8 ? "true" : "false")
             << '}';
    }
    json << ']';
    QTemporaryDir dir;
    const std::string in = dir.filePath("cases.json").toStdString();
    const std::string outFile = dir.filePath("expected.txt").toStdString();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script opens it.
    std::ofstream(in) << json.str();
    const std::string command
        = "/usr/bin/python3 '" LIMNEX_TEST_DATA_DIR "/conversion_reference.py' '" + in + "' '" + outFile + "'";
    // A missing interpreter or a failing script gives a non-zero status and stops the test here,
    // before a missing result file can be read.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream expected(outFile);
    for (size_t k = 0; k < got.size(); ++k) {
        std::string line;
        ASSERT_TRUE(std::getline(expected, line)) << kCases[k].name;
        std::istringstream values(line);
        int bad = 0;
        for (size_t i = 0; i < got[k].size(); ++i) {
            // Reset for each component, so if a line runs out of numbers the remaining texels are
            // compared with 0 and not with the last value read.
            float want = 0.f;
            values >> want;
            // The extra 1e-4 leaves room for float rounding on top of the 8-bit step. `bad` counts
            // only mismatches, because && skips the increment for good values, and at most four
            // are reported for each case.
            if (std::fabs(got[k][i] - want) > kHalfStep + 1e-4f && bad++ < 4)
                ADD_FAILURE() << kCases[k].name << ": texel " << i / 4 << " component " << i % 4 << " got " << got[k][i]
                              << " want " << want;
        }
    }
}

// When nothing would change, the conversion builds no program and the output tile is the input
// surface itself, not a copy. Flags count as a change: the first parameter set also appears in the
// table with FlipVertically, and there the result is a new RGBA16F surface.
TEST_F(EngineTileConversionTest, IdentityAndNormalToSrgbShareTheInputSurface)
{
    const std::vector<uint16_t> v = inputValues(4, false);
    std::vector<uint8_t> bytes(v.begin(), v.end());
    const EngineSurfaceRef input = surfaceWith(4, 4, GL_RGBA8, bytes.data());
    for (const ConversionParams& p :
        { ConversionParams { 0, 1, 1, 2, 2, 2, 0 }, ConversionParams { 0, 6, 2, 4, 2, 2, 0 } }) {
        EngineTileConversion c;
        const EngineSurfaceRef out = convert(input, {}, p, 0, nullptr, &c);
        EXPECT_TRUE(c.identity);
        EXPECT_EQ(c.program, nullptr);
        EXPECT_EQ(out.get(), input.get());
    }
}

// The sRGB texture's decode, which the bitmap path relies on, against ImageMagick's own sRGB to linear.
TEST_F(EngineTileConversionTest, SrgbDecodeAgreesWithImageMagick)
{
    // The 256 texels give red every 8-bit value once. Green does too, in another order, since 7
    // and 256 share no factor, and blue runs down from 255. Each channel thus tests the whole
    // decode curve.
    QImage image(16, 16, QImage::Format_RGBA8888);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgba(y * 16 + x, (y * 16 + x) * 7 % 256, 255 - (y * 16 + x), 255));
    QTemporaryDir dir;
    const QString png = dir.filePath("ramp.png");
    ASSERT_TRUE(image.save(png));
    const std::string txt = dir.filePath("linear.txt").toStdString();
    const std::string command = "convert '" + png.toStdString() + "' -colorspace RGB -depth 16 txt:'" + txt + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    Image::Surface surface = Image::Surface::allocate(Image::SurfaceDescriptor(16, 16, Image::RGBA8));
    // Copied row by row because either image may pad its rows. 64 is 16 texels of four bytes.
    for (int y = 0; y < 16; ++y)
        std::memcpy(surface.row(y), image.constScanLine(y), 64);
    EngineConversionBlock block;
    // The same parameters as the first case of the table: sRGB in, linear out, straight alpha. The
    // bytes can stay as they are, with the sRGB format doing the decode when the texture is
    // sampled.
    block.params = ConversionParams { 0, 2, 1, 2, 2, 2, 0 };
    const EngineSurfaceRef out = surfaceFromImage(*pool, surface, block, 2);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->texture().desc().internalFormat, GLenum(GL_SRGB8_ALPHA8));
    // Sampling decodes: copy through a float target.
    OglTextureDesc fd { 16, 16, 0, GL_RGBA32F };
    const OglTexture linear = context->acquireTexture(fd);
    OglUtils::OglStates states;
    context->copyTexture(linear, states, textureOf(out));
    const std::vector<float> got = readRgba(linear);

    std::ifstream in(txt);
    std::string line;
    // The first line of ImageMagick's text format is a header without a pixel.
    std::getline(in, line);
    int checked = 0;
    while (std::getline(in, line)) {
        int x, y, r, g, b;
        // A pixel line looks like "3,0: (r,g,b)" followed by other notations, which the pattern
        // leaves unread. Lines that do not yield all five numbers are skipped.
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5)
            continue;
        // Uploaded bottom-up: image row y is GL row 15 - y.
        const float* px = &got[(size_t(15 - y) * 16 + size_t(x)) * 4];
        const int want[3] = { r, g, b };
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(px[c], float(want[c]) / 65535.f, kHalfStep) << x << "," << y << " component " << c;
        ++checked;
    }
    // Without this count, a change in the text format would make every line be skipped and the
    // test would pass with nothing compared.
    EXPECT_EQ(checked, 256);
}

// Changing handedness mirrors the green axis, 255 - 60 = 195, and leaves the other three bytes
// exactly as they were.
TEST_F(EngineTileConversionTest, RightToLeftNormalsFlipGreenOnly)
{
    const uint8_t px[4] = { 200, 60, 230, 255 };
    const EngineSurfaceRef input = surfaceWith(1, 1, GL_RGBA8, px);
    const std::vector<uint8_t> got = readBytes(textureOf(convert(input, {}, { 0, 5, 6, 4, 3, 3, 0 }, 0)));
    EXPECT_EQ(got, (std::vector<uint8_t> { 200, 195, 230, 255 }));
}

// The output surface exists before the conversion here, so setupInto replaces setupNew and
// newSurfaceDescriptor is not needed. One setup and one program serve all four renderRect calls.
TEST_F(EngineTileConversionTest, TiledOutputsFlipPerFragmentAcrossTiles)
{
    // 2048 x 2048 in four 1024 tiles, each tile one colour; the flip swaps the tile rows and mirrors inside.
    const OglTextureDesc desc { 2048, 2048, 0, GL_RGBA8 };
    EngineTiledSurface in(pool.get(), kTileGridMode, desc);
    // The expected values below assume two tile rows. With any other grid, 1 - ty would name the
    // wrong source tile.
    ASSERT_EQ(in.grid().rows, 2);
    std::vector<uint8_t> pixels(size_t(1024) * 1024 * 4);
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx) {
            for (size_t i = 0; i < size_t(1024) * 1024; ++i) {
                // Rows 0 to 1023 shifted by two fit in a byte, with each value covering four rows.
                // Red and green name the tile (1 or 65), so a wrong tile and a wrong row inside a
                // tile fail on different components.
                const uint8_t row = uint8_t((i / 1024) >> 2); // a ramp down each tile
                const uint8_t p[4] = { uint8_t(64 * tx + 1), uint8_t(64 * ty + 1), row, 255 };
                std::memcpy(&pixels[i * 4], p, 4);
            }
            in.tileAt(tx, ty) = surfaceWith(1024, 1024, GL_RGBA8, pixels.data());
        }
    EngineTiledSurface out(pool.get(), kTileGridMode, desc);
    EngineSurfaceReader reader(&in);
    EngineTileConversion c;
    c.setupInto(EngineConversionContext { context.get(), pool.get(), nullptr, nullptr }, &out, &reader, nullptr,
        { 0, 1, 1, 2, 2, 2, 0 }, FlipVertically);
    c.buildProgram();
    // Mirroring each tile on its own would leave the tile rows in place. The flip has to be worked
    // out from the position in the whole surface, so that an output tile reads from the tile row
    // opposite.
    EXPECT_TRUE(c.perFragmentFlip);
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx)
            c.renderRect(out.tileRect(tx, ty));
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx) {
            SCOPED_TRACE(testing::Message() << "tile " << tx << "," << ty);
            ASSERT_TRUE(out.tileAt(tx, ty));
            const std::vector<uint8_t> got = readBytes(textureOf(out.tileAt(tx, ty)));
            // The first row, one near it and the last. For y = 5 the source row is 1018, so blue
            // is 1018 >> 2 = 254. Colours do not vary along a row, so column 7 stands for all of
            // them.
            for (int y : { 0, 5, 1023 }) {
                const uint8_t* p = &got[(size_t(y) * 1024 + 7) * 4];
                EXPECT_EQ(p[0], 64 * tx + 1);
                EXPECT_EQ(p[1], 64 * (1 - ty) + 1);
                EXPECT_EQ(p[2], uint8_t((1023 - y) >> 2));
            }
        }
}

// The counterpart of the tiled test: with one surface the rows are mirrored without the
// per-fragment path. It also goes through the renderer class, which makes its own output surface.
TEST_F(EngineTileConversionTest, SingleSurfaceFlipMirrorsTheRows)
{
    uint8_t px[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        const uint8_t p[4] = { uint8_t(i * 10), uint8_t(i), 0, 255 };
        std::memcpy(px + i * 4, p, 4);
    }
    const EngineSurfaceRef input = surfaceWith(4, 4, GL_RGBA8, px);
    EngineTiledSurface in(input.get());
    EngineSurfaceReader reader(&in);
    // Empty until the renderer's constructor puts the new output surface into it. It is declared
    // first so that it outlives the renderer.
    std::unique_ptr<EngineTiledSurface> holder;
    EngineTileRendererConversion r(EngineConversionContext { context.get(), pool.get(), nullptr, nullptr }, holder,
        &reader, nullptr, { 0, 3, 3, 1, 3, 3, 0 }, FlipVertically);
    ASSERT_TRUE(holder);
    EXPECT_FALSE(r.conversion.perFragmentFlip);
    r.renderTile({ 0, 0 });
    const std::vector<float> got = readRgba(textureOf(holder->tileAt(0, 0)));
    // Output texel (1, 0) comes from input texel 3 * 4 + 1 = 13, so its red is 130. The tolerance
    // is below half an 8-bit step, so a value one level off fails.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_NEAR(got[size_t(y * 4 + x) * 4], float((3 - y) * 4 + x) * 10.f / 255.f, 1e-3f) << x << "," << y;
}

// Hand-made pad maps over 8 x 8: columns 0-3 are island (triangle) texels, column 4 holds edge texels and
// columns 5-7 point at the edge texel of their row. Each edge record names column 0 of its row first with
// full weight, so extrapolation takes column 0 while the nearest-texel search takes column 3.
class EngineTileConversionPadTest : public EngineTileConversionTest
{
protected:
    void SetUp() override
    {
        EngineTileConversionTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would create surfaces on a fixture that was not set up.
        if (HasFatalFailure())
            return;
        // The index map holds two 16-bit values for each texel, and the record map four 32-bit
        // words for each edge record. There is one edge texel per row, so record y belongs to row
        // y.
        std::vector<uint16_t> index(8 * 8 * 2);
        std::vector<uint32_t> records(8 * 4);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                uint16_t* t = &index[(y * 8 + x) * 2];
                if (x < 4) {
                    t[0] = 0;
                    t[1] = kPadInside;
                } else if (x == 4) {
                    const auto v = padEdgeIndexValue(y);
                    t[0] = v[0];
                    t[1] = v[1];
                    EnginePadRecord r;
                    r.positions = { { { 0, y }, { 1, y }, { 2, y }, { 3, y } } };
                    // Three weights go with four positions. With the first at 1 and the others at
                    // 0 the extrapolated colour is exactly that of column 0, so the test needs no
                    // interpolation of its own.
                    r.weights = { 1.f, 0.f, 0.f };
                    const auto words = packPadRecord(r);
                    std::copy(words.begin(), words.end(), &records[y * 4]);
                } else {
                    // An outside texel stores the coordinates of an edge texel, not a record
                    // number, so the lookup takes two steps: first to (4, y), then to what that
                    // texel's entry names.
                    t[0] = 4;
                    t[1] = uint16_t(y);
                }
            }
        maps.first = surfaceWith(8, 8, GL_RG16UI, index.data());
        maps.second = surfaceWith(8, 1, GL_RGBA32UI, records.data());
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                // Island columns have red 20, 70, 120 and 170, and the rest have 7. A texel that
                // was left unpadded or took the wrong column is therefore off by far more than the
                // tolerance, and green shows a wrong row.
                const uint8_t p[4] = { uint8_t(x < 4 ? 20 + 50 * x : 7), uint8_t(y * 30), 9, 255 };
                std::memcpy(&colour[(y * 8 + x) * 4], p, 4);
            }
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown has returned, so the map surfaces are released
        // here, ahead of the base class's own teardown.
        maps = {};
        EngineTileConversionTest::TearDown();
    }
    EngineMeshMaps maps;
    uint8_t colour[8 * 8 * 4];
};

// Shows which mode wins. The nearest-texel flag overrides extrapolation when both are set, and
// kind 4, the normals, takes the nearest texel even when only extrapolation is asked for.
TEST_F(EngineTileConversionPadTest, TexelsOutsideIslandsTakeTheirEdgeTexelInBothModes)
{
    struct Mode
    {
        const char* name;
        uint8_t flags;
        int32_t kind;
        uint32_t sourceColumn;
    };
    const Mode modes[] = {
        { "extrapolation", PadExtrapolate, 2, 0 },
        { "nearest texel", PadNearestTexel, 2, 3 },
        { "both flags: nearest texel", PadNearestTexel | PadExtrapolate, 2, 3 },
        { "normal kind: nearest texel", PadExtrapolate, 4, 3 },
    };
    const EngineSurfaceRef input = surfaceWith(8, 8, GL_RGBA8, colour);
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        EngineTileConversion c;
        const EngineSurfaceRef out = convert(input, {}, { 0, 3, 3, m.kind, 3, 3, 0 }, m.flags, &maps, &c);
        ASSERT_TRUE(c.padding());
        const std::vector<float> got = readRgba(textureOf(out));
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                // Column 4 also takes the source column: edge texels in these maps are replaced
                // just like the ones beyond them.
                const uint32_t from = x < 4 ? x : m.sourceColumn;
                const uint8_t* want = &colour[(y * 8 + from) * 4];
                const float* p = &got[(y * 8 + x) * 4];
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(p[k], float(want[k]) / 255.f, kHalfStep) << x << "," << y << " component " << k;
            }
    }
}

// Island texels are converted as they are and only the blocks holding edge or outside texels are padded; a
// layout with more to pad than to keep pads in one pass. The same texels must come out either way. Pad maps over
// 48 x 48: `inside` gives the island; its texels with a 4-neighbour outside it are edge texels whose record
// names the nearest interior texel first with full weight; outside texels point at their nearest edge texel.
TEST_F(EngineTileConversionPadTest, OnlyTexelsToPadReadOtherTexels)
{
    constexpr int32_t n = 48;
    struct Layout
    {
        const char* name;
        // A plain function pointer, so the lambdas below must stay without captures to convert to
        // it.
        bool (*inside)(int32_t x, int32_t y);
        uint8_t flags;
        bool blocksOnly;
    };
    // Leaves out three columns on the left, three rows at the end and a hole of radius 6, so
    // roughly 1900 of the 2304 texels are island.
    const auto notched = [](int32_t x, int32_t y) {
        const float dx = float(x) - 30.2f;
        const float dy = float(y) - 17.7f;
        return x >= 3 && y <= 44 && dx * dx + dy * dy >= 36.f;
    };
    // A radius of 8 gives about 200 island texels of 2304, so there is far more to pad than to
    // keep.
    const auto disc = [](int32_t x, int32_t y) {
        const float dx = float(x) - 22.6f;
        const float dy = float(y) - 25.3f;
        return dx * dx + dy * dy < 64.f;
    };
    const Layout layouts[] = {
        { "large island with a hole", notched, PadExtrapolate, true },
        { "large island with a hole, flipped", notched, PadExtrapolate | FlipVertically, true },
        { "small island", disc, PadExtrapolate, false },
        { "small island, flipped", disc, PadExtrapolate | FlipVertically, false },
    };
    // The fixed seed gives the same colours on every run. With random colours, a texel taken from
    // a neighbour by mistake almost surely shows up.
    std::mt19937 rng(17);
    std::vector<uint8_t> pixels(size_t(n) * n * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 4 == 3 ? 255 : uint8_t(rng());
    const EngineSurfaceRef input = surfaceWith(n, n, GL_RGBA8, pixels.data());
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        enum Kind
        {
            Outside,
            Edge,
            Interior
        };
        std::vector<Kind> kind(size_t(n) * n, Outside);
        const auto at = [&](int32_t x, int32_t y) { return size_t(y) * n + size_t(x); };
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) {
                if (!l.inside(x, y))
                    continue;
                bool edge = false;
                for (const auto& d :
                    { std::make_pair(1, 0), std::make_pair(-1, 0), std::make_pair(0, 1), std::make_pair(0, -1) }) {
                    const int32_t u = x + d.first;
                    const int32_t v = y + d.second;
                    // Neighbours beyond the map do not count. With the notched shape, (20, 0)
                    // stays interior although nothing lies above it, while (3, 0) is an edge texel
                    // because (2, 0) is outside.
                    edge |= u >= 0 && v >= 0 && u < n && v < n && !l.inside(u, v);
                }
                kind[at(x, y)] = edge ? Edge : Interior;
            }
        // The texel of the given kind nearest to (x, y), the first in row order among equals.
        const auto nearest = [&](int32_t x, int32_t y, Kind k) {
            size_t best = 0;
            int32_t bestDist = INT32_MAX;
            for (int32_t v = 0; v < n; ++v)
                for (int32_t u = 0; u < n; ++u) {
                    const int32_t d = (u - x) * (u - x) + (v - y) * (v - y);
                    if (kind[at(u, v)] == k && d < bestDist) {
                        bestDist = d;
                        best = at(u, v);
                    }
                }
            return best;
        };
        size_t firstInterior = 0;
        // Ends only because each layout has an interior texel.
        while (kind[firstInterior] != Interior)
            ++firstInterior;
        std::vector<uint16_t> index(size_t(n) * n * 2);
        std::vector<uint32_t> records;
        std::vector<size_t> source(size_t(n) * n); // the texel whose colour each texel takes
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) {
                uint16_t* t = &index[at(x, y) * 2];
                source[at(x, y)] = at(x, y);
                if (kind[at(x, y)] == Interior) {
                    t[0] = 0;
                    t[1] = kPadInside;
                } else if (kind[at(x, y)] == Edge) {
                    // The record number is taken before the record's four words are appended, so
                    // the first edge texel gets 0, the next 1 and so on.
                    const auto v = padEdgeIndexValue(uint32_t(records.size() / 4));
                    t[0] = v[0];
                    t[1] = v[1];
                    const size_t first = nearest(x, y, Interior);
                    EnginePadRecord r;
                    const auto xy = [&](size_t i) {
                        return std::array<uint32_t, 2> { uint32_t(i % n), uint32_t(i / n) };
                    };
                    // The last three positions carry no weight. They name one fixed interior
                    // texel, so a result that mixed them in would differ from the expected colour.
                    r.positions = { { xy(first), xy(firstInterior), xy(firstInterior), xy(firstInterior) } };
                    r.weights = { 1.f, 0.f, 0.f };
                    const auto words = packPadRecord(r);
                    records.insert(records.end(), words.begin(), words.end());
                    source[at(x, y)] = first;
                }
            }
        // This needs a second pass: the nearest edge texel may lie in a later row, and its source
        // is known only once all edge texels have been handled. The colour then comes from that
        // edge texel's interior source, not from the edge texel itself.
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x)
                if (kind[at(x, y)] == Outside) {
                    const size_t e = nearest(x, y, Edge);
                    index[at(x, y) * 2] = uint16_t(e % n);
                    index[at(x, y) * 2 + 1] = uint16_t(e / n);
                    source[at(x, y)] = source[e];
                }
        // Counted before the resize, which would otherwise make it 8192 every time. The map has
        // only 2304 texels, so the resize can only add zeros and never cuts off a record.
        const uint32_t recordCount = uint32_t(records.size() / 4);
        records.resize(size_t(8192) * 4, 0);
        EngineMeshMaps layoutMaps;
        layoutMaps.first = surfaceWith(n, n, GL_RG16UI, index.data());
        layoutMaps.second = surfaceWith(8192, 1, GL_RGBA32UI, records.data());
        ASSERT_GT(recordCount, 0u);

        EngineTileConversion c;
        const EngineSurfaceRef out = convert(input, {}, { 0, 3, 3, 2, 3, 3, 0 }, l.flags, &layoutMaps, &c);
        ASSERT_TRUE(c.padding());
        EXPECT_EQ(c.padsBlocksOnly(), l.blocksOnly);
        const std::vector<uint8_t> got = readBytes(textureOf(out));
        ASSERT_EQ(got.size(), pixels.size());
        const bool flipped = (l.flags & FlipVertically) != 0;
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) {
                // The pad maps describe the unflipped input, so the source is looked up in the
                // mirrored row: output row 0 shows what row 47 would hold after padding.
                const size_t from = source[at(x, flipped ? n - 1 - y : y)];
                // Compared exactly, since these parameters only move 8-bit colours about and
                // change no value.
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(got[at(x, y) * 4 + size_t(k)], pixels[from * 4 + size_t(k)])
                        << x << "," << y << " component " << k;
            }
    }
}

// The target is 8200 texels wide, so the padding flag and the pad maps are ignored and the
// conversion still runs. The last texel, 8199, is checked to show that the full width was
// rendered.
TEST_F(EngineTileConversionPadTest, TargetsAbove8192ConvertWithoutPadding)
{
    std::vector<uint8_t> row(8200 * 4, 50);
    const EngineSurfaceRef input = surfaceWith(8200, 1, GL_RGBA8, row.data());
    EngineTileConversion c;
    const EngineSurfaceRef out = convert(input, {}, { 0, 3, 3, 2, 3, 3, 0 }, PadExtrapolate, &maps, &c);
    EXPECT_FALSE(c.padding());
    EXPECT_FALSE(c.ownsPadMap);
    ASSERT_TRUE(out);
    const std::vector<float> got = readRgba(textureOf(out));
    EXPECT_NEAR(got[4 * 8199], 50.f / 255.f, 1e-3f);
}

// Input k supplies component k of the output. All four combinations of a present or absent fourth
// input and a flip are rendered from the same readers.
TEST_F(EngineTileConversionTest, MergerPacksFourSingleComponentSurfaces)
{
    std::array<EngineSurfaceRef, 4> in;
    std::array<std::unique_ptr<EngineTiledSurface>, 4> tiled;
    // Each reader points into the tiled surface of the same index. Declared after `tiled`, the
    // readers are destroyed first.
    std::array<std::unique_ptr<EngineSurfaceReader>, 4> readers;
    for (int k = 0; k < 4; ++k) {
        uint8_t v[2] = { uint8_t(10 + 40 * k), uint8_t(20 + 40 * k) }; // rows 0 and 1
        in[size_t(k)] = surfaceWith(1, 2, GL_R8, v);
        tiled[size_t(k)] = std::make_unique<EngineTiledSurface>(in[size_t(k)].get());
        readers[size_t(k)] = std::make_unique<EngineSurfaceReader>(tiled[size_t(k)].get());
    }
    // A reader over no surface stands for the absent fourth input, so the merger still gets a
    // reader pointer.
    EngineSurfaceReader none(nullptr);
    for (bool four : { true, false })
        for (bool flip : { false, true }) {
            SCOPED_TRACE(testing::Message() << "four " << four << " flip " << flip);
            EngineTiledSurface out(pool.get(), 0, OglTextureDesc { 1, 2, 0, GL_RGBA8 });
            EngineTileMerger merger(
                &out, readers[0].get(), readers[1].get(), readers[2].get(), four ? readers[3].get() : &none, flip);
            merger.renderTile({ 0, 0 });
            const std::vector<uint8_t> got = readBytes(textureOf(out.tileAt(0, 0)));
            for (int row = 0; row < 2; ++row) {
                const int src = flip ? 1 - row : row;
                for (int k = 0; k < 4; ++k) {
                    // An absent fourth input fills alpha with 255. Otherwise the value names both
                    // input and row: component 1 of row 0 with a flip is 10 + 40 + 10 = 60, from
                    // the second row of input 1.
                    const int want = k == 3 && !four ? 255 : 10 + 40 * k + 10 * src;
                    EXPECT_EQ(got[size_t(row * 4 + k)], want) << "row " << row << " component " << k;
                }
            }
        }
}

} // namespace
} // namespace Qvx::PaintEngine::Test
