// Channel textures into the tiles of a sparse texture, over the tests' pool of plain textures: the texture made
// again at a new tile size with its tiles in order, tiles created from textures and deliveries, refreshes that
// give up a wrong-size delivery, clear a delivery without texture and place partial textures at their offsets
// (re-creating the tile once for a new format), and every copy reaching the pool in one batch at the end, read
// back through the pool.
#include "renderer/src/SvtTextureUpdate.h"

#include "renderer/tests/SparseTileFixture.h"

#include <array>
#include <gtest/gtest.h>
#include <stdexcept>

namespace Qvx {
namespace {

using Key = TexturesGroup::Key;
using DocKey = TexturesGroup::DocumentChannelKey;

// A delivery as the engine integration hands it over: its output size, whether it finished without a texture,
// and its textures, owned or lent, each at its offset.
class Delivery : public ITextureSource
{
public:
    // Stays true until markTaken(), so a test can tell from `taken` alone whether the update
    // consumed the delivery.
    bool hasNewTexture() const override { return !taken; }
    void markTaken() override { taken = true; }
    bool finishedWithoutTexture() const override { return noTexture; }
    OglUtils::OglTexture texture() const override { return {}; }
    QSize outputSize() const override { return size; }
    // Hands out a copy of each entry that still has a name and clears the name of the owned ones.
    // The caller then holds the only reference to delete, and a later takeTextures() or
    // releaseTextures() passes over them. Lent entries keep their name and would be handed out
    // again.
    std::vector<PlacedTexture> takeTextures() override
    {
        std::vector<PlacedTexture> out;
        for (PlacedTexture& t : textures) {
            if (t.name == 0)
                continue;
            // The copy is made before the name is cleared, otherwise the caller would receive name
            // 0.
            out.push_back(t);
            if (t.owned)
                t.name = 0;
        }
        return out;
    }
    // Gives the delivery up without using it: owned textures are deleted, lent ones are left to
    // whoever lent them. Clearing the names makes a second call harmless.
    void releaseTextures() override
    {
        for (PlacedTexture& t : textures) {
            if (t.owned && t.name != 0)
                glDeleteTextures(1, &t.name);
            if (t.owned)
                t.name = 0;
        }
    }

    // Set apart from the sizes of the textures: a delivery of two 2 × 2 halves still states the
    // full 4 × 2 here.
    QSize size;
    bool noTexture = false;
    bool taken = false;
    std::vector<PlacedTexture> textures;
};

class SvtTextureUpdateTest : public SparseTileFixture
{
protected:
    // Takes size and format from the texture's own description. With `owned` left at true the GL
    // name passes to the delivery, so the test must not delete it too; the caller's variable keeps
    // the id only for later glIsTexture checks.
    static PlacedTexture placed(const OglUtils::OglTexture& texture, int32_t x, int32_t y, bool owned = true)
    {
        return { texture.id, texture.desc.width, texture.desc.height, texture.desc.internalFormat, x, y, owned };
    }
};

// The cases run in order on one texture, each starting from what the one before left: 4 × 4 asked
// of a 4 × 4 texture changes nothing, 8 × 2 makes it again, and 8 × 2 once more changes nothing.
TEST_F(SvtTextureUpdateTest, TheTextureIsMadeAgainOnlyAtANewTileSize)
{
    SVT::SVTTextureDescription description;
    description.id = kTexture;
    // Neither id nor tile size, so finding it again on the new texture shows that the whole
    // description was carried over.
    description.reserved0 = 5;
    description.tileWidth = 4;
    description.tileHeight = 4;
    pool->createTexture(*context, description, {});
    // Added out of key order: the texture keeps them sorted by key.
    pool->addTile(*context, kTexture, { 30, GL_R8, false });
    // Each key has a format of its own, so a tile re-created with another tile's format would be
    // noticed.
    pool->addTile(*context, kTexture, { 10, GL_RGBA8, false });
    pool->addTile(*context, kTexture, { 20, GL_RGBA32F, false });

    const struct
    {
        uint32_t width, height;
        bool recreated;
    } cases[] = { { 4, 4, false }, { 8, 2, true }, { 8, 2, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // The pool's logs grow over the whole test, so each case counts from the sizes found here.
        const size_t created = pool->createdTextures().size();
        const size_t added = pool->addedTiles().size();
        const SVT::SVTTextureHandle before = pool->texture(kTexture);
        // The constructor alone does the re-creation: nothing else is called on the update before
        // the checks.
        const SvtTextureUpdate update(*pool, kTexture, { c.width, c.height });
        EXPECT_EQ(update.recreated(), c.recreated);
        EXPECT_EQ(pool->texture(kTexture) != before, c.recreated);
        if (!c.recreated) {
            EXPECT_EQ(pool->createdTextures().size(), created);
            EXPECT_EQ(pool->addedTiles().size(), added);
            continue;
        }
        ASSERT_EQ(pool->createdTextures().size(), created + 1);
        const SVT::SVTTextureDescription& made = pool->createdTextures().back();
        EXPECT_EQ(made.id, kTexture);
        EXPECT_EQ(made.reserved0, 5);
        EXPECT_EQ(made.tileWidth, c.width);
        EXPECT_EQ(made.tileHeight, c.height);
        // The new log entries start at index `added`. They must come as 10, 20, 30 although the
        // tiles were added as 30, 10, 20.
        ASSERT_EQ(pool->addedTiles().size(), added + 3);
        const std::pair<uint64_t, GLenum> expected[] = { { 10, GL_RGBA8 }, { 20, GL_RGBA32F }, { 30, GL_R8 } };
        for (size_t i = 0; i < 3; ++i) {
            const auto& [texture, descriptor] = pool->addedTiles()[added + i];
            EXPECT_EQ(texture, kTexture);
            EXPECT_EQ(descriptor.tileKey, expected[i].first);
            EXPECT_EQ(descriptor.internalFormat, expected[i].second);
            // Looks at the tile the pool holds now, not at the log: its texture must have the new
            // width as well.
            EXPECT_EQ(tile(expected[i].first).glTexture.desc.width, c.width);
        }
    }

    // Written as try and catch because the message is checked too, which EXPECT_THROW cannot do.
    // The text comes from the map's at(), so another kind of lookup would change it.
    try {
        const SvtTextureUpdate missing(*pool, kTexture + 1, { 4, 4 });
        FAIL() << "no error for a texture the pool does not hold";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "flat_map::at key not found");
    }
}

// The inner block marks the boundary: checks inside it see the queue, checks after it see what the
// destructor handed to the pool.
TEST_F(SvtTextureUpdateTest, CreatedTilesReceiveTheirTexelsInOneBatchAtTheEnd)
{
    makeTexture(4, 2);
    const Key red = DocKey { "", 1 };
    const Key green = DocKey { "", 2 };
    const Key layer = TexturesGroup::AdditionalKeys::Id;
    const OglUtils::OglTexture redTexture = solid(4, 2, GL_RGBA8, { 1, 0, 0, 1 });
    const OglUtils::OglTexture greenTexture = solid(4, 2, GL_RGBA8, { 0, 1, 0, 1 });
    const auto delivery = QSharedPointer<Delivery>::create();
    delivery->size = QSize(4, 2);
    delivery->textures = { placed(greenTexture, 0, 0) };
    {
        SvtTextureUpdate update(*pool, kTexture, 4, 2);
        // Pins the room reserved at construction; a different reservation has to be changed here
        // as well.
        EXPECT_EQ(update.pending().capacity(), 128u);

        // Three ways to a new tile: directly from a texture, through the group from a delivery,
        // and from a description alone, which gives a tile of that format but no copy.
        group.insert(red, update.createTile(red, redTexture));
        group.setTexture(update, green, delivery);
        group.insert(layer, update.createLayer(layer, { 4, 2, 0, GL_R8 }));

        EXPECT_TRUE(delivery->taken);
        // The tile key is the hash of the group's key, which is why the tiles are looked up by
        // hash_value() below.
        EXPECT_EQ(std::get<TexturesGroup::SvtTile>(group.texture(red).value).tileKey, hash_value(red));
        EXPECT_EQ(tile(hash_value(red)).descriptor.internalFormat, GLenum(GL_RGBA8));
        EXPECT_EQ(tile(hash_value(layer)).descriptor.internalFormat, GLenum(GL_R8));
        ASSERT_EQ(update.pending().size(), 2u) << "a layer without texels queues nothing";
        // Copies queue in call order, so the first belongs to `red`. Its box is half-open: x1 = 4
        // and y1 = 2 cover the whole 4 × 2 tile.
        const SVT::TileCopy& copy = update.pending()[0];
        EXPECT_EQ(copy.textureId, kTexture);
        EXPECT_EQ(copy.tileKey, hash_value(red));
        EXPECT_EQ(copy.level, 0);
        EXPECT_EQ(
            (std::array<int32_t, 4> { copy.x0, copy.y0, copy.x1, copy.y1 }), (std::array<int32_t, 4> { 0, 0, 4, 2 }));
        EXPECT_EQ(copy.source.id, redTexture.id);
        EXPECT_TRUE(copy.deleteSource);
        EXPECT_TRUE(pool->tileUpdates().empty()) << "copies wait for the end of the pass";
    }
    // The outer size counts batches, the inner one the copies within a batch: two copies, one
    // hand-over.
    ASSERT_EQ(pool->tileUpdates().size(), 1u);
    EXPECT_EQ(pool->tileUpdates()[0].size(), 2u);
    EXPECT_FALSE(glIsTexture(redTexture.id)) << "the pool deletes the copied sources";
    EXPECT_FALSE(glIsTexture(greenTexture.id));
    // 4 × 2 texels of 4 bytes each, 32 bytes, all opaque red.
    EXPECT_EQ(bytes(hash_value(red)),
        (std::vector<uint8_t> { 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0,
            0, 255, 255, 0, 0, 255, 255, 0, 0, 255 }));
    // Bytes 0 and 1 are the red and green components of the first texel.
    EXPECT_EQ(bytes(hash_value(green))[1], 255);
    EXPECT_EQ(bytes(hash_value(green))[0], 0);

    {
        const SvtTextureUpdate idle(*pool, kTexture, 4, 2);
    }
    EXPECT_EQ(pool->tileUpdates().size(), 1u) << "an update that queued nothing hands the pool nothing";
}

// A first delivery made of partial textures is not lost: the new tile takes the first one's format and every
// texture lands at its offset; a first delivery of the wrong size gives an empty tile.
TEST_F(SvtTextureUpdateTest, ANewTileTakesAPartialFirstDeliveryWhole)
{
    makeTexture(4, 2);
    const OglUtils::OglTexture left = solid(2, 2, GL_RGBA8, { 1, 0, 0, 1 });
    const OglUtils::OglTexture right = solid(2, 2, GL_RGBA8, { 0, 0, 1, 1 });
    const OglUtils::OglTexture tooBig = solid(8, 8, GL_RGBA8, { 1, 1, 1, 1 });
    const auto partial = QSharedPointer<Delivery>::create();
    // The stated output size equals the tile although each texture covers only half of it; this is
    // what sets it apart from the wrong-size delivery.
    partial->size = QSize(4, 2);
    partial->textures = { placed(left, 0, 0), placed(right, 2, 0) };
    const auto wrongSize = QSharedPointer<Delivery>::create();
    wrongSize->size = QSize(8, 8);
    wrongSize->textures = { placed(tooBig, 0, 0) };
    const Key partialKey = DocKey { "", 1 };
    const Key wrongKey = DocKey { "", 2 };
    {
        SvtTextureUpdate update(*pool, kTexture, 4, 2);
        // The channel numbers under the empty document name make the same keys as `partialKey` and
        // `wrongKey`.
        group.setTextures("", { { 1, partial }, { 2, wrongSize } }, &update);
        // Both copies come from the partial delivery; the wrong-size one adds none but still gets
        // its entry.
        ASSERT_EQ(update.pending().size(), 2u);
        EXPECT_EQ(update.pending()[1].x0, 2);
        EXPECT_EQ(tile(hash_value(partialKey)).descriptor.internalFormat, GLenum(GL_RGBA8));
        // The tile was created in the right format at once, not created first and then removed for
        // a new format.
        EXPECT_TRUE(pool->removedTiles().empty());
        EXPECT_TRUE(group.contains(wrongKey));
    }
    EXPECT_TRUE(partial->taken);
    EXPECT_TRUE(wrongSize->taken);
    EXPECT_FALSE(glIsTexture(tooBig.id));
    const std::vector<uint8_t> texels = bytes(hash_value(partialKey));
    ASSERT_EQ(texels.size(), 32u);
    // In the first row, bytes 0 to 3 are texel x = 0 from the left half and bytes 12 to 15 are
    // texel x = 3 from the right half.
    EXPECT_EQ((std::vector<uint8_t>(texels.begin(), texels.begin() + 4)), (std::vector<uint8_t> { 255, 0, 0, 255 }));
    EXPECT_EQ(
        (std::vector<uint8_t>(texels.begin() + 12, texels.begin() + 16)), (std::vector<uint8_t> { 0, 0, 255, 255 }));
}

TEST_F(SvtTextureUpdateTest, AWrongSizeDeliveryGivesUpItsTexturesAndLeavesTheTexels)
{
    makeTexture(4, 4);
    // Added straight to the pool, so the refresh meets an existing tile with known texels.
    pool->addTile(*context, kTexture, { 40, GL_RGBA8, false });
    const Color blue { 0, 0, 1, 1 };
    // Blue, while the delivered textures are white: a stray copy would show in the comparison with
    // `before`.
    glClearTexImage(tile(40).glTexture.id, 0, GL_RGBA, GL_FLOAT, blue.data());
    const std::vector<uint8_t> before = bytes(40);

    const OglUtils::OglTexture owned = solid(8, 8, GL_RGBA8, { 1, 1, 1, 1 });
    const OglUtils::OglTexture lent = solid(8, 8, GL_RGBA8, { 1, 1, 1, 1 });
    const auto delivery = QSharedPointer<Delivery>::create();
    delivery->size = QSize(8, 8);
    // One owned and one lent texture, to show that giving up a delivery deletes only the first.
    delivery->textures = { placed(owned, 0, 0), placed(lent, 0, 0, false) };
    TexturesGroup::Entry& entry = tileEntry(40);
    {
        SvtTextureUpdate update(*pool, kTexture, 4, 4);
        update.refreshTile(entry, delivery);
        EXPECT_TRUE(update.pending().empty());
    }
    EXPECT_TRUE(delivery->taken);
    EXPECT_FALSE(glIsTexture(owned.id));
    EXPECT_TRUE(glIsTexture(lent.id)) << "a texture the delivery does not own is not deleted";
    EXPECT_TRUE(pool->tileUpdates().empty());
    EXPECT_EQ(bytes(40), before);
    // Nobody took the lent texture over, so the test deletes it.
    glDeleteTextures(1, &lent.id);
}

TEST_F(SvtTextureUpdateTest, ADeliveryWithoutTextureClearsTheTileToTransparentBlack)
{
    makeTexture(4, 4);
    pool->addTile(*context, kTexture, { 40, GL_RGBA8, false });
    const Color blue { 0, 0, 1, 1 };
    // Starts from blue so that the zeros read back at the end prove that the clear happened.
    glClearTexImage(tile(40).glTexture.id, 0, GL_RGBA, GL_FLOAT, blue.data());
    const auto delivery = QSharedPointer<Delivery>::create();
    delivery->size = QSize(4, 4);
    delivery->noTexture = true;
    TexturesGroup::Entry& entry = tileEntry(40);
    GLuint black = 0;
    {
        SvtTextureUpdate update(*pool, kTexture, 4, 4);
        update.refreshTile(entry, delivery);
        ASSERT_EQ(update.pending().size(), 1u);
        const SVT::TileCopy& copy = update.pending()[0];
        // The id is kept outside the block because `copy` refers into the queue, which ends with
        // the update.
        black = copy.source.id;
        // The source is a shared default texture, so `deleteSource` must be false or the pool
        // would delete it under its other users.
        EXPECT_EQ(black, OGLHelpers::defaultTexture(3)->id());
        EXPECT_FALSE(copy.deleteSource);
        EXPECT_EQ(
            (std::array<int32_t, 4> { copy.x0, copy.y0, copy.x1, copy.y1 }), (std::array<int32_t, 4> { 0, 0, 4, 4 }));
    }
    EXPECT_TRUE(delivery->taken);
    // 4 × 4 texels of 4 bytes, 64 bytes, alpha included.
    EXPECT_EQ(bytes(40), std::vector<uint8_t>(64, 0));
    EXPECT_TRUE(glIsTexture(black)) << "the shared default texture outlives the copy";
}

TEST_F(SvtTextureUpdateTest, PartialTexturesLandAtTheirOffsetsAndANewFormatRecreatesTheTileOnce)
{
    makeTexture(4, 4);
    pool->addTile(*context, kTexture, { 40, GL_RGBA8, false });
    int kept = 0;
    // Only the address matters: the re-created tile must carry the same pointer.
    tile(40).data = &kept;
    const OglUtils::OglTexture red = solid(2, 2, GL_RGBA8, { 1, 0, 0, 1 });
    const OglUtils::OglTexture green = solid(2, 2, GL_RGBA8, { 0, 1, 0, 1 });
    const OglUtils::OglTexture blue = solid(2, 2, GL_RGBA32F, { 0, 0, 0.5f, 1 });
    const auto delivery = QSharedPointer<Delivery>::create();
    delivery->size = QSize(4, 4);
    // The differing format comes last, after two textures that match the tile, so the format of
    // the whole delivery has to be settled without losing the first two. The lower right quarter
    // is covered by none of them and is not checked.
    delivery->textures = { placed(red, 0, 0), placed(green, 2, 0), placed(blue, 0, 2) };
    TexturesGroup::Entry& entry = tileEntry(40);
    {
        SvtTextureUpdate update(*pool, kTexture, 4, 4);
        update.refreshTile(entry, delivery);
        ASSERT_EQ(update.pending().size(), 3u);
        const std::array<int32_t, 4> boxes[] = { { 0, 0, 2, 2 }, { 2, 0, 4, 2 }, { 0, 2, 2, 4 } };
        for (size_t i = 0; i < 3; ++i) {
            const SVT::TileCopy& copy = update.pending()[i];
            EXPECT_EQ((std::array<int32_t, 4> { copy.x0, copy.y0, copy.x1, copy.y1 }), boxes[i]) << i;
            EXPECT_TRUE(copy.deleteSource);
        }
        // One removal for three textures: the tile is not made again for each of them.
        EXPECT_EQ(pool->removedTiles().size(), 1u);
        EXPECT_EQ(tile(40).descriptor.internalFormat, GLenum(GL_RGBA32F));
        EXPECT_EQ(tile(40).data, &kept) << "the pool's pointer survives the new format";
    }
    EXPECT_TRUE(delivery->taken);
    for (const PlacedTexture& t : delivery->textures)
        EXPECT_EQ(t.name, 0u) << "each texture was taken out of the delivery";
    EXPECT_FALSE(glIsTexture(blue.id));
    // The tile now holds 32-bit floats, so it is read as such: 16 texels of 4 components, 64
    // values. The 8-bit red and green must have been converted on the way.
    const std::vector<float> texels = floats(40);
    ASSERT_EQ(texels.size(), 64u);
    // Rows of 4 texels with 4 components each: (3, 0) starts at value 12, (0, 3) at 48.
    const auto at = [&](int x, int y) {
        const size_t i = size_t(y * 4 + x) * 4;
        return Color { texels[i], texels[i + 1], texels[i + 2], texels[i + 3] };
    };
    // Each probe lies away from its box's origin, so a copy that filled only the first texel would
    // fail. The values are exact in both formats, hence no tolerance.
    EXPECT_EQ(at(1, 1), (Color { 1, 0, 0, 1 }));
    EXPECT_EQ(at(3, 0), (Color { 0, 1, 0, 1 }));
    EXPECT_EQ(at(0, 3), (Color { 0, 0, 0.5f, 1 }));
}

TEST_F(SvtTextureUpdateTest, RefreshesOfEntriesWithoutATileOrOfAMissingTileQueueNothing)
{
    makeTexture(4, 4);
    const OglUtils::OglTexture red = solid(4, 4, GL_RGBA8, { 1, 0, 0, 1 });
    const auto delivery = QSharedPointer<Delivery>::create();
    delivery->size = QSize(4, 4);
    delivery->textures = { placed(red, 0, 0) };
    SvtTextureUpdate update(*pool, kTexture, 4, 4);

    // This entry's source is the delivery itself, not a tile, so the refresh leaves it without
    // taking anything.
    TexturesGroup::Entry& plain = group.insert(QString("plain"), TextureSourcePtr(delivery));
    update.refreshTile(plain, delivery);
    EXPECT_FALSE(delivery->taken);

    // The entry names tile 41, which was never added to the pool.
    TexturesGroup::Entry& missing = tileEntry(41);
    // The tile must be looked up before the delivery is touched; otherwise the exception would
    // lose textures already taken.
    EXPECT_THROW(update.refreshTile(missing, delivery), std::out_of_range);
    EXPECT_TRUE(update.pending().empty());
    EXPECT_EQ(delivery->textures[0].name, red.id) << "nothing was taken";
    // Gives up ownership of the tile that does not exist, so that clearing the group in TearDown
    // does not try to remove it.
    std::get<TexturesGroup::OwnedSvtTile>(missing.source).release();
    // The delivery still holds the name but was never consumed, so the test deletes the texture.
    glDeleteTextures(1, &red.id);
}

TEST_F(SvtTextureUpdateTest, ATileIsMadeAgainOnlyForAnotherFormat)
{
    makeTexture(4, 4);
    pool->addTile(*context, kTexture, { 40, GL_RGBA8, false });
    int kept = 0;
    tile(40).data = &kept;
    const TexturesGroup::SvtTile tileRef { pool.get(), kTexture, 40 };
    SvtTextureUpdate update(*pool, kTexture, 4, 4);

    // Asking for the format the tile already has is a no-op; the removal count below therefore
    // starts from 0.
    update.ensureTileFormat(tileRef, GL_RGBA8);
    EXPECT_TRUE(pool->removedTiles().empty());
    update.setLayerFormat(tileRef, GL_R8);
    EXPECT_EQ(pool->removedTiles().size(), 1u);
    EXPECT_EQ(tile(40).descriptor.internalFormat, GLenum(GL_R8));
    EXPECT_EQ(tile(40).glTexture.desc.internalFormat, GLenum(GL_R8));
    EXPECT_EQ(tile(40).data, &kept);

    const OglUtils::OglTexture replacement = solid(4, 4, GL_RGBA32F, { 0, 0, 1, 1 });
    update.replaceTileTexture(tileRef, replacement);
    // The count runs on from the R8 change: RGBA8 to R8 was the first removal, R8 to RGBA32F is
    // the second.
    EXPECT_EQ(pool->removedTiles().size(), 2u);
    EXPECT_EQ(tile(40).descriptor.internalFormat, GLenum(GL_RGBA32F));
    ASSERT_EQ(update.pending().size(), 1u);
    const SVT::TileCopy& copy = update.pending()[0];
    EXPECT_EQ((std::array<int32_t, 4> { copy.x0, copy.y0, copy.x1, copy.y1 }), (std::array<int32_t, 4> { 0, 0, 4, 4 }));
    EXPECT_EQ(copy.source.id, replacement.id);
    // The replacement now belongs to the queued copy. It is carried out when `update` goes out of
    // scope at the end of the test, so the test neither deletes the texture nor reads the tile
    // back.
    EXPECT_TRUE(copy.deleteSource);
}

} // namespace
} // namespace Qvx
