/*
 * Covers the shared image object and the image and string input instances. The first two tests
 * follow InputImage::create, which either copies the level-zero pixels into a buffer of its own or
 * goes on referring to the caller's. The others make instances from a description and watch two
 * separate reports: altered outputs flagged in RecordingInvalidation, and isModified, which clears
 * what it reports. An image has a modified mark of its own, shared by the instances that hold it,
 * so the order of their questions matters.
 */
#include "tavrelair/src/InputImage.h"

#include "RecordingInvalidation.h"
#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/InputDescString.h"
#include "tavrelair/src/InputInstanceImage.h"
#include "tavrelair/src/InputInstanceString.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace TavrelAir;

namespace {

// Announces three mipmap levels whatever the pixels hold. The callers supply level zero only, so
// create must not read beyond it.
TavrelTexture texture(std::uint8_t format, std::uint16_t width, std::uint16_t height, void* pixels)
{
    TavrelTexture t {};
    t.buffer = pixels;
    t.width = width;
    t.height = height;
    t.pixelFormat = format;
    t.mipmapCount = 3;
    return t;
}

// Sizes follow from the format. Format 0 takes 4 bytes a pixel: 100 * 50 * 4 = 20000. Format 1
// works in blocks of 4 by 4 pixels with partial blocks rounded up: 10 by 10 needs 3 * 3 blocks of
// 8 bytes, which is 72. Format 17 has 16-byte blocks, so 5 by 4 needs two of them, 32 bytes.
TEST(InputImageTest, CopiesLevelZeroByTheFormatsSizeIntoAnAlignedBuffer)
{
    const struct
    {
        std::uint8_t format;
        std::uint16_t width, height;
        // Caller's byte count, needed where the format gives no size: format 3 copies exactly the
        // 1000 bytes stated here.
        std::uint64_t hint;
        std::uint64_t copied;
    } cases[] = {
        { 0, 100, 50, 0, 20000 },
        { 0x20, 100, 50, 0, 20000 },
        { 0xA0, 100, 50, 0, 20000 },
        { 1, 10, 10, 0, 72 },
        { 12, 7, 3, 0, 21 },
        { 8, 2, 2, 0, 12 },
        { 72, 2, 2, 0, 48 },
        { 17, 5, 4, 0, 32 },
        { 64, 3, 1, 0, 48 },
        { 92, 4, 4, 0, 32 },
        { 3, 10, 10, 1000, 1000 },
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> pixels(std::size_t(c.copied) + 64);
        // The pattern repeats only after 256 bytes, because 7 is odd, so a copy that starts at a
        // slightly wrong offset fails the comparison.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::uint8_t(i * 7 + 1);
        auto image = InputImage::create(texture(c.format, c.width, c.height, pixels.data()), c.hint);
        ASSERT_NE(image, nullptr);
        const TavrelTextureInput* record = image->textureInput();
        EXPECT_EQ(record->level0Width, c.width);
        EXPECT_EQ(record->level0Height, c.height);
        EXPECT_EQ(record->pixelFormat, c.format);
        EXPECT_EQ(record->mipmapCount, 3);
        EXPECT_EQ(record->texture.width, c.width);
        EXPECT_NE(record->texture.buffer, pixels.data());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record->texture.buffer) % 16, 0u);
        EXPECT_EQ(std::memcmp(record->texture.buffer, pixels.data(), std::size_t(c.copied)), 0);
        InputImage::ScopedLock lock(image);
        EXPECT_EQ(lock.bufferSize(), c.copied) << int(c.format);
    }
}

TEST(InputImageTest, SizesDoNotOverflowAndPixelsComeFromTheCallerWhenTheSizeIsUnknown)
{
    // The product is 68717379600, which does not fit in 32 bits. The ull suffix makes the expected
    // value a 64-bit calculation as well.
    EXPECT_EQ(InputImage::level0Size(64, 65535, 65535), 16ull * 65535 * 65535);
    EXPECT_EQ(InputImage::level0Size(3, 100, 100), 0u);

    std::uint8_t pixels[16] = {};
    auto referring = InputImage::create(texture(3, 2, 2, pixels), 0);
    ASSERT_NE(referring, nullptr);
    EXPECT_EQ(referring->textureInput()->texture.buffer, pixels);
    // With neither a known size nor pixels to refer to, there is nothing to build an image from.
    EXPECT_EQ(InputImage::create(texture(3, 2, 2, nullptr), 0), nullptr);

    // A null source with a known size gives zero-filled pixels.
    auto zeros = InputImage::create(texture(0, 2, 2, nullptr), 0);
    ASSERT_NE(zeros, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(zeros->textureInput()->texture.buffer);
    EXPECT_EQ(std::count(bytes, bytes + 16, 0), 16);

    TavrelTextureInput record {};
    record.texture.buffer = pixels;
    record.level0Width = 4;
    record.last = 99;
    // A ready record is taken over as it stands, with its pixel pointer. The value in last shows
    // that the fields after the texture are kept too, and the buffer size reads 0 because none was
    // given.
    auto wrapped = InputImage::create(record);
    EXPECT_EQ(wrapped->textureInput()->texture.buffer, pixels);
    EXPECT_EQ(wrapped->textureInput()->last, 99u);
    InputImage::ScopedLock lock(wrapped);
    EXPECT_EQ(lock.bufferSize(), 0u);
    // The engine's callbacks reach the token, and its mutex, from the record's address alone.
    EXPECT_EQ(Details::InputImageToken::fromTextureInput(wrapped->textureInput()), wrapped->token());
}

TEST(InputImageTest, ImageInputsReportEachChangeOnceAndSeeLocksOfASharedImage)
{
    InputDescImage desc;
    desc.alteredOutputUids = { 3 };
    RecordingInvalidation graph;
    FrameworkPtr<InputInstanceImage> a(static_cast<InputInstanceImage*>(desc.instantiate(&graph)));
    FrameworkPtr<InputInstanceImage> b(static_cast<InputInstanceImage*>(desc.instantiate(&graph)));
    // An image input starts unmodified, since it has no image to push yet; a string input starts
    // modified.
    EXPECT_FALSE(a->modified);
    EXPECT_FALSE(a->isModified(nullptr));

    // Reset without an image does nothing.
    a->reset();
    EXPECT_TRUE(graph.flagged.empty());

    std::uint8_t pixels[4 * 4 * 4] = {};
    auto image = InputImage::create(texture(0, 4, 4, pixels), 0);
    a->setImage(image);
    a->setImage(image);
    b->setImage(image);
    // Three calls, two flags: setting the image that a already holds is no change, while a and b
    // each flag output 3 once for their first image.
    EXPECT_EQ(graph.flagged, (std::vector<std::uint32_t> { 3, 3 }));
    EXPECT_TRUE(a->isNonDefault());
    EXPECT_TRUE(a->isModified(nullptr));
    EXPECT_FALSE(a->isModified(nullptr));
    // b's own flag reports; the image's flag was cleared by a's question.
    EXPECT_TRUE(b->isModified(nullptr));
    EXPECT_FALSE(b->isModified(nullptr));

    {
        // Taking the lock is enough to mark the image, even if no pixel is written. The mark is
        // used up by the first instance that asks, so the image is locked again before b is asked.
        InputImage::ScopedLock lock(image);
    }
    EXPECT_TRUE(a->isModified(nullptr));
    {
        InputImage::ScopedLock lock(image);
    }
    EXPECT_TRUE(b->isModified(nullptr));

    a->reset();
    EXPECT_EQ(a->image, nullptr);
    EXPECT_TRUE(a->isModified(nullptr));
    // Dropping the image is a change like setting one, which adds the third flag.
    EXPECT_EQ(graph.flagged.size(), 3u);
}

// The first isModified answers true although nothing was set, so that the default text gets pushed
// once. That first report flags no output; outputs are flagged only when setString or reset really
// changes the text, two entries each time for outputs 1 and 2.
TEST(InputImageTest, StringInputsPushTheirFirstTextAndReportEachChangeOnce)
{
    InputDescString desc;
    desc.defaultValue = "default";
    desc.alteredOutputUids = { 1, 2 };
    RecordingInvalidation graph;
    FrameworkPtr<InputInstanceString> text(static_cast<InputInstanceString*>(desc.instantiate(&graph)));
    EXPECT_EQ(text->value, "default");
    EXPECT_TRUE(text->isModified(nullptr));
    EXPECT_FALSE(text->isModified(nullptr));
    text->setString("default");
    EXPECT_FALSE(text->isModified(nullptr));
    EXPECT_TRUE(graph.flagged.empty());
    text->setString("other");
    EXPECT_TRUE(text->isNonDefault());
    EXPECT_TRUE(text->isModified(nullptr));
    EXPECT_EQ(graph.flagged, (std::vector<std::uint32_t> { 1, 2 }));
    text->reset();
    EXPECT_EQ(text->value, "default");
    EXPECT_FALSE(text->isNonDefault());
    EXPECT_EQ(graph.flagged.size(), 4u);
}

} // namespace
