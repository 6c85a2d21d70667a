// Texture groups on the software renderer: a scene group with the default textures and two material groups
// chained to it, lookups and their fallbacks, revisions and entry versions across the merge walk of setTextures,
// the sparse tile handle against the plain-texture pool, and the key hash.

#include "renderer/src/TexturesGroup.h"

#include "FakeTextureSource.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "svt/src/SVTPool.h"
#include "svt/tests/pool/PlainTexturePool.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/HashCombine.h"

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Qvx {
namespace {

using Key = TexturesGroup::Key;
using AK = TexturesGroup::AdditionalKeys;
using DocKey = TexturesGroup::DocumentChannelKey;
using MatKey = TexturesGroup::MaterialChannelKey;

TextureSourcePtr source(GLuint name, bool ready = true)
{
    return fakeSource(name, ready);
}

class TexturesGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
    }
    void TearDown() override { OGLHelpers::releaseTextureCache(); }

    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
};

TEST_F(TexturesGroupTest, KeysOrderByKindThenValue)
{
    const Key ordered[] = {
        AK::AmbientOcclusion,
        AK::Other,
        MatKey { "a", 2 },
        MatKey { "b", 1 },
        DocKey { "", 1 },
        DocKey { "", 8 },
        DocKey { "stack", 1 },
        QString("Environment"),
        QString("compositedNormal"),
    };
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_TRUE(ordered[i] < ordered[i + 1]) << i;
        EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
    }
    EXPECT_EQ(Key(DocKey { "x", 4 }), Key(DocKey { "x", 4 }));
    EXPECT_NE(Key(DocKey { "x", 4 }), Key(MatKey { "x", 4 }));
}

TEST_F(TexturesGroupTest, KeyHashFoldsTheKindIntoTheValueHash)
{
    // Kind 0: the enumeration value, then the kind 0 (values from the Python reference).
    EXPECT_EQ(hash_value(Key(AK::AmbientOcclusion)), 0xe6546b64ull);
    EXPECT_EQ(hash_value(Key(AK::Fallback)), 0xfbc9e42f20b5a1a1ull);
    EXPECT_EQ(hash_value(Key(AK::Other)), 0x89133355d85974cbull);
    // Kinds 1 and 2: the name's qHash and the channel type into a zero seed, then the kind.
    const uint64_t channelHash = hashCombined64(hashCombined64(0, qHash(QString("stack"), 0)), 0x80);
    EXPECT_EQ(hash_value(Key(MatKey { "stack", 0x80 })), hashCombined64(channelHash, 1));
    EXPECT_EQ(hash_value(Key(DocKey { "stack", 0x80 })), hashCombined64(channelHash, 2));
    // Kind 3: the string's qHash.
    EXPECT_EQ(hash_value(Key(QString("Environment"))), hashCombined64(qHash(QString("Environment"), 0), 3));
}

TEST_F(TexturesGroupTest, EmptyGroupAnswersTheLastResortHandle)
{
    TexturesGroup group;
    const TexturesGroup::Texture t = group.texture(AK::Normal);
    ASSERT_FALSE(t.isSvtTile());
    EXPECT_FALSE(t.isValid());
    EXPECT_EQ(t.glTexture().id, 0u);
    EXPECT_EQ(t.desc(), (OglUtils::OglTextureDesc { 256, 256, 0, 0 }));
    EXPECT_FALSE(group.contains(AK::Normal));
}

TEST_F(TexturesGroupTest, SceneGroupWithDefaultsServesTwoMaterialGroups)
{
    TexturesGroup scene;
    scene.setDefaultTextures();
    EXPECT_EQ(scene.entries().size(), 11u);
    EXPECT_FALSE(scene.contains(AK::Other));
    EXPECT_EQ(scene.texture(AK::Fallback).glTexture().id, OGLHelpers::defaultTexture(3)->id());
    EXPECT_EQ(scene.texture(AK::Normal).glTexture().id, OGLHelpers::defaultTexture(0)->id());
    EXPECT_EQ(scene.texture(AK::Selection).glTexture().id, OGLHelpers::defaultTexture(1)->id());

    TexturesGroup first(&scene);
    TexturesGroup second(&scene);
    first.insert(DocKey { "", 1 }, source(77));

    // The own entry, with its version.
    uint64_t version = 0;
    EXPECT_EQ(first.texture(DocKey { "", 1 }, true, &version).glTexture().id, 77u);
    EXPECT_EQ(version, first.find(DocKey { "", 1 })->version.value());

    // A key the child lacks: the parent's entry, then, for a key nobody holds, the parent's fallback, the
    // version untouched.
    EXPECT_EQ(second.texture(AK::Normal, true, &version).glTexture().id, OGLHelpers::defaultTexture(0)->id());
    EXPECT_EQ(version, scene.find(AK::Normal)->version.value());
    version = 12345;
    EXPECT_EQ(second.texture(DocKey { "", 1 }, true, &version).glTexture().id, OGLHelpers::defaultTexture(3)->id());
    EXPECT_EQ(version, 12345u);
    EXPECT_TRUE(second.contains(AK::Normal));
    EXPECT_FALSE(second.contains(AK::Normal, false));
    // Without recursion the child has no fallback of its own: the last-resort handle.
    EXPECT_EQ(second.texture(AK::Normal, false).desc().width, 256u);

    // A key found but resolving to name 0 falls back to the own Fallback entry, not to the parent's.
    first.insert(DocKey { "", 2 }, source(0));
    EXPECT_EQ(first.texture(DocKey { "", 2 }).glTexture().id, 0u);
    first.insert(AK::Fallback, source(55));
    EXPECT_EQ(first.texture(DocKey { "", 2 }).glTexture().id, 55u);
}

TEST_F(TexturesGroupTest, InsertKeepsTheHeldEntryAndBumpsAnyway)
{
    TexturesGroup group;
    const uint64_t r0 = group.revision();
    TexturesGroup::Entry& first = group.insert(QString("Environment"), source(3));
    const uint64_t v = first.version.value();
    const uint64_t r1 = group.revision();
    EXPECT_NE(r1, r0);
    TexturesGroup::Entry& again = group.insert(QString("Environment"), source(4));
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.version.value(), v);
    EXPECT_EQ(group.texture(QString("Environment")).glTexture().id, 3u);
    EXPECT_NE(group.revision(), r1);

    // Removals bump only when something went.
    const uint64_t r2 = group.revision();
    group.erase(QString("missing"));
    EXPECT_EQ(group.revision(), r2);
    group.erase(QString("Environment"));
    EXPECT_NE(group.revision(), r2);
    const uint64_t r3 = group.revision();
    group.clear();
    EXPECT_EQ(group.revision(), r3);
}

TEST_F(TexturesGroupTest, RevisionsAreDistinctAndFollowTheParent)
{
    TexturesGroup parent;
    TexturesGroup child(&parent);
    EXPECT_NE(parent.revision(false), child.revision(false));
    const uint64_t own = child.revision(false);
    const uint64_t combined = child.revision(true);
    EXPECT_EQ(combined, hashCombined64(own, parent.revision(true)));
    parent.bumpRevision();
    EXPECT_EQ(child.revision(false), own);
    EXPECT_NE(child.revision(true), combined);
    TexturesGroup other;
    child.setParent(&other);
    EXPECT_EQ(child.revision(false), own);
    EXPECT_EQ(child.revision(true), hashCombined64(own, other.revision(true)));
}

TEST_F(TexturesGroupTest, SetTexturesMergesTheChannelsOfOneName)
{
    TexturesGroup group;
    group.insert(DocKey { "", 1 }, source(11));
    group.insert(DocKey { "", 2 }, source(12));
    group.insert(DocKey { "other", 1 }, source(21));
    group.insert(MatKey { "", 1 }, source(31));
    group.insert(AK::Id, source(41));
    const uint64_t version2 = group.find(DocKey { "", 2 })->version.value();
    const uint64_t versionOther = group.find(DocKey { "other", 1 })->version.value();

    const uint32_t tag = group.revision(false) & 0xffffffffu;
    group.setTextures("", { { 2, source(102) }, { 8, source(108) } });
    // One bump for the walk (channel 1 erased, channel 2 updated), one for the addition of channel 8.
    EXPECT_EQ(group.revision(false) & 0xffffffffu, tag + 2);
    EXPECT_FALSE(group.contains(DocKey { "", 1 }));
    EXPECT_EQ(group.texture(DocKey { "", 2 }).glTexture().id, 102u);
    EXPECT_NE(group.find(DocKey { "", 2 })->version.value(), version2);
    EXPECT_EQ(group.texture(DocKey { "", 8 }).glTexture().id, 108u);
    // Entries of other kinds and names stay as they were.
    EXPECT_EQ(group.find(DocKey { "other", 1 })->version.value(), versionOther);
    EXPECT_TRUE(group.contains(MatKey { "", 1 }));
    EXPECT_TRUE(group.contains(AK::Id));
    EXPECT_EQ(group.entries().size(), 5u);

    // A consumed or unfinished result keeps the entry as it is and adds nothing.
    const uint64_t version8 = group.find(DocKey { "", 8 })->version.value();
    const TextureSourcePtr consumed = source(208);
    consumed->markTaken();
    group.setTextures("", { { 2, source(202, false) }, { 4, source(204, false) }, { 8, consumed } });
    EXPECT_EQ(group.texture(DocKey { "", 2 }).glTexture().id, 102u);
    EXPECT_EQ(group.find(DocKey { "", 8 })->version.value(), version8);
    EXPECT_FALSE(group.contains(DocKey { "", 4 }));

    // A result held directly is never consumed: the same result updates the entry twice.
    const TextureSourcePtr same = source(302);
    group.setTextures("", { { 2, same }, { 8, consumed } });
    const uint64_t first = group.find(DocKey { "", 2 })->version.value();
    group.setTextures("", { { 2, same }, { 8, consumed } });
    EXPECT_NE(group.find(DocKey { "", 2 })->version.value(), first);
    EXPECT_TRUE(same->hasNewTexture());

    // A result that finished without a texture is not added.
    auto* empty = new FakeTextureSource(0);
    empty->noTexture_ = true;
    group.setTextures("", { { 2, same }, { 8, consumed }, { 16, TextureSourcePtr(empty) } });
    EXPECT_FALSE(group.contains(DocKey { "", 16 }));

    // One that finished without a texture where the channel had one (an undo that emptied the stack) drops the
    // entry: the channel reads as missing again, not as the old texture.
    auto* emptied = new FakeTextureSource(0);
    emptied->noTexture_ = true;
    const uint32_t before = group.revision(false) & 0xffffffffu;
    group.setTextures("", { { 2, TextureSourcePtr(emptied) }, { 8, consumed } });
    EXPECT_FALSE(group.contains(DocKey { "", 2 }));
    EXPECT_TRUE(group.contains(DocKey { "", 8 }));
    EXPECT_NE(group.revision(false) & 0xffffffffu, before);
}

// One stack's channels go together, from the empty label's to a label that sorts between others; the other
// stacks' channels and the entries of other kinds stay, and a label without channels changes nothing.
TEST_F(TexturesGroupTest, OneStacksDocumentChannelsAreErasedTogether)
{
    TexturesGroup group;
    group.insert(DocKey { "", 1 }, source(11));
    group.insert(DocKey { "", 0x400000 }, source(12));
    group.insert(DocKey { "a", 1 }, source(21));
    group.insert(DocKey { "b", 1 }, source(31));
    group.insert(DocKey { "b", 2 }, source(32));
    group.insert(DocKey { "c", 4 }, source(41));
    group.insert(MatKey { "b", 1 }, source(51));
    group.insert(QString("b"), source(61));
    EXPECT_EQ(group.documentChannelNames(), QStringList({ "", "a", "b", "c" }));

    const uint64_t revision = group.revision(false);
    group.eraseDocumentChannels("absent");
    EXPECT_EQ(group.revision(false), revision);
    EXPECT_EQ(group.entries().size(), 8u);

    group.eraseDocumentChannels("b");
    EXPECT_NE(group.revision(false), revision);
    EXPECT_EQ(group.documentChannelNames(), QStringList({ "", "a", "c" }));
    EXPECT_TRUE(group.contains(MatKey { "b", 1 }));
    EXPECT_TRUE(group.contains(QString("b")));
    EXPECT_TRUE(group.contains(DocKey { "c", 4 }));

    group.eraseDocumentChannels("");
    EXPECT_EQ(group.documentChannelNames(), QStringList({ "a", "c" }));
    EXPECT_EQ(group.entries().size(), 4u);
}

TEST_F(TexturesGroupTest, LazyTextureIsMadeOnceAndKept)
{
    TexturesGroup group;
    int calls = 0;
    group.insert(QString("lazy"), TexturesGroup::LazyTexture([&]() {
        ++calls;
        return OGLHelpers::defaultTexture(1);
    }));
    const uint64_t version = group.find(QString("lazy"))->version.value();
    const uint64_t revision = group.revision();
    EXPECT_EQ(group.texture(QString("lazy")).glTexture().id, OGLHelpers::defaultTexture(1)->id());
    EXPECT_EQ(group.texture(QString("lazy")).glTexture().id, OGLHelpers::defaultTexture(1)->id());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(group.find(QString("lazy"))->source.index(), 1u);
    EXPECT_EQ(group.find(QString("lazy"))->version.value(), version);
    EXPECT_EQ(group.revision(), revision);

    group.insert(QString("null"), TexturesGroup::LazyTexture([]() { return OGLHelpers::SharedTexture(); }));
    EXPECT_EQ(group.texture(QString("null"), false).desc().width, 256u);
    group.insert(QString("empty"), TexturesGroup::LazyTexture());
    EXPECT_THROW(group.texture(QString("empty")), std::bad_function_call);
}

TEST_F(TexturesGroupTest, StampedWritesStoreOnlyWhatChanged)
{
    TexturesGroup group;
    const Key key = QString("texture_wood");
    const OGLHelpers::SharedTexture white = OGLHelpers::defaultTexture(1);
    const OGLHelpers::SharedTexture black = OGLHelpers::defaultTexture(2);

    // The same stamp keeps the entry and the revision; another one replaces the texture.
    group.setTexture(key, white, 7);
    const uint64_t revision = group.revision();
    EXPECT_EQ(&group.setTexture(key, black, 7), group.find(key));
    EXPECT_EQ(group.revision(), revision);
    EXPECT_EQ(group.texture(key).glTexture().id, white->id());
    TexturesGroup::Entry& replaced = group.setTexture(key, black, 8);
    EXPECT_EQ(replaced.stamp, 8u);
    EXPECT_NE(group.revision(), revision);
    EXPECT_EQ(group.texture(key).glTexture().id, black->id());

    // A producer replaces without comparing; a null answer leaves it in place, a texture takes its place.
    OGLHelpers::SharedTexture answer;
    int calls = 0;
    const uint64_t beforeProducer = group.revision();
    group.setTextureProducer(
        key,
        [&] {
            ++calls;
            return answer;
        },
        8);
    EXPECT_NE(group.revision(), beforeProducer);
    EXPECT_EQ(group.texture(key, false).desc().width, 256u);
    EXPECT_EQ(group.find(key)->source.index(), 3u);
    answer = white;
    EXPECT_EQ(group.texture(key).glTexture().id, white->id());
    EXPECT_EQ(group.texture(key).glTexture().id, white->id());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(group.find(key)->stamp, 8u);

    // A lazy texture never displaces a held entry, but bumps either way.
    const Key other = QString("other");
    group.addLazyTexture(
        other, [] { return OGLHelpers::defaultTexture(2); }, 3);
    const uint64_t beforeSecond = group.revision();
    group.addLazyTexture(
        other, [] { return OGLHelpers::defaultTexture(1); }, 4);
    EXPECT_NE(group.revision(), beforeSecond);
    EXPECT_EQ(group.find(other)->stamp, 3u);
    EXPECT_EQ(group.texture(other).glTexture().id, black->id());
    EXPECT_NE(group.addLazyTexture(QString("fresh"), [] { return OGLHelpers::SharedTexture(); }).stamp,
        group.addLazyTexture(QString("fresher"), [] { return OGLHelpers::SharedTexture(); }).stamp);
}

TEST_F(TexturesGroupTest, UserChannelTypeTakesTheFirstMatch)
{
    TexturesGroup group;
    TexturesGroup::UserChannelNames names;
    names[2] = "wear";
    names[5] = "wear";
    group.setUserChannelNames(names);
    EXPECT_EQ(group.userChannelType("wear"), 0x10000);
    EXPECT_EQ(group.userChannelType("Wear"), 0);
    EXPECT_EQ(group.userChannelType("dirt"), 0);
}

TEST_F(TexturesGroupTest, SparseTileResolvesThroughThePool)
{
    SVT::PlainTexturePool pool;
    pool.addTextureWithTile(*context, 5, 64, 32, 0x99, GL_RGBA16F);

    TexturesGroup group;
    int accessed = 0;
    group.insert(DocKey { "", 1 }, TexturesGroup::OwnedSvtTile({ &pool, 5, 0x99 }, [&]() { ++accessed; }));
    const TexturesGroup::Texture t = group.texture(DocKey { "", 1 });
    ASSERT_TRUE(t.isSvtTile());
    EXPECT_TRUE(t.isValid());
    EXPECT_EQ(accessed, 1);
    EXPECT_EQ(t.desc(), (OglUtils::OglTextureDesc { 64, 32, 3, GL_RGBA16F }));

    // The GL record of the tile, stamped with the frame counter at every call.
    SVT::SVTTileRecord& record = SVT::SVTPool::tileRecord(pool.texture(5), 0x99);
    EXPECT_EQ(t.glTexture().id, record.glTexture.id);
    EXPECT_EQ(record.lastUse, 1u);
    t.glTexture();
    EXPECT_EQ(record.lastUse, 1u);
    pool.advanceFrame();
    t.glTexture();
    EXPECT_EQ(record.lastUse, 2u);
    // Read anew each time: a tile whose texture the pool replaced gives the new one.
    const GLuint held = record.glTexture.id;
    record.glTexture.id = 4242;
    EXPECT_EQ(t.glTexture().id, 4242u);
    record.glTexture.id = held;

    // A tile the pool does not hold raises the pool's error and stamps nothing.
    const TexturesGroup::Texture missingTile(TexturesGroup::SvtTile { &pool, 5, 0x100 });
    const TexturesGroup::Texture missingTexture(TexturesGroup::SvtTile { &pool, 6, 0x99 });
    EXPECT_THROW(missingTile.glTexture(), std::out_of_range);
    EXPECT_THROW(missingTexture.glTexture(), std::out_of_range);

    // A second tile under the same key is dropped without releasing the held one.
    group.insert(DocKey { "", 1 }, TexturesGroup::OwnedSvtTile({ &pool, 5, 0x99 }));
    EXPECT_TRUE(pool.removedTiles().empty());
    EXPECT_TRUE(std::get<TexturesGroup::OwnedSvtTile>(group.find(DocKey { "", 1 })->source).tile().pool == &pool);
    // The entries are cut loose before the group goes, so nothing runs on a missing GL manager.
    std::get<TexturesGroup::OwnedSvtTile>(group.find(DocKey { "", 1 })->source).release();
}

// Records the sparse side of updates; the tiles it makes point at no pool, so nothing is released.
struct RecordingTileUpdate : TexturesGroup::TileUpdate
{
    void refreshTile(TexturesGroup::Entry&, const TextureSourcePtr& source) override { refreshed.push_back(source); }
    TexturesGroup::OwnedSvtTile createTile(const Key& key, const TextureSourcePtr&) override
    {
        created.push_back(key);
        return TexturesGroup::OwnedSvtTile({ nullptr, 1, hash_value(key) });
    }
    std::vector<TextureSourcePtr> refreshed;
    std::vector<Key> created;
};

TEST_F(TexturesGroupTest, SparseUpdatesRefreshHeldTilesAndCreateNewOnes)
{
    TexturesGroup group;
    RecordingTileUpdate update;
    const Key key = DocKey { "", 0x80 };
    group.setTexture(update, key, source(1, false));
    EXPECT_FALSE(group.contains(key));
    EXPECT_TRUE(update.created.empty());

    const TextureSourcePtr first = source(1);
    group.setTexture(update, key, first);
    ASSERT_EQ(update.created.size(), 1u);
    ASSERT_TRUE(group.contains(key));
    EXPECT_EQ(group.find(key)->source.index(), 2u);
    EXPECT_EQ(std::get<TexturesGroup::SvtTile>(group.texture(key).value).tileKey, hash_value(key));

    const uint64_t version = group.find(key)->version.value();
    const uint64_t revision = group.revision();
    const TextureSourcePtr second = source(2);
    group.setTexture(update, key, second);
    ASSERT_EQ(update.refreshed.size(), 1u);
    EXPECT_EQ(update.refreshed[0], second);
    EXPECT_NE(group.find(key)->version.value(), version);
    EXPECT_NE(group.revision(), revision);
    EXPECT_EQ(update.created.size(), 1u);

    // The merge walk with an update: the held channel is refreshed, a new one gets a tile.
    group.setTextures("", { { 0x80, source(3) }, { 0x100, source(4) } }, &update);
    EXPECT_EQ(update.refreshed.size(), 2u);
    ASSERT_EQ(update.created.size(), 2u);
    EXPECT_EQ(update.created[1], Key(DocKey { "", 0x100 }));
}

TEST_F(TexturesGroupTest, DebugDumpPrintsTheKeysBetweenRules)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
    TexturesGroup group;
    group.insert(AK::Fallback, source(1));
    group.insert(QString("Environment"), source(2));
    group.insert(DocKey { "stack", 8 }, source(3));
    group.debugDump();
    qInstallMessageHandler(previous);

    const QString rule(61, QLatin1Char('-'));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "---------------- TexturesGroup::debugDump() -----------------");
    EXPECT_EQ(lines[0].size(), 61);
    EXPECT_TRUE(lines[1].startsWith("this: 0x")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "additional: 9");
    EXPECT_EQ(lines[3], "document channel: \"stack\" 8");
    EXPECT_EQ(lines[4], "string: \"Environment\"");
    EXPECT_EQ(lines[5], rule);
}

} // namespace
} // namespace Qvx
