/*
 * Checks the pixel format tables and the surface type that allocates, wraps, adopts, views, crops,
 * pastes and walks rows of pixels. Most of the expectations rest on one rule: data points at row 0
 * and row y lies y times the pitch further on, so a negative pitch stores the rows bottom-up in
 * the block. Ownership is followed by counting calls of a release callback, and pixel copies are
 * compared with seeded random surfaces. The tests share no state and can run in any order.
 */
#include "image/src/Surface.h"

#include "TestImages.h"

#include <cstring>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

using namespace Qvx::Image;

TEST(PixelFormat, Tables)
{
    const struct
    {
        // A plain integer, so that the last row can hold a number that names no format.
        std::uint32_t format;
        int channels;
        PixelFormat component;
        // The number of channels times the bytes of one component: RGB16F has 3 * 2 = 6.
        int bytesPerPixel;
        int bitDepth;
        bool alpha, bgr, colour, floating;
    } rows[] = {
        { UNKNOWN, 0, UNKNOWN, 0, 0, false, false, false, false }, { LUM8, 1, LUM8, 1, 8, false, false, false, false },
        { LUMA8, 2, LUM8, 2, 8, true, false, false, false }, { RGB8, 3, LUM8, 3, 8, false, false, true, false },
        { BGR8, 3, LUM8, 3, 8, false, true, true, false }, { RGBA8, 4, LUM8, 4, 8, true, false, true, false },
        { BGRA8, 4, LUM8, 4, 8, true, true, true, false }, { LUM16, 1, LUM16, 2, 16, false, false, false, false },
        { LUMA16, 2, LUM16, 4, 16, true, false, false, false }, { RGB16, 3, LUM16, 6, 16, false, false, true, false },
        { RGBA16, 4, LUM16, 8, 16, true, false, true, false }, { LUM16F, 1, LUM16F, 2, 16, false, false, false, true },
        { LUMA16F, 2, LUM16F, 4, 16, true, false, false, true }, { RGB16F, 3, LUM16F, 6, 16, false, false, true, true },
        { RGBA16F, 4, LUM16F, 8, 16, true, false, true, true }, { LUM32F, 1, LUM32F, 4, 32, false, false, false, true },
        { LUMA32F, 2, LUM32F, 8, 32, true, false, false, true },
        { RGB32F, 3, LUM32F, 12, 32, false, false, true, true },
        { RGBA32F, 4, LUM32F, 16, 32, true, false, true, true },
        { 19, 0, UNKNOWN, 0, 0, false, false, false, false }, // one past the last format
    };
    for (const auto& r : rows) {
        const auto f = static_cast<PixelFormat>(r.format);
        EXPECT_EQ(channelCount(f), r.channels) << r.format;
        EXPECT_EQ(componentType(f), r.component) << r.format;
        EXPECT_EQ(bytesPerPixel(f), r.bytesPerPixel) << r.format;
        EXPECT_EQ(channelBitDepth(f), r.bitDepth) << r.format;
        EXPECT_EQ(hasAlpha(f), r.alpha) << r.format;
        EXPECT_EQ(isBgr(f), r.bgr) << r.format;
        EXPECT_EQ(isColor(f), r.colour) << r.format;
        EXPECT_EQ(isGrey(f), !r.colour) << r.format; // UNKNOWN counts as grey
        EXPECT_EQ(isFloatingPoint(f), r.floating) << r.format;
        // UNKNOWN and 19 have no channels, so there is no component and count to look up again.
        if (r.channels > 0) {
            // pixelFormatFor gives back every red-first format and never a blue-first one.
            const PixelFormat back = pixelFormatFor(r.component, r.channels);
            // A component and a count do not tell BGR8 from RGB8: both are LUM8 with 3 channels,
            // and the lookup answers RGB8.
            EXPECT_EQ(back, r.bgr ? (r.channels == 3 ? RGB8 : RGBA8) : f);
        }
    }
    // LUMA8 is a two-channel format and not a component type, so no count makes a format of it.
    EXPECT_EQ(pixelFormatFor(LUMA8, 4), UNKNOWN);
    EXPECT_EQ(pixelFormatFor(LUM8, 0), UNKNOWN);
    // 10 pixels of 6 bytes. The flag chooses the sign, with false giving the pitch of bottom-up
    // rows.
    EXPECT_EQ(rowPitch(10, RGB16F, true), 60);
    EXPECT_EQ(rowPitch(10, RGB16F, false), -60);
    EXPECT_EQ(rowPitch(10, UNKNOWN, true), 0);
}

TEST(Surface, AllocationPitchAndFlip)
{
    // With no pitch set, the rows are packed: 5 * 3 = 15 bytes, not rounded up.
    Surface tight = Surface::allocate(SurfaceDescriptor(5, 3, RGB8));
    EXPECT_EQ(tight.pitch(), 15);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tight.data()) % 64, 0u);
    EXPECT_TRUE(tight.isOwning());

    SurfaceDescriptor d(3, 4, RGBA8);
    // The tight pitch of 3 * 4 bytes, negated. Row 0 then lies at the highest address of the four
    // rows.
    d.pitch = -12;
    Surface bottomUp = Surface::allocate(d);
    EXPECT_EQ(bottomUp.pitch(), -12);
    // data is the block plus 36: row 3 is the block's start, 64-byte aligned.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bottomUp.row(3)) % 64, 0u);
    EXPECT_EQ(bottomUp.row(0) - bottomUp.row(3), 36);

    SurfaceDescriptor padded(2, 3, RGBA8);
    // The rows need 8 bytes, so a flip that counted with the row size instead of the pitch would
    // land 16 bytes on and not 32.
    padded.pitch = 16;
    Surface s = Surface::allocate(padded);
    std::uint8_t* top = s.data();
    // Row 0 becomes the former last row, (3 - 1) * 16 = 32 bytes on, and the pitch changes sign.
    // No pixel moves, which is why a second flip restores both values.
    s.flipVertically();
    EXPECT_EQ(s.data(), top + 32);
    EXPECT_EQ(s.pitch(), -16);
    s.flipVertically();
    EXPECT_EQ(s.data(), top);
    EXPECT_EQ(s.pitch(), 16);
}

TEST(Surface, OwnershipThroughMoves)
{
    // Captured by reference in the callbacks, so it is declared before the surfaces and outlives
    // them.
    int released = 0;
    std::uint8_t block[16];
    SurfaceDescriptor d(2, 2, LUM8);
    // An adopted block belongs to the surface, which gives it back through the callback. A wrapped
    // block is merely borrowed and has none.
    Surface a = Surface::adopt(block, d, [&released] { ++released; });
    // The duty to release moves along with the pointer. If a kept it too, the block would be
    // released twice.
    Surface b(std::move(a));
    EXPECT_TRUE(a.isEmpty());
    EXPECT_FALSE(a.isOwning());
    EXPECT_EQ(a.descriptor(), d); // the moved-from surface keeps its descriptor
    std::uint8_t other[16];
    a.copyTo(b); // nothing to copy from a moved-from surface
    EXPECT_EQ(released, 0);

    // Move-assigning onto an owning surface releases its storage once.
    b = Surface::wrap(other, d);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(b.data(), other);
    // b has borrowed its pixels since the assignment, so the count stays at 1. Unlike a move,
    // reset also clears the descriptor.
    b.reset();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(b.descriptor(), SurfaceDescriptor());

    Surface c = Surface::adopt(block, d, [&released] { ++released; });
    Surface e = Surface::wrap(other, d);
    // The callback travels with its pixels: e now owns block and c borrows other, so resetting e
    // is what raises the count to 2.
    c.swap(e);
    EXPECT_EQ(c.data(), other);
    EXPECT_FALSE(c.isOwning());
    e.reset();
    EXPECT_EQ(released, 2);
}

TEST(Surface, ViewsCopyNothingAndEmptyViewsAreDefault)
{
    const Surface empty;
    // The rectangle does not matter here: without pixels the result is a default surface and not
    // an error.
    const Surface v = empty.view(1, 1, 2, 2);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v.descriptor(), SurfaceDescriptor());
    EXPECT_EQ(v.alphaFormat(), Straight);
    EXPECT_EQ(v.colorSpace(), Srgb);

    Surface s = ImageTest::randomSurface(SurfaceDescriptor(8, 6, RGBA16), 1);
    // Not the default colour space, so the check on the view shows that it was inherited.
    s.setColorSpace(Linear);
    // The four numbers are edges, right and bottom excluded: 5 - 2 = 3 columns and 4 - 1 = 3 rows.
    const Surface part = s.view(SurfaceRect { 2, 1, 5, 4 });
    // Two pixels of 8 bytes and one row of 64 bytes: the view starts 80 bytes in.
    EXPECT_EQ(part.data(), s.data() + 2 * 8 + 1 * s.pitch());
    EXPECT_EQ(part.width(), 3);
    EXPECT_EQ(part.height(), 3);
    EXPECT_EQ(part.pitch(), s.pitch());
    EXPECT_EQ(part.colorSpace(), Linear);
    EXPECT_FALSE(part.isOwning());
}

TEST(Surface, CropOfABottomUpSurfaceIsTightAndBottomUp)
{
    SurfaceDescriptor d(10, 8, RGB8);
    // 30 bytes of pixels and 18 of padding in each row, stored bottom-up.
    d.pitch = -48; // padded
    const Surface s = ImageTest::randomSurface(d, 2);
    // Takes x, y, width and height, not edges. The copy drops the padding, so its pitch is 4 * 3 =
    // 12 bytes with the sign of the source.
    const Surface crop = s.cropCopy(3, 2, 4, 5);
    ASSERT_TRUE(crop.hasData());
    EXPECT_EQ(crop.pitch(), -12);
    EXPECT_TRUE(crop.isOwning());
    // Crop row y is source row y + 2, and column 3 starts 3 * 3 = 9 bytes into it.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(crop.row(y), s.row(y + 2) + 9, 12), 0) << y;
    EXPECT_TRUE(Surface().cropCopy(0, 0, 2, 2).isEmpty());
}

TEST(Surface, PasteNeedsTheWholeSourceInsideAndPasteClippedCopiesThePartInside)
{
    const Surface small = ImageTest::randomSurface(SurfaceDescriptor(10, 10, LUM8), 3);
    const struct
    {
        std::int32_t x, y;
        bool clipped;
        // The size of the part that must arrive. Unclipped at x = 95, the source would end at 105,
        // past 100, so nothing is copied. Clipped at (-3, -4), 10 - 3 = 7 columns and 10 - 4 = 6
        // rows are left.
        int copiedWidth, copiedHeight;
    } cases[] = {
        { 95, 0, false, 0, 0 },
        { 90, 90, false, 10, 10 },
        { 95, 0, true, 5, 10 },
        { -3, -4, true, 7, 6 },
        { 100, 0, true, 0, 0 },
        { -10, 0, true, 0, 0 },
    };
    for (const auto& c : cases) {
        Surface big = Surface::allocate(SurfaceDescriptor(100, 100, LUM8));
        // Makes an untouched pixel read 0, which is what the loop expects outside the pasted part.
        std::memset(big.data(), 0, 100 * 100);
        if (c.clipped)
            small.pasteClipped(big, c.x, c.y);
        else
            small.paste(big, static_cast<std::uint32_t>(c.x), static_cast<std::uint32_t>(c.y));
        int written = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const int sx = x - c.x, sy = y - c.y;
                // The test on copiedWidth covers the refused paste: at x = 95 five columns
                // overlap, yet none of them may be written.
                const bool inside = sx >= 0 && sy >= 0 && sx < 10 && sy < 10 && c.copiedWidth > 0;
                const std::uint8_t expected = inside ? small.row(sy)[sx] : 0;
                ASSERT_EQ(big.row(y)[x], expected) << c.x << "," << c.y << " at " << x << "," << y;
                written += inside;
            }
        // Ties the overlap worked out in the loop to the table: for (-3, -4) it is 7 * 6 = 42
        // pixels.
        EXPECT_EQ(written, c.copiedWidth * c.copiedHeight) << c.x << "," << c.y;
    }
}

TEST(Surface, ForEachPixelWalksBothSurfacesWithTheirOwnChannelsAndPitch)
{
    Surface source = ImageTest::randomSurface(SurfaceDescriptor(4, 3, LUMA16F), 4);
    SurfaceDescriptor d(4, 3, RGBA16F);
    // Twice the 4 * 8 = 32 bytes a row needs, and bottom-up, so the two surfaces differ in
    // channels, padding and direction.
    d.pitch = -64;
    Surface destination = Surface::allocate(d);
    int calls = 0;
    bool typedAsHalf = true;
    source.forEachPixel(destination, [&calls, &typedAsHalf](const auto* s, auto* t) {
        using T = std::decay_t<decltype(*s)>;
        // Accumulated over the calls, so one call with another component type is enough to fail.
        typedAsHalf = typedAsHalf && std::is_same_v<T, QVXHalf16>;
        // Grey goes to red and the second channel to alpha. Channels 1 and 2 are not written, so
        // the loop below leaves them out.
        t[0] = s[0];
        t[3] = s[1];
        ++calls;
    });
    EXPECT_EQ(calls, 12);
    EXPECT_TRUE(typedAsHalf);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // A destination pixel has 8 bytes and a source pixel 4. Alpha is the last half of
            // each, at bytes 6 and 2.
            EXPECT_EQ(std::memcmp(destination.row(y) + 8 * x, source.row(y) + 4 * x, 2), 0);
            EXPECT_EQ(std::memcmp(destination.row(y) + 8 * x + 6, source.row(y) + 4 * x + 2, 2), 0);
        }
    Surface nothing;
    source.forEachPixel(nothing, [&calls](const auto*, auto*) { ++calls; });
    EXPECT_EQ(calls, 12);
}

} // namespace
