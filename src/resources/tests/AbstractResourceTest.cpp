#include "ResourceTestSupport.h"
#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "resources/src/ResourceOwnership.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx::ResourcesTest {
namespace {

// These numbers end up in stored metadata (see the raw 0x10 and 0x18 reads below), so changing one
// would change the meaning of values already saved.
TEST(AbstractResource, UsageFlagsKeepThePublishedValues)
{
    EXPECT_EQ(int(AbstractResource::MASK), 0x8);
    EXPECT_EQ(int(AbstractResource::LUT), 0x40000);
    EXPECT_EQ(int(AbstractResource::ANY_USAGE), -1);
    // Bits 0 to 18 run up to 1 << 18 = 0x40000, which is LUT. valueToKey returns null for a value
    // without an enumerator, so the comparison expects null for bit 2 alone.
    for (int bit = 0; bit < 19; ++bit) // 0x4 is the one value nobody has
        EXPECT_EQ(bit == 2,
            AbstractResource::staticMetaObject.enumerator(AbstractResource::staticMetaObject.indexOfEnumerator("Usage"))
                    .valueToKey(1 << bit)
                == nullptr)
            << bit;
    // The enumerator must be registered as a flag type, or the meta-object system would not treat
    // combined values as a set of keys.
    EXPECT_TRUE(
        AbstractResource::staticMetaObject.enumerator(AbstractResource::staticMetaObject.indexOfEnumerator("Usages"))
            .isFlag());
}

// qt_metacast compares its argument as text, so the template base has to be known under exactly
// this spelling.
TEST(AbstractResource, MetaCastAnswersTheOwnableBase)
{
    TestResource resource(QStringLiteral("r"), nullptr);
    EXPECT_NE(resource.qt_metacast("Ownable<AbstractResource>"), nullptr);
    EXPECT_NE(resource.qt_metacast("Qvx::AbstractResource"), nullptr);
}

TEST(AbstractResource, UsageIsAllowedUsagesMaskedByTheStoredValue)
{
    // Declared first and so destroyed last: the spy and the owner both go before the registry they
    // refer to.
    RegistryScope scope;
    auto* resource = new TestResource(QStringLiteral("r"), nullptr);
    resource->allowed = AbstractResource::Usages(AbstractResource::TEXTURE | AbstractResource::MASK);
    Owner<AbstractResource> owner(resource);
    QSignalSpy updates(scope.registry.get(), &ResourcesManager_::metaDataUpdated);

    EXPECT_EQ(resource->usage(), resource->allowed); // nothing stored
    // The effective usage stays what it was, yet a value is now stored where there was none, so
    // this still counts as a change and is announced once.
    resource->setUsage(AbstractResource::ANY_USAGE);
    EXPECT_EQ(resource->metaData(MetaDataKeys::resourceUsage()).toULongLong(), ~0ull); // sign-extended
    EXPECT_EQ(resource->usage(), resource->allowed);
    EXPECT_EQ(updates.size(), 1);
    resource->setUsage(AbstractResource::ANY_USAGE); // unchanged: no announcement
    EXPECT_EQ(updates.size(), 1);
    resource->setUsage(AbstractResource::Usages(AbstractResource::MASK | AbstractResource::SHADER));
    // The stored MASK | SHADER is cut down by the allowed TEXTURE | MASK, which leaves MASK; the
    // stored value may hold more than usage() reports.
    EXPECT_EQ(resource->usage(), AbstractResource::Usages(AbstractResource::MASK));
    // An ASSERT, because the next line indexes the second announcement. Argument 1 of the signal
    // is the key that changed.
    ASSERT_EQ(updates.size(), 2);
    EXPECT_EQ(updates[1][1].value<ResourceMetaData::Key>().name(), QStringLiteral("resource_usage"));
}

TEST(AbstractResource, InheritingMetaDataMergesUsagesAndCopiesThePreview)
{
    TestResource target(QStringLiteral("t"), nullptr);
    TestResource source(QStringLiteral("s"), nullptr);
    source.setUsage(AbstractResource::TEXTURE);
    target.setUsage(AbstractResource::MASK);
    QImage preview(4, 4, QImage::Format_ARGB32);
    preview.fill(Qt::red);
    source.setMetaData(MetaDataKeys::customPreview(), preview);
    // Usages are united, not replaced: the target's MASK 0x8 and the source's TEXTURE 0x10 give
    // 0x18. The preview is taken over as well, since the target had none.
    target.syncUsage(&source);
    EXPECT_EQ(target.metaData(MetaDataKeys::resourceUsage()).toULongLong(), 0x18u);
    EXPECT_EQ(target.metaData(MetaDataKeys::customPreview()).value<QImage>(), preview);

    // With nothing stored on the receiving side, the result is the source's 0x10 alone, without
    // bits from an assumed default.
    TestResource fresh(QStringLiteral("f"), nullptr);
    AbstractResource::inheritMetaDataIfSameType(&fresh, &source);
    EXPECT_EQ(fresh.metaData(MetaDataKeys::resourceUsage()).toULongLong(), 0x10u);

    // Without a store every read is invalid and every write does nothing.
    TestResource storeless(QStringLiteral("n"), nullptr);
    storeless.withoutStore = true;
    storeless.setMetaData(MetaDataKeys::originUrl(), QStringLiteral("x"));
    // Even the default passed by the caller is not returned here, so callers cannot count on it
    // when the store is absent.
    EXPECT_FALSE(storeless.metaData(MetaDataKeys::originUrl(), QStringLiteral("default")).isValid());
    EXPECT_FALSE(storeless.canSaveMetaData());
    EXPECT_EQ(storeless.metaDataMemorySize(), 0u);
}

TEST(AbstractResource, LoadUnloadAndPins)
{
    TestResource resource(QStringLiteral("r"), nullptr, {}, 64);
    resource.load();
    EXPECT_TRUE(resource.isLoaded());
    EXPECT_EQ(resource.memorySize(), 64u);
    resource.load(); // loaded already: nothing happens
    EXPECT_EQ(resource.loads.load(), 1);

    // Both pin() and unpin() return the count from before the call: 0 when the first pin is set, 1
    // when the last is released.
    EXPECT_EQ(resource.pin(), 0);
    // A pinned resource refuses to unload and keeps its data; the same call succeeds once the
    // count is back at zero.
    EXPECT_FALSE(resource.unload());
    EXPECT_TRUE(resource.isLoaded());
    EXPECT_EQ(resource.unpin(), 1);
    EXPECT_TRUE(resource.unload());
    EXPECT_FALSE(resource.isLoaded());
    EXPECT_EQ(resource.memorySize(), 0u);
    // With nothing loaded there is nothing to release, which is reported as false just like the
    // refusal of a pinned resource.
    EXPECT_FALSE(resource.unload());
}

TEST(AbstractResource, SignalsCarryTheSelfReferenceAndNeedIt)
{
    RegistryScope scope;
    auto* resource = new TestResource(QStringLiteral("r"), nullptr, {}, 8);
    // The spies are attached before any owner exists, so they would catch a signal sent too early.
    QSignalSpy loaded(resource, &AbstractResource::loaded);
    QSignalSpy unloaded(resource, &AbstractResource::unloaded);
    QSignalSpy touched(resource, &AbstractResource::touched);

    // Before an owner takes it: no signals at all.
    resource->load();
    ASSERT_TRUE(resource->tryLockForRead(0));
    resource->unlock();
    resource->unload();
    EXPECT_EQ(loaded.size() + unloaded.size() + touched.size(), 0);

    Owner<AbstractResource> owner(resource);
    resource->load();
    // A timeout of 0 means try once without waiting. The load, this lock and the unload together
    // must yield exactly one signal of each kind.
    ASSERT_TRUE(resource->tryLockForWrite(0));
    resource->unlock();
    resource->unload();
    ASSERT_EQ(loaded.size(), 1);
    ASSERT_EQ(touched.size(), 1);
    ASSERT_EQ(unloaded.size(), 1);
    EXPECT_EQ(loaded[0][0].value<WeakResourcePtr>(), resource->selfReference());
}

// The call counter shows the caching: two failed checks cost two validations, the first success a
// third, and the later queries none. Clearing the flag afterwards no longer matters, because a
// positive answer sticks.
TEST(AbstractResource, ValidityIsRememberedOnlyWhenTrue)
{
    TestResource resource(QStringLiteral("r"), nullptr);
    resource.valid = false;
    EXPECT_FALSE(resource.isValid());
    EXPECT_FALSE(resource.isValid());
    EXPECT_EQ(resource.validateCalls.load(), 2);
    resource.valid = true;
    EXPECT_TRUE(resource.isValid());
    resource.valid = false;
    EXPECT_TRUE(resource.isValid());
    EXPECT_TRUE(resource.isValidConfirmed());
    EXPECT_EQ(resource.validateCalls.load(), 3);
}

TEST(AbstractResource, ContextIsSetOnceLabelsAndNames)
{
    ResourceContext a(QStringLiteral("a"), nullptr, 0, nullptr);
    ResourceContext b(QStringLiteral("b"), nullptr, 0, nullptr);
    TestResource resource(QStringLiteral("folder/sub/file.png"), nullptr);
    EXPECT_TRUE(resource.setContext(&a));
    // Setting the same context again is refused too; false means "already set", not "different
    // context".
    EXPECT_FALSE(resource.setContext(&a));
    EXPECT_FALSE(resource.setContext(&b));
    EXPECT_EQ(resource.context(), &a);
    // Without a custom label, the label is the part of the name after the last slash, or the whole
    // name if it has none.
    EXPECT_EQ(resource.label(), QStringLiteral("file.png"));
    resource.setCustomLabel(QStringLiteral("Nice"));
    EXPECT_EQ(resource.label(), QStringLiteral("Nice"));
    EXPECT_EQ(TestResource(QStringLiteral("plain"), nullptr).label(), QStringLiteral("plain"));
}

TEST(AbstractResource, ResourceUrlEncodesSlashesInTheName)
{
    ResourceContext context(QStringLiteral("shelf"), nullptr, 0, nullptr);
    TestResource resource(QStringLiteral("folder/a b.png"), &context);
    // The slash inside the name becomes %2F, so the whole name stays a single path segment and can
    // be told apart from real path separators.
    const ResourceUrl url = resource.resourceUrl();
    EXPECT_EQ(url.url().path(QUrl::FullyEncoded), QStringLiteral("/folder%2Fa%20b.png"));
    EXPECT_EQ(url.url().path(QUrl::FullyDecoded), QStringLiteral("/folder/a b.png"));
    EXPECT_FALSE(url.url().hasQuery());
    EXPECT_EQ(url.context(), &context);
    // The absolute form puts the context's name in the host position.
    EXPECT_EQ(url.absolute().toString(QUrl::FullyEncoded), QStringLiteral("resource://shelf/folder%2Fa%20b.png"));

    // The name "v" has no extension, so the suffix does not come from it; it matches the ending of
    // the version.
    TestResource versioned(QStringLiteral("v"), &context, "0a1b.image");
    EXPECT_EQ(versioned.resourceUrl().version(), QByteArray("0a1b.image"));
    EXPECT_TRUE(AbstractResource::resourceUrl(nullptr).isNull());
    QString suffix, typeName;
    versioned.fileType(suffix, typeName);
    EXPECT_EQ(suffix, QStringLiteral("image"));
    EXPECT_TRUE(typeName.isEmpty());
}

TEST(AbstractResource, ContentVersionIsTheSha1OfTheBytes)
{
    QTemporaryDir dir;
    // The length is given explicitly: 15 bytes of text with its newline, plus two control bytes.
    const QByteArray bytes("Tavrel content\n\x01\x02", 17);
    QFile file(dir.filePath(QStringLiteral("c.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // An independent tool supplies the expected value, so the test needs sha1sum on the machine.
    // Its output starts with the 40 hex digits, followed by the file name.
    QProcess sha1sum;
    sha1sum.start(QStringLiteral("sha1sum"), { file.fileName() });
    ASSERT_TRUE(sha1sum.waitForFinished());
    const QByteArray expected = sha1sum.readAllStandardOutput().left(40);
    ASSERT_EQ(expected.size(), 40);

    // The byte array, the open QIODevice and the ArchiveDevice must all agree on the same digest.
    EXPECT_EQ(AbstractResource::contentVersion(bytes), expected);
    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(AbstractResource::contentVersion(&buffer), expected);
    FileSystemArchive archive(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadOnly);
    ASSERT_TRUE(archive.mount());
    ArchiveDevice device(&archive, QUrl(QStringLiteral("c.bin")), QIODevice::ReadOnly);
    ASSERT_TRUE(device.isOpen());
    EXPECT_EQ(AbstractResource::contentVersion(device), expected);
}

TEST(AbstractResource, OutdatedStateReachesDescendantsAndIsAnnounced)
{
    RegistryScope scope;
    auto* parent = new TestResource(QStringLiteral("p"), nullptr);
    auto* child = new TestResource(QStringLiteral("p/c"), nullptr);
    auto* grandChild = new TestResource(QStringLiteral("p/c/g"), nullptr);
    child->setParent(parent);
    grandChild->setParent(child);
    // Only the root gets an owner; the other two hang below it through setParent.
    Owner<AbstractResource> owner(parent);
    QSignalSpy spy(scope.registry.get(), &ResourcesManager_::resourceOutdatedStateChanged);
    parent->setOutdated(true);
    EXPECT_TRUE(grandChild->isOutdated());
    // One announcement each for parent, child and grandchild. subResources() lists descendants of
    // all depths, not just direct children.
    EXPECT_EQ(spy.size(), 3);
    EXPECT_EQ(parent->subResources(), QList<AbstractResource*>({ child, grandChild }));
    EXPECT_EQ(grandChild->parentResource(), child);
}

} // namespace
} // namespace Qvx::ResourcesTest
