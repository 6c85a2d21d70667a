/*
 * Checks the path of pixels from an image to the renderer: a surface or a canvas kind gives a
 * Canvas, an IRayCanvas wraps it, and a tile obtained from the wrapper reads and writes pixels as
 * floats. A canvas made from a kind owns its buffer, while one made from a surface refers to
 * surface memory, shared or converted. Surfaces are filled with a pattern that depends on row and
 * byte, so the expected bytes can be worked out by hand.
 */
#include "iray/src/Canvas.h"

#include "image/src/Surface.h"
#include "iray/src/IRayCanvas.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace Qvx::IRay::testing {
namespace {

using Image::Surface;
using Image::SurfaceDescriptor;

// Byte i of row y holds y * 16 + i, so row 1 starts with 16 and its byte 3 is 19. A pitch of 0
// leaves the spacing of the rows to allocate.
std::shared_ptr<Surface> makeSurface(int width, int height, Image::PixelFormat format, std::int64_t pitch = 0)
{
    SurfaceDescriptor descriptor(width, height, format);
    descriptor.pitch = pitch;
    auto surface = std::make_shared<Surface>(Surface::allocate(descriptor));
    for (int y = 0; y < height; ++y)
        for (std::int64_t i = 0; i < surface->rowSize(); ++i)
            surface->row(y)[i] = std::uint8_t(y * 16 + i);
    return surface;
}

// The handle takes over the new adapter's reference. A null canvas may be passed, as the last test
// does.
ptsdk::Handle<IRayCanvas> adapter(const std::shared_ptr<Canvas>& canvas)
{
    return ptsdk::Handle<IRayCanvas>(new IRayCanvas(canvas));
}

TEST(PixelTypesTest, TypeNamesSizesAndKindsFollowTheirTables)
{
    const struct
    {
        PixelType type;
        const char* name;
        std::uint32_t bytes;
    } types[] = { { 0, "Sint8", 1 }, { 1, "Sint32", 4 }, { 2, "Rgb", 3 }, { 3, "Rgba", 4 }, { 4, "Rgbe", 4 },
        { 5, "Rgbea", 5 }, { 6, "Rgb_16", 6 }, { 7, "Rgba_16", 8 }, { 8, "Rgb_fp", 12 }, { 9, "Float32", 4 },
        { 10, "Float32<2>", 8 }, { 11, "Float32<3>", 12 }, { 12, "Float32<4>", 16 }, { 13, "Color", 16 } };
    for (const auto& row : types) {
        ASSERT_NE(pixelTypeName(row.type), nullptr) << row.type;
        EXPECT_STREQ(pixelTypeName(row.type), row.name);
        EXPECT_EQ(bytesPerPixel(row.type), row.bytes) << row.name;
    }
    // Valid types run from 0 to 13, so -1 and 14 are the nearest values outside on either side.
    for (PixelType outside : { -1, 14, 1000 }) {
        EXPECT_EQ(pixelTypeName(outside), nullptr) << outside;
        EXPECT_EQ(bytesPerPixel(outside), 0u) << outside;
    }

    // Kinds outside the table, here 20 and -3, fall back to the name and pixel type of result
    // instead of failing.
    const struct
    {
        CanvasKind kind;
        const char* name;
        PixelType type;
    } kinds[] = { { 0, "result", PixelTypes::Rgba }, { 1, "result_fp", PixelTypes::Color },
        { 8, "depth", PixelTypes::Float32 }, { 10, "State::parametric_uv", PixelTypes::Float32_4 },
        { 13, "object_id", PixelTypes::Sint32 }, { 14, "irradiance", PixelTypes::Rgb_fp },
        { 18, "normal", PixelTypes::Float32_3 }, { 19, "", PixelTypes::Rgba }, { 20, "result", PixelTypes::Rgba },
        { -3, "result", PixelTypes::Rgba } };
    for (const auto& row : kinds) {
        EXPECT_STREQ(canvasName(row.kind), row.name) << row.kind;
        EXPECT_EQ(canvasPixelType(row.kind), row.type) << row.kind;
    }
}

TEST(CanvasTest, CreateOwnsABufferOfTheKindsPixelType)
{
    const std::shared_ptr<Canvas> canvas = Canvas::create(CanvasKinds::ResultFp, 4, 3);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->pixelType(), PixelTypes::Color);
    EXPECT_EQ(canvas->bytesPerPixel(), 16u);
    EXPECT_STREQ(canvas->canvasName(), "result_fp");
    EXPECT_TRUE(canvas->ownsData());
    EXPECT_NE(canvas->data(), nullptr);
    EXPECT_EQ(canvas->gamma(), 1.0f);
    // The width is 2^61 - 1. Times 4 rows the pixel count still fits 64 bits, but at 16 bytes a
    // pixel the size would be 2^67 - 64, which does not, so no canvas may be made.
    EXPECT_FALSE(Canvas::create(CanvasKinds::ResultFp, std::numeric_limits<std::uint64_t>::max() / 8, 4));
}

TEST(CanvasTest, SurfaceFormatsGiveTheirPixelTypesSharingMemoryWhereTheyNeedNoConversion)
{
    using namespace Image;
    // held is the format of the surface that the canvas ends up with. Where it equals format the
    // memory is shared; otherwise the canvas holds a converted surface, as with BGR8 to RGB8 or
    // LUM16 to LUM32F.
    const struct
    {
        PixelFormat format;
        PixelType type; // -1: refused
        PixelFormat held;
    } rows[] = {
        { LUM8, PixelTypes::Sint8, LUM8 },
        { RGB8, PixelTypes::Rgb, RGB8 },
        { BGR8, PixelTypes::Rgb, RGB8 },
        { RGBA8, PixelTypes::Rgba, RGBA8 },
        { BGRA8, PixelTypes::Rgba, RGBA8 },
        { LUM16, PixelTypes::Float32, LUM32F },
        { RGB16, PixelTypes::Rgb_16, RGB16 },
        { RGBA16, PixelTypes::Rgba_16, RGBA16 },
        { LUM16F, PixelTypes::Float32, LUM32F },
        { RGB16F, PixelTypes::Float32_3, RGB32F },
        { RGBA16F, PixelTypes::Float32_4, RGBA32F },
        { LUM32F, PixelTypes::Float32, LUM32F },
        { RGB32F, PixelTypes::Float32_3, RGB32F },
        { RGBA32F, PixelTypes::Color, RGBA32F },
        { LUMA8, -1, UNKNOWN },
        { LUMA16, -1, UNKNOWN },
        { LUMA16F, -1, UNKNOWN },
        { LUMA32F, -1, UNKNOWN },
    };
    for (const auto& row : rows) {
        const std::shared_ptr<Surface> surface = makeSurface(3, 2, row.format);
        const std::shared_ptr<Canvas> canvas = Canvas::fromSurface(surface);
        if (row.type < 0) {
            EXPECT_FALSE(canvas) << row.format;
            continue;
        }
        ASSERT_TRUE(canvas) << row.format;
        EXPECT_EQ(canvas->kind(), CanvasKinds::Surface);
        EXPECT_EQ(canvas->pixelType(), row.type) << row.format;
        EXPECT_EQ(canvas->width(), 3u);
        EXPECT_EQ(canvas->height(), 2u);
        EXPECT_FALSE(canvas->ownsData());
        ASSERT_TRUE(canvas->surface());
        EXPECT_EQ(canvas->surface()->format(), row.held) << row.format;
        // The addresses must be equal exactly when no conversion was due, so a needless copy fails
        // as surely as a missing conversion.
        EXPECT_EQ(canvas->data() == surface->data(), row.held == row.format) << row.format;
    }
    EXPECT_FALSE(Canvas::fromSurface(nullptr));
    EXPECT_FALSE(Canvas::fromSurface(std::make_shared<Surface>()));
}

TEST(CanvasTest, BottomUpSurfacesAreSharedFromTheirLowestRowAndPaddedOnesRepackedInMemoryOrder)
{
    const std::shared_ptr<Surface> bottomUp = makeSurface(2, 3, Image::RGBA8);
    // Taken before the flip, while row 0 is still the lowest row in memory.
    std::uint8_t* lowest = bottomUp->data();
    bottomUp->flipVertically();
    const std::shared_ptr<Canvas> shared = Canvas::fromSurface(bottomUp);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->data(), lowest);

    // 2 x 3 RGB8 rows of 6 bytes in rows of 8.
    const std::shared_ptr<Surface> padded = makeSurface(2, 3, Image::RGB8, 8);
    const std::shared_ptr<Canvas> packed = Canvas::fromSurface(padded);
    ASSERT_TRUE(packed);
    EXPECT_NE(packed->data(), padded->data());
    // Packed rows start every 6 bytes and padded ones every 8, so row 2 is at byte 12 in one and
    // at byte 16 in the other.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(packed->data() + y * 6, padded->row(y), 6), 0) << y;

    // A converted bottom-up surface keeps its memory order too.
    const std::shared_ptr<Surface> bgr = makeSurface(1, 2, Image::BGR8);
    // Blue is the first byte of a BGR pixel and the last of an RGB one. For the lowest row it is
    // 0, so byte 2 of the result must be 0; with the other row first it would be 16.
    const std::uint8_t lowestBlue = bgr->row(0)[0];
    bgr->flipVertically();
    const std::shared_ptr<Canvas> converted = Canvas::fromSurface(bgr);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->data()[2], lowestBlue);

    const std::shared_ptr<Canvas> copy = Canvas::fromSurfaceCopy(makeSurface(1, 2, Image::RGB8));
    ASSERT_TRUE(copy);
    // 16 is 1 * 16 + 0, the first byte of the source's row 1, which now comes first.
    EXPECT_EQ(copy->data()[0], 16u) << "the copy is upside down";
}

TEST(CanvasTest, ATileReadsTheSurfaceMemoryInPlaceAndKeepsTheCanvasAlive)
{
    const std::shared_ptr<Surface> surface = makeSurface(2, 2, Image::RGB8);
    // Declared outside the block so that it outlives the handle to the adapter, which is gone by
    // the time the pixel is read.
    ptsdk::Handle<ptsdk::ITile> tile;
    {
        ptsdk::Handle<IRayCanvas> canvas = adapter(Canvas::fromSurface(surface));
        tile = ptsdk::Handle<ptsdk::ITile>(canvas->get_tile(0, 0));
    }
    ASSERT_TRUE(tile);
    // Byte 3 of an RGB8 row is the red of the pixel at x = 1. As it is written after the tile was
    // made, the tile can report it only by reading the surface's own memory.
    surface->row(1)[3] = 255;
    float pixel[4] = {};
    tile->get_pixel(1, 1, pixel);
    EXPECT_EQ(pixel[0], 1.0f);
    // Rgb stores no alpha, and the tile fills in 1 for it.
    EXPECT_EQ(pixel[3], 1.0f);
    EXPECT_STREQ(tile->get_type(), "Rgb");
}

TEST(CanvasTest, FloatsAreClampedAndTruncatedIntoStoredComponents)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values are clamped to 0..1, scaled and cut off, not rounded: 0.9999 * 255 is about 254.97
    // and is stored as 254. For kind 13, 0.5 gives 2147483648, half of 2^32, because 4294967295
    // becomes 2^32 as a float. NaN ends as 0.
    const struct
    {
        CanvasKind kind;
        float in;
        std::uint64_t stored;
    } rows[] = {
        { CanvasKinds::Result, 1.5f, 255 },
        { CanvasKinds::Result, 0.9999f, 254 },
        { CanvasKinds::Result, -0.5f, 0 },
        { CanvasKinds::Result, nan, 0 },
        { 13, 1.0f, 4294967295u },
        { 13, 0.5f, 2147483648u },
        { 13, -0.5f, 0 },
        { 13, nan, 0 },
    };
    for (const auto& row : rows) {
        const std::shared_ptr<Canvas> canvas = Canvas::create(row.kind, 1, 1);
        ptsdk::Handle<IRayCanvas> iray = adapter(canvas);
        ptsdk::Handle<ptsdk::ITile> tile(iray->get_tile(0, 0));
        const float in[4] = { row.in, row.in, row.in, row.in };
        tile->set_pixel(0, 0, in);
        // Kind 13 stores one four-byte component, read as unsigned because 4294967295 would not
        // fit a signed one. The other rows need only the first byte.
        const std::uint64_t stored
            = row.kind == 13 ? *reinterpret_cast<std::uint32_t*>(canvas->data()) : canvas->data()[0];
        EXPECT_EQ(stored, row.stored) << row.kind << " " << row.in;
    }

    const std::shared_ptr<Surface> rgba16 = makeSurface(1, 1, Image::RGBA16);
    const std::shared_ptr<Canvas> wide = Canvas::fromSurface(rgba16);
    // The adapter is a temporary that ends with this statement, so the tile has to hold on to what
    // it needs.
    ptsdk::Handle<ptsdk::ITile> wideTile(adapter(wide)->get_tile(0, 0));
    const float half[4] = { 0.5f, 2.0f, -1.0f, 1.0f };
    wideTile->set_pixel(0, 0, half);
    const auto* components = reinterpret_cast<const std::uint16_t*>(wide->data());
    // 0.5 * 65535 is 32767.5, cut off to 32767; 2 and -1 are clamped to the two ends of the range.
    EXPECT_EQ(components[0], 32767u);
    EXPECT_EQ(components[1], 65535u);
    EXPECT_EQ(components[2], 0u);
    float back[4] = {};
    wideTile->get_pixel(0, 0, back);
    EXPECT_EQ(back[1], 1.0f);
    EXPECT_EQ(back[3], 1.0f);

    // Reading uses the unsigned range as well: the greatest stored number comes back as 1, not as
    // a negative value.
    const std::shared_ptr<Canvas> ids = Canvas::create(13, 1, 1);
    *reinterpret_cast<std::uint32_t*>(ids->data()) = 4294967295u;
    ptsdk::Handle<ptsdk::ITile> idTile(adapter(ids)->get_tile(0, 0));
    idTile->get_pixel(0, 0, back);
    EXPECT_EQ(back[0], 1.0f);
    EXPECT_EQ(back[3], 1.0f);
}

TEST(CanvasTest, ADivisorShrinksTheReportedResolutionButNotTheRows)
{
    const std::shared_ptr<Canvas> canvas = Canvas::create(CanvasKinds::Result, 640, 480);
    ptsdk::Handle<IRayCanvas> iray = adapter(canvas);
    // A divisor of 0 is refused and leaves the full size in force.
    EXPECT_FALSE(iray->setResolutionDivisor(0));
    EXPECT_EQ(iray->get_resolution_x(), 640u);
    ASSERT_TRUE(iray->setResolutionDivisor(2));
    EXPECT_EQ(iray->get_resolution_x(), 320u);
    EXPECT_EQ(iray->get_resolution_y(), 240u);
    EXPECT_EQ(iray->get_tiles_size_x(), 1u);
    EXPECT_EQ(iray->get_layers_size(), 1u);
    // get_tile takes pixel positions, and its limits follow the reduced size: 320 and 240 are just
    // outside, while 319 and 239 are the last inside.
    EXPECT_EQ(iray->get_tile(320, 0, 0), nullptr);
    EXPECT_EQ(iray->get_tile(0, 240, 0), nullptr);
    EXPECT_EQ(iray->get_tile(0, 0, 1), nullptr);
    ptsdk::Handle<ptsdk::ITile> tile(iray->get_tile(319, 239, 0));
    ASSERT_TRUE(tile);
    // The single tile starts at the canvas's first byte even though a pixel in the far corner was
    // asked for.
    EXPECT_EQ(tile->get_data(), canvas->data());
    std::memset(canvas->data(), 0, 640 * 480 * 4);
    const float white[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    tile->set_pixel(319, 1, white);
    // Row 1 starts 640 pixels in, the full width, not 320. The pixel at x = 319 therefore begins
    // at byte (319 + 640) * 4 = 3836, and byte 3835 belongs to its untouched neighbour.
    EXPECT_EQ(canvas->data()[(319 + 640) * 4], 255u);
    EXPECT_EQ(canvas->data()[(319 + 640) * 4 - 1], 0u);
}

TEST(CanvasTest, TheAdapterCopiesTheGammaOnceAndANullCanvasGivesAnEmptyOne)
{
    const std::shared_ptr<Canvas> canvas = Canvas::create(CanvasKinds::Irradiance, 2, 2);
    canvas->setGamma(2.2f);
    ptsdk::Handle<IRayCanvas> iray = adapter(canvas);
    // Comes after the adapter was made, so the adapter must go on reporting 2.2.
    canvas->setGamma(1.0f);
    EXPECT_EQ(iray->get_gamma(), 2.2f);
    EXPECT_STREQ(iray->get_type(), "Rgb_fp");
    EXPECT_EQ(iray->canvasName(), "irradiance");
    ptsdk::Handle<ptsdk::ICanvas_base> base = iray.get_interface<ptsdk::ICanvas_base>();
    EXPECT_TRUE(base);
    EXPECT_FALSE(iray.get_interface<ptsdk::ITile>());

    // Without a canvas the adapter still has to answer: sizes are 0, there is no tile, gamma is 1
    // and even a valid divisor is refused.
    ptsdk::Handle<IRayCanvas> empty = adapter(nullptr);
    EXPECT_EQ(empty->get_resolution_x(), 0u);
    EXPECT_EQ(empty->get_tiles_size_x(), 0u);
    EXPECT_STREQ(empty->get_type(), "");
    EXPECT_EQ(empty->get_tile(0, 0), nullptr);
    EXPECT_EQ(empty->get_gamma(), 1.0f);
    EXPECT_FALSE(empty->setResolutionDivisor(2));
}

} // namespace
} // namespace Qvx::IRay::testing
