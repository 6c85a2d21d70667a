/*
 * Checks the rules shared by all archives on small in-memory and temporary-folder ones: how
 * relative URLs resolve against a root, what each access mode permits, where meta data goes and
 * which mounted archive answers for a URL. A probe class counts the calls made to its overrides,
 * and a recorder collects the warnings, so refusals are checked by their text as well as by their
 * result. Mounting enters an archive in a process-wide registry and destruction takes it out, so
 * the lookup tests depend on the order of mounts and on scopes.
 */
#include "archive/src/ArchiveDevice.h"
#include "archive/src/ArchiveRegistry.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/MemoryArchive.h"
#include "archive/tests/ArchiveTestSupport.h"
#include "log/tests/RecordingDelegate.h"
#include "testsupport/src/GlTestContext.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qvx;

namespace {
// Counts mode changes and initialisations; entries live in memory.
class ProbeArchive : public MemoryArchive
{
public:
    using MemoryArchive::MemoryArchive;
    // Unmounts while the object is still a ProbeArchive; once this body has ended, virtual calls
    // no longer reach its overrides.
    ~ProbeArchive() override { unmount(); }
    int initializations = 0;
    // The readOnly argument of each call, in call order, so a test can compare the whole sequence
    // at once.
    std::vector<bool> modeChanges;

protected:
    bool initialize_() override
    {
        ++initializations;
        return true;
    }
    void accessModeChanged_(bool readOnly) override { modeChanges.push_back(readOnly); }
};

// The quotation marks are part of the expected text, since messages are compared whole. Passing
// both strings to one arg() call fills the places in one pass, so a percent sign in the URL is not
// taken for a placeholder.
QString outsideWarning(const QString& url, const QString& root)
{
    return QStringLiteral("\"[DBG WARNING][Archive]\" \"Url '%1' outside of archive url '%2'.\"").arg(url, root);
}
} // namespace

TEST(AbstractArchive, UrlsResolveInsideTheRootOnly)
{
    GlobalRecorder global;
    ScopedMessageHandler handler;
    MemoryArchive archive("work/p");
    ASSERT_EQ(archive.url(), QUrl("memory:/work/p"));
    EXPECT_EQ(archive.absoluteUrl(QUrl("a/b.bin")), QUrl("memory:/work/p/a/b.bin"));
    // A leading or trailing slash in the root does not change how entries resolve: "/work/p/" and
    // "work/p" lead to the same URL.
    EXPECT_EQ(MemoryArchive("/work/p/").absoluteUrl(QUrl("a/b.bin")), QUrl("memory:/work/p/a/b.bin"));
    ASSERT_TRUE(writeEntry(archive, QUrl("a/b.bin"), "x"));
    EXPECT_TRUE(archive.exists(QUrl("memory:/work/p/a/b.bin")));
    global.recorder->taken();

    // The root is no entry, but can be asked about as a whole.
    EXPECT_FALSE(archive.exists(QUrl("memory:/work/p")));
    EXPECT_EQ(archive.open(QUrl("memory:/work/p"), QIODevice::ReadOnly), nullptr);
    EXPECT_TRUE(archive.isWritable(QUrl("memory:/work/p")));
    EXPECT_TRUE(archive.isWritable());
    // Two warnings for four calls: exists() and open() refuse the root, while the isWritable()
    // calls accept it silently. Taking the messages also empties the recorder, which the later
    // checks for silence need.
    EXPECT_EQ(global.recorder->messages(),
        (QStringList {
            outsideWarning("memory:/work/p", "memory:/work/p"), outsideWarning("memory:/work/p", "memory:/work/p") }));

    // An empty URL names the root taken as a folder: the archive as a whole, accepted by every operation.
    EXPECT_FALSE(archive.exists(QUrl()));
    EXPECT_EQ(archive.open(QUrl(), QIODevice::ReadOnly), nullptr);
    EXPECT_TRUE(archive.isWritableNow(QUrl()));
    EXPECT_TRUE(global.recorder->messages().isEmpty());
    QTemporaryDir folder(testTempDir() + "/root-XXXXXX");
    FileSystemArchive files(QUrl::fromLocalFile(folder.path()), AbstractArchive::ReadOnly);
    // True here but false for the memory archive above: the root is a real folder on disk.
    EXPECT_TRUE(files.exists(QUrl()));
    EXPECT_TRUE(global.recorder->messages().isEmpty());
    // A root that ends in "/" is that folder already: an entry operation refuses it as it refuses the root.
    MemoryArchive slashed("/work/q/");
    EXPECT_FALSE(slashed.exists(QUrl()));
    EXPECT_TRUE(slashed.isWritable(QUrl()));
    EXPECT_EQ(global.recorder->messages(), QStringList { outsideWarning("memory:/work/q/", "memory:/work/q/") });

    // Neither another root nor ".." steps leave the archive.
    const struct
    {
        const char* url;
        // The URL as the warning shows it, after the steps are applied to the root taken as a
        // folder: "../other/x" from memory:/work/p/ gives memory:/work/other/x.
        const char* resolved;
    } outside[] = {
        { "memory:/work/other/x", "memory:/work/other/x" },
        { "../other/x", "memory:/work/other/x" },
        { "memory:/work/p/../other/x", "memory:/work/other/x" },
        { "..", "memory:/work/" },
        { "./..", "memory:/work/" },
        { "file:///work/p/x", "file:///work/p/x" },
    };
    for (const auto& c : outside) {
        EXPECT_FALSE(archive.exists(QUrl(c.url))) << c.url;
        EXPECT_EQ(global.recorder->messages(), QStringList { outsideWarning(c.resolved, "memory:/work/p") }) << c.url;
    }
}

TEST(AbstractArchive, AccessModes)
{
    // The archive is not mounted in this test: modes, entries and meta data work without the
    // registry.
    ProbeArchive archive("modes");
    ASSERT_TRUE(writeEntry(archive, QUrl("e"), "old"));

    EXPECT_FALSE(archive.setAccessMode(AbstractArchive::ReadWrite)); // unchanged: no call
    EXPECT_TRUE(archive.modeChanges.empty());
    ASSERT_TRUE(archive.setAccessMode(AbstractArchive::ReadWriteSuspended));
    // isWritable() tells whether the archive can take writes at all, isWritableNow() whether it
    // takes them in its present mode; suspension changes just the second.
    EXPECT_TRUE(archive.isWritable(QUrl("e")));
    EXPECT_FALSE(archive.isWritableNow(QUrl("e")));
    EXPECT_FALSE(archive.isWritableWithMetaData(QUrl("e")));
    EXPECT_EQ(archive.open(QUrl("e"), QIODevice::WriteOnly), nullptr);
    EXPECT_EQ(archive.open(QUrl("e"), QIODevice::ReadWrite), nullptr);
    // Neither call returns a result, so their refusal shows only in what follows: the entry still
    // holds "old" and has no meta data.
    archive.clear();
    archive.writeMetaData(QUrl("e"), { { "k", 1 } });
    EXPECT_EQ(readEntry(archive, QUrl("e")), "old");
    EXPECT_FALSE(archive.hasMetaData(QUrl("e")));

    ASSERT_TRUE(archive.setAccessMode(AbstractArchive::ReadWrite));
    EXPECT_TRUE(archive.isWritableWithMetaData(QUrl("e")));
    ASSERT_TRUE(archive.setAccessMode(AbstractArchive::ReadOnly));
    // Suspending gave true, resuming false and the final ReadOnly true. The refused call at the
    // start added nothing.
    EXPECT_EQ(archive.modeChanges, (std::vector<bool> { true, false, true }));
    for (auto mode : { AbstractArchive::ReadWrite, AbstractArchive::ReadWriteSuspended, AbstractArchive::ReadOnly })
        EXPECT_FALSE(archive.setAccessMode(mode)); // ReadOnly is final
    EXPECT_FALSE(archive.isWritable(QUrl("e")));
    EXPECT_EQ(archive.open(QUrl("e"), QIODevice::WriteOnly), nullptr);
    EXPECT_EQ(readEntry(archive, QUrl("e")), "old");
}

TEST(AbstractArchive, MetaDataSideEntries)
{
    // The side entry keeps the entry's name and goes into a ".qvx_meta" folder beside it, not into
    // one at the root.
    EXPECT_EQ(AbstractArchive::metaDataUrl(QUrl("memory:/cache/x.bin")), QUrl("memory:/cache/.qvx_meta/x.bin"));
    EXPECT_EQ(AbstractArchive::metaDataUrl(QUrl("file:///work/shelf/brush.png")),
        QUrl("file:///work/shelf/.qvx_meta/brush.png"));

    QTemporaryDir dir(testTempDir() + "/meta-XXXXXX");
    FileSystemArchive archive(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    const QVariantMap data { { "author", "me" }, { "size", 42 }, { "tags", QStringList { "a", "b" } } };
    ASSERT_TRUE(writeEntry(archive, QUrl("brush.png"), "png"));
    EXPECT_FALSE(archive.hasMetaData(QUrl("brush.png")));
    archive.writeMetaData(QUrl("brush.png"), data);
    EXPECT_EQ(archive.readMetaData(QUrl("brush.png")), data);
    EXPECT_TRUE(QFile::exists(dir.filePath(".qvx_meta/brush.png")));
    // Writing an empty map removes the meta data instead of storing an empty set.
    archive.writeMetaData(QUrl("brush.png"), {});
    EXPECT_FALSE(archive.hasMetaData(QUrl("brush.png")));
}

TEST(ArchiveRegistry, NearestEnclosingRootWinsAndEqualRootsKeepMountOrder)
{
    // This root encloses every local path, so the first lookup below shows that equal paths under
    // another scheme do not compete.
    FileSystemArchive files(QUrl("file:///"), AbstractArchive::ReadWrite);
    ASSERT_TRUE(files.mount());
    MemoryArchive container("work/p.tlp"); // stands in for a project container
    // Held by pointer so that it can be destroyed in mid-test while the second archive on the same
    // root stays mounted.
    auto first = std::make_unique<ProbeArchive>("work/p.tlp/paint");
    ProbeArchive second("work/p.tlp/paint");
    ASSERT_TRUE(container.mount());
    ASSERT_TRUE(first->mount());
    ASSERT_TRUE(second.mount());
    EXPECT_TRUE(first->mount()); // already mounted: no second initialisation
    EXPECT_EQ(first->initializations, 1);

    EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("file:///work/p.tlp/paint/document.bin")), &files);
    EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("memory:/work/p.tlp/doc.bin")), &container);
    // A root does not lie inside itself: this URL has no archive around it, and the paint root
    // goes to the container, not to the archives mounted at it.
    EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("memory:/work/p.tlp")), nullptr);
    EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("memory:/work/p.tlp/paint")), &container);
    EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("memory:/work/p.tlp/paint/a.bin")), first.get());
    // Roots match by whole path steps; "p.tlp-other" merely begins with the same characters.
    EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("memory:/work/p.tlp-other/a.bin")), nullptr);
    EXPECT_EQ(AbstractArchive::mountedArchiveAt(QUrl("memory:/work/p.tlp")), &container);
    EXPECT_EQ(AbstractArchive::mountedArchiveAt(QUrl("memory:/work")), nullptr);

    // archiveForUrl() goes by roots alone and would answer with the first archive.
    // archiveWithEntry() passes over it, as only the second holds this entry.
    ASSERT_TRUE(writeEntry(second, QUrl("only-in-second.bin"), "2"));
    EXPECT_EQ(AbstractArchive::archiveWithEntry(QUrl("memory:/work/p.tlp/paint/only-in-second.bin")), &second);
    {
        ProbeArchive third("work/p.tlp/paint");
        ASSERT_TRUE(third.mount());
        EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("memory:/work/p.tlp/paint/a.bin")), first.get());
    }
    // With the first gone, the next in mount order takes over.
    first.reset();
    EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("memory:/work/p.tlp/paint/a.bin")), &second);
}

TEST(ArchiveRegistry, RootOrder)
{
    const struct
    {
        const char* a;
        const char* b;
    } ordered[] = {
        { "file:///z", "memory:/a" },
        { "file://host/a", "file://other/a" },
        { "file:///a", "file:///a/b" },
        { "file:///a b", "file:///a%20c" },
    };
    for (const auto& c : ordered) {
        EXPECT_TRUE(ArchiveRegistry::lessThan(QUrl(c.a), QUrl(c.b))) << c.a << " < " << c.b;
        EXPECT_FALSE(ArchiveRegistry::lessThan(QUrl(c.b), QUrl(c.a)));
    }
    // A plain space and %20 name the same root, so the one must not sort before the other.
    EXPECT_FALSE(ArchiveRegistry::lessThan(QUrl("file:///a%20b"), QUrl("file:///a b")));
}

TEST(ArchiveDevice, ClosesThroughItsArchiveAndMoves)
{
    MemoryArchive archive("devices");
    {
        ArchiveDevice device(&archive, QUrl("e"), QIODevice::WriteOnly);
        ASSERT_TRUE(device.isOpen());
        device.device()->write("abc");
        // A move empties its source, so just one holder closes the device. The entry is stored
        // when the last holder leaves this scope.
        ArchiveDevice moved(std::move(device));
        EXPECT_EQ(device.device(), nullptr);
        ArchiveDevice assigned;
        assigned = std::move(moved);
        EXPECT_TRUE(assigned.isOpen());
    }
    EXPECT_EQ(archive.data("e"), "abc");
    const AbstractArchive* readOnly = &archive;
    // Through a const archive a device that could write is refused, although the archive itself is
    // writable.
    ArchiveDevice refused(readOnly, QUrl("e"), QIODevice::ReadWrite);
    EXPECT_FALSE(refused.isOpen());
    ArchiveDevice reader(readOnly, QUrl("e"), QIODevice::ReadOnly);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.device()->readAll(), "abc");
    ArchiveDevice missing(&archive, QUrl("nothing"), QIODevice::ReadOnly);
    EXPECT_FALSE(missing.isOpen());
}

TEST(ArchiveRegistry, LookupsFromManyThreadsWhileArchivesComeAndGo)
{
    // Archives outside the looked-up root answer "outside of archive url" warnings: kept off the console.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    MemoryArchive permanent("hammer/permanent");
    ASSERT_TRUE(permanent.mount());
    // Must be set before the threads start, since archiveWithEntry() has to find it from the first
    // lookup on.
    permanent.setData("e", "x");
    std::atomic<bool> stop { false };
    // The threads only count; the test thread asserts on the sum once they are done.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            // Mount and drop archives beside, above and below the permanent one.
            for (int i = 0; i < 300; ++i) {
                const QString roots[] = { QString("hammer/other%1").arg(t), "hammer", "hammer/permanent/inner" };
                // Dropped at the end of each round, which unmounts it. For t = 1 the rounds cycle
                // through "hammer/other1", "hammer" and the inner root, 100 times each, and
                // threads may hold equal roots at the same moment.
                MemoryArchive transient(roots[i % 3]);
                if (!transient.mount())
                    ++wrong;
            }
        });
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            while (!stop.load()) {
                // The nearest enclosing root stays the permanent one whatever comes and goes around it.
                if (AbstractArchive::archiveForUrl(QUrl("memory:/hammer/permanent/e")) != &permanent)
                    ++wrong;
                if (AbstractArchive::mountedArchiveAt(QUrl("memory:/hammer/permanent")) != &permanent)
                    ++wrong;
                if (AbstractArchive::archiveWithEntry(QUrl("memory:/hammer/permanent/e")) != &permanent)
                    ++wrong;
            }
        });
    // The first three threads end by themselves; the readers, numbers 3 to 5, run until the flag
    // is set. Joining a reader before that would wait forever.
    for (int t = 0; t < 3; ++t)
        threads[t].join();
    stop = true;
    for (std::size_t t = 3; t < threads.size(); ++t)
        threads[t].join();
    // Restored after all joins, so no warning from a thread reaches the earlier handler.
    qInstallMessageHandler(previous);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(AbstractArchive::archiveForUrl(QUrl("memory:/hammer/permanent/e")), &permanent);
    EXPECT_EQ(AbstractArchive::mountedArchiveAt(QUrl("memory:/hammer")), nullptr);
}
