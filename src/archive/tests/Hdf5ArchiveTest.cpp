/*
 * Exercises the HDF5 container from both sides: entries go in and out through the archive, and a
 * separate Python reader then looks at the file on disk for layout, checksums and flags. The
 * fixture gives each test a fresh folder and mounts containers in it by name. Damage is made by
 * writing into the closed file, and failing storage steps by a fault switch that lasts for a
 * scope. Since destroying the archive is what closes the file properly, many tests put it in an
 * inner block and inspect or reopen the file after that block.
 */
#include "archive/src/Hdf5Archive.h"

#include "archive/src/ArchiveDevice.h"
#include "archive/src/SubArchive.h"
#include "archive/tests/ArchiveTestSupport.h"
#include "archive/tests/ContainerReader.h"
#include "log/tests/RecordingDelegate.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <hdf5.h>
#include <thread>
#include <vector>

using namespace Qvx;

namespace {
// Archives are locals of the test bodies, so they close their files before this fixture removes
// the folder.
class Hdf5ArchiveTest : public ::testing::Test
{
protected:
    QTemporaryDir dir { testTempDir() + "/hdf5-XXXXXX" };
    QString path(const QString& name = "project.tlp") const { return dir.filePath(name); }
    QUrl fileUrl(const QString& name = "project.tlp") const { return QUrl::fromLocalFile(path(name)); }

    // Gives null when the mount fails, so a test can check the pointer alone and never holds an
    // unmounted archive.
    std::unique_ptr<Hdf5Archive> mounted(AbstractArchive::AccessMode mode, const QString& name = "project.tlp")
    {
        auto archive = std::make_unique<Hdf5Archive>(fileUrl(name), mode);
        return archive->mount() ? std::move(archive) : nullptr;
    }
    // Runs another process on the file, also while an archive here has it open, so it shows what
    // has reached the disk and not what the archive believes.
    QJsonObject inspect(const QString& name = "project.tlp") const
    {
        return inspectContainer({ "inspect", path(name) });
    }
    // Gives -1 when the reader fails or finds no flags, so that an error cannot pass for 0, the
    // value of a properly closed file. The tests expect 1 for a file open for writing, and 2 as a
    // lasting mark on one that was once left open.
    int storedFlags(const QString& name = "project.tlp") const { return inspect(name).value("sanity_flags").toInt(-1); }

    // A copy of the container as it is on disk right now, as if the process had crashed here.
    void snapshot(const QString& to) const { ASSERT_TRUE(QFile::copy(path(), path(to))); }
};

// Bytes that depend on their position, so shifted or swapped data is noticed. The product alone
// would repeat every 256 bytes; the shifted term prevents that: index 0 gives 0, while index 256
// gives 33536 ^ 1, whose low byte is 1.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131) ^ (i >> 8));
    return bytes;
}
} // namespace

TEST_F(Hdf5ArchiveTest, LayoutSeenByAnIndependentReader)
{
    {
        // Neither folder exists yet, so mounting has to create them along with the file.
        auto archive = mounted(AbstractArchive::ReadWrite, "sub/folder/project.tlp");
        ASSERT_TRUE(archive);
        const struct
        {
            const char* entry;
            int size;
        } entries[]
            = { { "abc", 0 }, { "a/b/c", 3 }, { "a/empty", 0 }, { "maps/base color.png", 32768 }, { "big", 32769 } };
        for (const auto& e : entries) {
            // This entry gets fixed text because its stored checksum is compared with literal
            // numbers below; the others only need to differ by position.
            const QByteArray bytes = QString(e.entry) == "a/b/c" ? QByteArray("abc") : pattern(e.size);
            ASSERT_TRUE(writeEntry(*archive, QUrl(e.entry), bytes)) << e.entry;
            EXPECT_EQ(readEntry(*archive, QUrl(e.entry)), bytes) << e.entry;
        }
        EXPECT_EQ(storedFlags("sub/folder/project.tlp"), 1); // open for writing
    }
    const QJsonObject file = inspect("sub/folder/project.tlp");
    // Asserted before the rest: the checksum_ok values below mean something only if the reader's
    // own hash works.
    ASSERT_TRUE(file.value("murmur_verified").toBool()) << file.value("error").toString().toStdString();
    EXPECT_EQ(file.value("sanity_flags").toInt(), 0);
    EXPECT_EQ(file.value("sanity_dtype").toString(), "|u1");
    const QJsonObject datasets = file.value("datasets").toObject();
    // QJsonObject keeps its keys sorted, so this is not the order of writing; "a/empty" precedes
    // "abc" because the slash sorts before letters.
    EXPECT_EQ(datasets.keys(), (QStringList { "a/b/c", "a/empty", "abc", "big", "maps/base color.png" }));
    EXPECT_EQ(file.value("groups").toArray().toVariantList(), (QVariantList { "a", "a/b", "maps" }));

    const QJsonObject abc = datasets.value("a/b/c").toObject();
    EXPECT_EQ(abc.value("bytes").toString(), "616263");
    // The 128-bit hash is stored as two 64-bit numbers, shown here in hexadecimal. The ">u8" type
    // checked next means unsigned, eight bytes, big-endian, so the file reads alike on every
    // machine.
    EXPECT_EQ(
        abc.value("checksum").toArray().toVariantList(), (QVariantList { "feab9a29490b2886", "e2a1de61d85e02ac" }));
    EXPECT_EQ(abc.value("checksum_dtype").toString(), ">u8");
    for (const QString& name : datasets.keys()) {
        const QJsonObject d = datasets.value(name).toObject();
        EXPECT_TRUE(d.value("checksum_ok").toBool()) << name.toStdString();
        EXPECT_EQ(d.value("dtype").toString(), "|u1") << name.toStdString();
        EXPECT_TRUE(d.value("compression").isNull()) << name.toStdString();
    }
    // An entry without bytes still carries a checksum, which is zero in both halves.
    const QJsonObject empty = datasets.value("a/empty").toObject();
    EXPECT_EQ(
        empty.value("checksum").toArray().toVariantList(), (QVariantList { "0000000000000000", "0000000000000000" }));
    // Every entry is contiguous with a fixed size, large ones too (the first layout chunked those).
    for (const char* name : { "maps/base color.png", "big" }) {
        const QJsonObject contiguous = datasets.value(name).toObject();
        // A greatest size equal to the present one means the dataset cannot grow, and a null chunk
        // size means it lies in one piece.
        EXPECT_EQ(contiguous.value("maxshape").toInt(), contiguous.value("size").toInt()) << name;
        EXPECT_TRUE(contiguous.value("chunks").isNull()) << name;
    }

    auto reopened = mounted(AbstractArchive::ReadOnly, "sub/folder/project.tlp");
    ASSERT_TRUE(reopened);
    // readEntry() answers "<null>" for an entry it cannot open, so the empty result proves that
    // the device was opened.
    EXPECT_EQ(readEntry(*reopened, QUrl("a/empty")), ""); // empty, not null
    EXPECT_EQ(readEntry(*reopened, QUrl("big")), pattern(32769));
}

TEST_F(Hdf5ArchiveTest, MissingFilesAndModes)
{
    // Only ReadWrite creates a missing file. The other two modes fail and, as the third check
    // shows, leave nothing behind.
    EXPECT_FALSE(mounted(AbstractArchive::ReadOnly));
    EXPECT_FALSE(mounted(AbstractArchive::ReadWriteSuspended));
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(Hdf5Archive(QUrl("qt:///x.tlp"), AbstractArchive::ReadWrite).mount());
    QDir().mkpath(path("folder.tlp"));
    EXPECT_FALSE(mounted(AbstractArchive::ReadWrite, "folder.tlp"));

    auto archive = mounted(AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(writeEntry(*archive, QUrl("e"), "v"));
    ASSERT_TRUE(archive->setAccessMode(AbstractArchive::ReadWriteSuspended));
    EXPECT_EQ(storedFlags(), 0); // reopened read-only after a clean close
    EXPECT_TRUE(archive->isWritable(QUrl("e")));
    // Suspension leaves the entry writable in principle but refuses the device, as the file is now
    // open for reading only.
    EXPECT_EQ(archive->open(QUrl("e"), QIODevice::WriteOnly), nullptr);
    EXPECT_EQ(readEntry(*archive, QUrl("e")), "v");
    // Resuming opens the file for writing once more, which puts the open mark back on disk before
    // anything is written.
    ASSERT_TRUE(archive->setAccessMode(AbstractArchive::ReadWrite));
    EXPECT_EQ(storedFlags(), 1);
    EXPECT_TRUE(writeEntry(*archive, QUrl("e"), "w"));
    EXPECT_EQ(readEntry(*archive, QUrl("e")), "w");
}

TEST_F(Hdf5ArchiveTest, FileLeftOpenIsRecognised)
{
    GlobalRecorder global;
    ScopedMessageHandler handler;
    auto archive = mounted(AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(writeEntry(*archive, QUrl("doc"), "content"));
    // Taken while the archive is open, so both copies carry flag 1. Two are needed because opening
    // for writing changes the flags and would spoil the copy for the read-only case.
    snapshot("crashed.tlp");
    snapshot("crashed-ro.tlp");
    archive.reset();
    ASSERT_EQ(storedFlags("crashed.tlp"), 1);
    // Drops the messages so far, as the comparisons below are for exact lists.
    global.recorder->taken();

    const QString notClosed = "Archive '%1' was not closed properly and is potentially corrupted";
    {
        auto readOnly = mounted(AbstractArchive::ReadOnly, "crashed-ro.tlp");
        ASSERT_TRUE(readOnly);
        EXPECT_EQ(global.recorder->taken(),
            (std::vector<Recorded> { { LogSeverity::Warning, "Hdf5Archive", notClosed.arg(path("crashed-ro.tlp")) } }));
        EXPECT_EQ(readEntry(*readOnly, QUrl("doc")), "content");
    }
    EXPECT_EQ(storedFlags("crashed-ro.tlp"), 1); // a read-only open changes nothing
    {
        auto readWrite = mounted(AbstractArchive::ReadWrite, "crashed.tlp");
        ASSERT_TRUE(readWrite);
        EXPECT_EQ(global.recorder->taken(),
            (std::vector<Recorded> { { LogSeverity::Warning, "Hdf5Archive", notClosed.arg(path("crashed.tlp")) } }));
        // The open mark 1 and the lasting mark 2 together: the file was found open and is now open
        // again.
        EXPECT_EQ(storedFlags("crashed.tlp"), 3);
    }
    // A proper close clears the 1 but keeps the 2, so over its life this copy goes from 1 to 3 to
    // 2.
    EXPECT_EQ(storedFlags("crashed.tlp"), 2);
    auto again = mounted(AbstractArchive::ReadWrite, "crashed.tlp");
    ASSERT_TRUE(again);
    // With just the lasting mark left, the user-level warning gives way to a debug one.
    EXPECT_EQ(global.recorder->taken(),
        (std::vector<Recorded> { { LogSeverity::DebugWarning, "Qt",
            QString("\"[DBG WARNING][Hdf5Archive]\" \"Archive '%1' is potentially corrupted\"")
                .arg(path("crashed.tlp")) } }));
}

TEST_F(Hdf5ArchiveTest, DamagedFilesFailToMount)
{
    GlobalRecorder global;
    const struct
    {
        const char* name;
        QByteArray content;
        // An HDF5 file begins with 0x89, "HDF", CR LF, 0x1A, LF. A text conversion turns CR LF
        // into LF, and the first case holds that shortened form. Its length is given explicitly,
        // since the literal contains a null byte.
        bool textMangled;
    } cases[] = {
        { "mangled.tlp", QByteArray("\x89HDF\n\x1a\n\0", 8) + QByteArray(600, 'x'), true },
        { "other.tlp", QByteArray("PK\x03\x04 not hdf5 at all"), false },
        { "short.tlp", QByteArray("\x89HDF"), false },
    };
    for (const auto& c : cases) {
        QFile file(path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        EXPECT_EQ(Hdf5Archive::looksTextMangled(path(c.name)), c.textMangled) << c.name;
        // Even ReadWrite, which creates missing files, does not take over an existing file that is
        // no container.
        EXPECT_FALSE(mounted(AbstractArchive::ReadWrite, c.name)) << c.name;
        // The mangled file alone is explained in the log; for the other two the failed mount is
        // the whole answer.
        std::vector<Recorded> expected;
        if (c.textMangled)
            expected.push_back({ LogSeverity::Error, "Hdf5Archive",
                QString("Archive '%1' appears to have been processed as a text file and is "
                        "irremediably corrupted.")
                    .arg(path(c.name)) });
        EXPECT_EQ(global.recorder->taken(), expected) << c.name;
    }
}

TEST_F(Hdf5ArchiveTest, FlippedByteIsDetected)
{
    const QByteArray original = pattern(100);
    {
        auto archive = mounted(AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(writeEntry(*archive, QUrl("paint/layer.bin"), original));
    }
    // The entry lies in one piece, so its byte 10 is at this file offset plus 10. A failed reader
    // gives 0, which the assertion catches before the file is touched.
    const qint64 offset
        = inspectContainer({ "offset", path(), "paint/layer.bin" }).value("offset").toVariant().toLongLong();
    ASSERT_GT(offset, 0);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(offset + 10);
    QByteArray damaged = original;
    // Flips one bit: byte 10 of the pattern is 0x1E and becomes 0x5E.
    damaged[10] = static_cast<char>(damaged[10] ^ 0x40);
    file.write(damaged.mid(10, 1));
    file.close();

    GlobalRecorder global;
    ScopedMessageHandler handler;
    auto archive = mounted(AbstractArchive::ReadOnly);
    ASSERT_TRUE(archive);
    // Mounting does not verify entries; the damage becomes known when the entry is read.
    EXPECT_FALSE(archive->isCorrupted());
    EXPECT_EQ(readEntry(*archive, QUrl("paint/layer.bin")), damaged); // still handed out
    EXPECT_TRUE(archive->isCorrupted());
    EXPECT_EQ(global.recorder->taken(),
        (std::vector<Recorded> { { LogSeverity::DebugError, "Qt", "\"[DBG ERROR][Hdf5Archive]\" invalid checksum" },
            { LogSeverity::Error, "Hdf5Archive",
                QString("Archive '%1' appears to be corrupted. Cannot read 'paint/layer.bin'")
                    .arg(fileUrl().toString()) } }));
}

// Every entry is checked on request, not only those read: the damaged ones are listed once, in the order found,
// and an entry written from damaged bytes into another container keeps a checksum that fails there (as an
// outside reader sees), unless its bytes are the undamaged ones.
TEST_F(Hdf5ArchiveTest, CheckingAllEntriesFindsTheDamageAndCopiesKeepIt)
{
    const QByteArray layer = pattern(100);
    const QByteArray scene = pattern(5000);
    {
        auto archive = mounted(AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(writeEntry(*archive, QUrl("paint/layer.bin"), layer));
        ASSERT_TRUE(writeEntry(*archive, QUrl("paint/scene.assbin"), scene));
        ASSERT_TRUE(writeEntry(*archive, QUrl("resources.toc"), "table"));
        // An empty entry is included to show that checking everything does not mistake it for a
        // damaged one.
        ASSERT_TRUE(writeEntry(*archive, QUrl("empty"), ""));
    }
    QByteArray damagedScene = scene;
    for (const auto& [entry, at] : { std::pair<QString, int> { "paint/scene.assbin", 4000 }, { "resources.toc", 2 } }) {
        const qint64 offset = inspectContainer({ "offset", path(), entry }).value("offset").toVariant().toLongLong();
        ASSERT_GT(offset, 0) << entry.toStdString();
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(offset + at));
        // peek() leaves the position where it is, so the write below lands on the same byte. For
        // "table" at 2, the letter b (0x62) becomes r (0x72).
        const char flipped = char(file.peek(1).at(0) ^ 0x10);
        if (entry == "paint/scene.assbin")
            damagedScene[at] = flipped;
        file.write(&flipped, 1);
    }

    GlobalRecorder global;
    auto source = mounted(AbstractArchive::ReadOnly);
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->damagedEntries().isEmpty()) << "nothing read yet";
    // Read first on purpose: this entry then heads the list, ahead of the one that checkEntries()
    // finds.
    EXPECT_EQ(readEntry(*source, QUrl("resources.toc")).size(), 5);
    EXPECT_EQ(source->damagedEntries(), QStringList({ "resources.toc" }));
    source->checkEntries();
    EXPECT_EQ(source->damagedEntries(), QStringList({ "resources.toc", "paint/scene.assbin" }));
    QStringList errors;
    for (const Recorded& line : global.recorder->taken())
        if (line.severity == LogSeverity::Error)
            errors << line.message;
    const QString cannotRead
        = QString("Archive '%1' appears to be corrupted. Cannot read '%2'").arg(fileUrl().toString());
    // The full check meets "resources.toc" a second time but neither lists nor reports it again.
    EXPECT_EQ(errors, QStringList({ cannotRead.arg("resources.toc"), cannotRead.arg("paint/scene.assbin") }))
        << "each damaged entry told once";

    // A save writes what it read: the damaged bytes, the table restored, the layer as it was.
    {
        auto copy = mounted(AbstractArchive::ReadWrite, "copy.tlp");
        ASSERT_TRUE(copy);
        ASSERT_TRUE(writeEntry(*copy, QUrl("paint/scene.assbin"), readEntry(*source, QUrl("paint/scene.assbin"))));
        ASSERT_TRUE(writeEntry(*copy, QUrl("resources.toc"), "table"));
        ASSERT_TRUE(writeEntry(*copy, QUrl("paint/layer.bin"), layer));
        // Has to follow the writes, as it puts the source's stored checksum on an entry the copy
        // already has. For the scene the bytes no longer match it; for the table, written again
        // undamaged, they do.
        for (const QString& entry : source->damagedEntries())
            EXPECT_TRUE(copy->keepDamage(entry, *source)) << entry.toStdString();
        EXPECT_FALSE(copy->keepDamage("missing", *source));
        // Carrying a failing checksum over is not a finding: the copy lists damage only when it
        // reads or checks its own entries.
        EXPECT_TRUE(copy->damagedEntries().isEmpty());
    }
    const QJsonObject datasets = inspect("copy.tlp").value("datasets").toObject();
    // The default of true makes a missing entry or value fail the test rather than pass as
    // damaged.
    EXPECT_FALSE(datasets.value("paint/scene.assbin").toObject().value("checksum_ok").toBool(true))
        << "the damaged bytes under a checksum that fails";
    EXPECT_TRUE(datasets.value("resources.toc").toObject().value("checksum_ok").toBool())
        << "the undamaged bytes written again match the checksum kept";
    EXPECT_TRUE(datasets.value("paint/layer.bin").toObject().value("checksum_ok").toBool());
    auto reopened = mounted(AbstractArchive::ReadOnly, "copy.tlp");
    ASSERT_TRUE(reopened);
    reopened->checkEntries();
    EXPECT_EQ(reopened->damagedEntries(), QStringList({ "paint/scene.assbin" }));
    EXPECT_EQ(readEntry(*reopened, QUrl("paint/scene.assbin")), damagedScene);
    global.recorder->taken();
}

// Why a file does not open as a container, in the words the user is shown.
TEST_F(Hdf5ArchiveTest, OpenFailuresSayWhy)
{
    {
        // Made first, since the last case below is the first half of this file's bytes.
        auto archive = mounted(AbstractArchive::ReadWrite, "whole.tlp");
        ASSERT_TRUE(archive);
        ASSERT_TRUE(writeEntry(*archive, QUrl("paint/document.bin"), pattern(20000)));
    }
    QFile whole(path("whole.tlp"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QDir().mkpath(path("folder.tlp"));
    const struct
    {
        const char* name;
        QByteArray content; // written unless null
        // Empty when the file opens, which is the case for the whole container alone.
        QString reason;
    } cases[] = {
        { "whole.tlp", QByteArray(), QString() },
        { "missing.tlp", QByteArray(), "the file does not exist" },
        { "folder.tlp", QByteArray(), "it is not a file" },
        { "empty.tlp", QByteArray(""), "the file is empty" },
        { "zip.tlp", QByteArray("PK\x03\x04 not a container at all"), "not a project file" },
        { "short.tlp", QByteArray("\x89HDF"), "not a project file" },
        { "mangled.tlp", QByteArray("\x89HDF\n\x1a\n\0", 8) + QByteArray(600, 'x'),
            "the file was processed as a text file and is damaged beyond repair" },
        { "cut.tlp", bytes.left(bytes.size() / 2), "the file is cut short" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Null and empty differ here: a null array leaves the path as it is, while the empty one
        // of "empty.tlp" creates a file of no bytes. The file is closed at the end of this block,
        // before it is examined.
        if (!c.content.isNull()) {
            QFile file(path(c.name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        EXPECT_EQ(Hdf5Archive::openFailure(path(c.name)), c.reason);
        // The explanation and the mount must agree: a reason is given exactly when mounting fails.
        // ReadOnly keeps the missing file from being created.
        EXPECT_EQ(bool(mounted(AbstractArchive::ReadOnly, c.name)), c.reason.isEmpty());
    }
}

TEST_F(Hdf5ArchiveTest, EntryTooLargeForMemoryIsRefused)
{
    // Written by another program: a sparse 3 GiB dataset takes a few bytes on disk, but no buffer can take it.
    {
        const hid_t file = H5Fcreate(path().toUtf8().constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        ASSERT_GE(file, 0);
        // The cast comes before the shift, as 3 << 30 is 3221225472 and does not fit an int.
        const hsize_t size = hsize_t(3) << 30;
        const hsize_t maximum = H5S_UNLIMITED;
        const hsize_t chunk = 1 << 20;
        const hid_t space = H5Screate_simple(1, &size, &maximum);
        const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
        // HDF5 demands chunks for a dataset without an upper limit, and chunks never written need
        // no room in the file, which keeps it small.
        H5Pset_chunk(properties, 1, &chunk);
        const hid_t dataset = H5Dcreate2(file, "huge", H5T_STD_U8BE, space, H5P_DEFAULT, properties, H5P_DEFAULT);
        ASSERT_GE(dataset, 0);
        // All handles are closed before the archive opens the same file, as HDF5 keeps a file open
        // while objects in it are.
        H5Dclose(dataset);
        H5Pclose(properties);
        H5Sclose(space);
        H5Fclose(file);
    }
    GlobalRecorder global;
    auto archive = mounted(AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive);
    // The entry is there by name, but opening it gives null and marks the archive corrupted, so
    // existence does not promise a device.
    EXPECT_TRUE(archive->exists(QUrl("huge")));
    EXPECT_EQ(archive->open(QUrl("huge"), QIODevice::ReadOnly), nullptr);
    EXPECT_TRUE(archive->isCorrupted());
    // The archive stays usable.
    ASSERT_TRUE(writeEntry(*archive, QUrl("small"), "kept"));
    EXPECT_EQ(readEntry(*archive, QUrl("small")), "kept");
}

TEST_F(Hdf5ArchiveTest, EntriesGroupsAndWriteModes)
{
    auto archive = mounted(AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(writeEntry(*archive, QUrl("a/b/x"), "1"));
    // A folder made on the way to an entry counts as existing, though it has no bytes to open.
    EXPECT_TRUE(archive->exists(QUrl("a/b")));
    EXPECT_FALSE(archive->exists(QUrl("a/b/c")));
    EXPECT_EQ(readEntry(*archive, QUrl("a/b/c")), "<null>");

    ASSERT_TRUE(writeEntry(*archive, QUrl("e"), "old"));
    // Append starts from the stored bytes and adds to them, while WriteOnly in the next write
    // starts from nothing and so leaves an empty entry.
    ASSERT_TRUE(writeEntry(*archive, QUrl("e"), "+tail", QIODevice::Append));
    EXPECT_EQ(readEntry(*archive, QUrl("e")), "old+tail");
    ASSERT_TRUE(writeEntry(*archive, QUrl("e"), "", QIODevice::WriteOnly)); // write-only, nothing written
    EXPECT_TRUE(archive->exists(QUrl("e")));
    EXPECT_EQ(readEntry(*archive, QUrl("e")), "");

    // The buffer is stored only when handed back.
    QIODevice* device = archive->open(QUrl("pending"), QIODevice::WriteOnly);
    ASSERT_NE(device, nullptr);
    device->write("later");
    // What is written goes to a buffer; the entry appears with close(), and the reader then finds
    // it complete on disk while the archive is still open.
    EXPECT_FALSE(archive->exists(QUrl("pending")));
    archive->close(device);
    EXPECT_EQ(readEntry(*archive, QUrl("pending")), "later");
    EXPECT_TRUE(inspect().value("datasets").toObject().value("pending").toObject().value("checksum_ok").toBool());

    archive->clear();
    EXPECT_FALSE(archive->exists(QUrl("e")));
    // clear() removes the entries but not the mark that says the file is open for writing.
    EXPECT_EQ(storedFlags(), 1);
    EXPECT_TRUE(inspect().value("datasets").toObject().isEmpty());
}

TEST_F(Hdf5ArchiveTest, FailedWriteBackKeepsTheStoredEntry)
{
    GlobalRecorder global;
    auto archive = mounted(AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive);
    // These two are the obstacles for the writes below: a folder where an entry should go, and an
    // entry where a folder would be needed.
    ASSERT_TRUE(writeEntry(*archive, QUrl("folder/inner"), "inner"));
    ASSERT_TRUE(writeEntry(*archive, QUrl("e"), "kept"));

    // An entry over a folder would take the folder's entries with it: refused.
    EXPECT_FALSE(writeEntry(*archive, QUrl("folder"), "clobber"));
    EXPECT_EQ(readEntry(*archive, QUrl("folder/inner")), "inner");
    // Below an entry there can be no folder.
    EXPECT_FALSE(writeEntry(*archive, QUrl("e/sub"), "x"));
    EXPECT_EQ(readEntry(*archive, QUrl("e")), "kept");

    // The file becomes read-only while a device is open: the write-back cannot happen.
    QIODevice* device = archive->open(QUrl("e"), QIODevice::WriteOnly);
    ASSERT_NE(device, nullptr);
    device->write("lost");
    // The device was handed out while writing was allowed, so the change of mode shows up only at
    // close(), which returns false and leaves the stored bytes alone.
    ASSERT_TRUE(archive->setAccessMode(AbstractArchive::ReadWriteSuspended));
    EXPECT_FALSE(archive->close(device));
    EXPECT_EQ(readEntry(*archive, QUrl("e")), "kept");

    QStringList errors;
    for (const Recorded& r : global.recorder->taken())
        if (r.severity == LogSeverity::Error && r.channel == "Hdf5Archive")
            errors << r.message;
    // One error for each refused write, in the order of the attempts, and each names its entry.
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].contains("cannot store 'folder'")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains("cannot store 'e/sub'")) << errors[1].toStdString();
    EXPECT_TRUE(errors[2].contains("cannot store 'e'")) << errors[2].toStdString();
}

namespace {
// Makes one storage step fail for as long as it lives.
class InjectedFault
{
public:
    // The prefix limits the fault to entries whose path begins with it, as "maps/" does in a later
    // test.
    explicit InjectedFault(detail::Hdf5Fault fault, const QString& entryPrefix = QString())
    {
        detail::injectHdf5Fault(fault, entryPrefix);
    }
    ~InjectedFault() { detail::injectHdf5Fault(detail::Hdf5Fault::None); }
};
} // namespace

TEST_F(Hdf5ArchiveTest, FailedLinkOfTheNewDatasetKeepsTheOldEntry)
{
    GlobalRecorder global;
    const QByteArray old = pattern(40000); // chunked, so its chunks must survive the failed replacement
    {
        auto archive = mounted(AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(writeEntry(*archive, QUrl("maps/e"), old));
        {
            InjectedFault fault(detail::Hdf5Fault::LinkNewEntry);
            // One attempt replaces an entry and the other adds one: the first must leave the old
            // bytes in place, the second must leave no entry at all.
            EXPECT_FALSE(writeEntry(*archive, QUrl("maps/e"), "replacement"));
            EXPECT_FALSE(writeEntry(*archive, QUrl("maps/new"), "never linked"));
        }
        EXPECT_EQ(readEntry(*archive, QUrl("maps/e")), old);
        EXPECT_FALSE(archive->exists(QUrl("maps/new")));
        // A refused write is no sign of damage, so the archive does not count as corrupted.
        EXPECT_FALSE(archive->isCorrupted());
    }
    QStringList errors;
    for (const Recorded& r : global.recorder->taken())
        if (r.severity == LogSeverity::Error)
            errors << r.message;
    EXPECT_EQ(errors,
        (QStringList {
            QString("Archive '%1': cannot store 'maps/e' (cannot link the new entry)").arg(fileUrl().toString()),
            QString("Archive '%1': cannot store 'maps/new' (cannot link the new entry)").arg(fileUrl().toString()) }));
    // Nothing of the attempt is left under another name either.
    const QJsonObject file = inspect();
    // Read after the archive has closed, so remains of the failed attempts would show up as
    // further datasets.
    EXPECT_EQ(file.value("datasets").toObject().keys(), QStringList { "maps/e" });
    EXPECT_TRUE(file.value("datasets").toObject().value("maps/e").toObject().value("checksum_ok").toBool());
}

// A fault limited to some entries refuses only those, and the archive counts every refused write, also of a
// device its writer let go without looking at the close, and of meta data.
TEST_F(Hdf5ArchiveTest, RefusedWritesAreCountedWhoeverClosesTheDevice)
{
    GlobalRecorder global;
    auto archive = mounted(AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive);
    {
        InjectedFault fault(detail::Hdf5Fault::LinkNewEntry, "maps/");
        {
            // Its destructor closes the device and nobody sees the result, so the archive's own
            // count is the one trace of the loss.
            ArchiveDevice unchecked(archive.get(), QUrl("maps/a"), QIODevice::WriteOnly);
            ASSERT_TRUE(unchecked.isOpen());
            unchecked.device()->write("never stored");
        }
        EXPECT_EQ(archive->refusedWrites(), 1);
        // Outside the prefix, so it is stored although the fault is active.
        EXPECT_TRUE(writeEntry(*archive, QUrl("other"), "stored"));
        EXPECT_EQ(readEntry(*archive, QUrl("other")), "stored");
        // writeMetaData() returns nothing either. The side entry's path begins with "maps/" and
        // meets the fault, which takes the count from 1 to 2.
        archive->writeMetaData(QUrl("maps/b"), { { "key", 1 } }); // its side entry is "maps/.qvx_meta/b"
        EXPECT_EQ(archive->refusedWrites(), 2);
    }
    // The same entry is stored once the fault is gone, and the success does not lower the count.
    EXPECT_TRUE(writeEntry(*archive, QUrl("maps/a"), "stored now"));
    EXPECT_EQ(archive->refusedWrites(), 2) << "a count since the archive was made";
    EXPECT_FALSE(archive->exists(QUrl("maps/.qvx_meta/b")));
}

TEST_F(Hdf5ArchiveTest, FailedReadIsReportedAsCorruption)
{
    GlobalRecorder global;
    auto archive = mounted(AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(writeEntry(*archive, QUrl("doc"), pattern(100)));
    global.recorder->taken();
    {
        // Only reads fail here; the entry was stored before, with the fault not yet set.
        InjectedFault fault(detail::Hdf5Fault::ReadData);
        // Nothing read is handed out: not the entry's bytes, and not a buffer of its size either.
        EXPECT_EQ(archive->open(QUrl("doc"), QIODevice::ReadOnly), nullptr);
    }
    // The mark outlasts the fault: it records that a read failed, not that the file is bad now.
    EXPECT_TRUE(archive->isCorrupted());
    EXPECT_EQ(global.recorder->taken(),
        (std::vector<Recorded> { { LogSeverity::Error, "Hdf5Archive",
            QString("Archive '%1' appears to be corrupted. Cannot read 'doc'").arg(fileUrl().toString()) } }));
    EXPECT_EQ(readEntry(*archive, QUrl("doc")), pattern(100)); // the stored entry itself is intact
}

TEST_F(Hdf5ArchiveTest, ContainersUsedFromManyThreads)
{
    // HDF5 itself is built without thread safety: every call goes through the process lock.
    constexpr int kThreads = 4;
    constexpr int kEntries = 40;
    auto shared = mounted(AbstractArchive::ReadWrite, "shared.tlp");
    ASSERT_TRUE(shared);
    // Each thread works on a container of its own and on the shared one, which covers both
    // different files and one file in use at the same time.
    std::vector<std::unique_ptr<Hdf5Archive>> own;
    for (int t = 0; t < kThreads; ++t) {
        own.push_back(mounted(AbstractArchive::ReadWrite, QString("own%1.tlp").arg(t)));
        ASSERT_TRUE(own.back());
    }
    // The size grows with i and the last byte is the thread number, so entries of two threads
    // differ even at equal i. The largest is 100 + 997 * 39 + 1 = 38984 bytes.
    auto bytesFor = [](int t, int i) { return pattern(100 + 997 * i).append(static_cast<char>(t)); };
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEntries; ++i) {
                // Each thread writes below its own folder, so no entry has two writers and every
                // read must return what that thread just wrote.
                const QUrl url(QString("t%1/e%2").arg(t).arg(i));
                for (Hdf5Archive* archive : { shared.get(), own[t].get() })
                    if (!writeEntry(*archive, url, bytesFor(t, i)) || readEntry(*archive, url) != bytesFor(t, i))
                        ++failures;
                if (!shared->isWritable(url) || shared->isCorrupted())
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Closes the container before the reader looks at it.
    shared.reset();
    const QJsonObject file = inspect("shared.tlp");
    const QJsonObject datasets = file.value("datasets").toObject();
    // 4 threads with 40 entries each make 160; a smaller number would mean that writes from
    // different threads displaced each other.
    EXPECT_EQ(datasets.size(), kThreads * kEntries);
    for (const QString& name : datasets.keys())
        EXPECT_TRUE(datasets.value(name).toObject().value("checksum_ok").toBool()) << name.toStdString();
}

// Containers kept as written by earlier releases: each must read as it was written, take new entries
// and rewrites, and stay readable by the independent reader.
//   container-v1.tlp: small entries contiguous, larger ones in 64 KiB chunks.
//   container-v2.tlp: every entry contiguous, one flush per entry; 40 small entries in "tiles", enough
//                     for that folder's name index to have split.
// Both hold "replaced" written twice and meta data beside "project.xml".
TEST_F(Hdf5ArchiveTest, ContainersOfEarlierLayoutsReadAndTakeNewEntries)
{
    const struct
    {
        const char* fixture;
        const char* project;
        // The chunk length expected for "maps/height.bin". The reader gives null for a contiguous
        // dataset, and toInt() turns that into 0.
        int heightChunks; // 0: contiguous
        int tiles;
    } layouts[] = {
        { "container-v1.tlp", "<project version=\"1\"/>", 65536, 0 },
        { "container-v2.tlp", "<project version=\"2\"/>", 0, 40 },
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.fixture);
        // QFile::copy() does not overwrite, so the copy of the previous round has to go first.
        QFile::remove(path());
        ASSERT_TRUE(QFile::copy(QStringLiteral(LIMNEX_TEST_DATA_DIR "/") + layout.fixture, path()));
        // The copy takes over the fixture's permissions, which may forbid the writing done below.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        std::vector<std::pair<QString, QByteArray>> stored = {
            { "project.xml", layout.project },
            { "a/b/c", "abc" },
            { "empty", "" },
            { "maps/base color.png", pattern(32768) },
            { "maps/height.bin", pattern(40000) },
            { "replaced", "second version" },
        };
        for (int i = 0; i < layout.tiles; ++i)
            stored.emplace_back(QString("tiles/%1").arg(i), pattern(100 + i));
        const QJsonObject before = inspect().value("datasets").toObject();
        // Six entries and the meta data make 7 for the first layout; the 40 tiles bring the second
        // to 47.
        ASSERT_EQ(before.size(), static_cast<int>(stored.size()) + 1); // and the meta data entry
        EXPECT_EQ(before.value("maps/height.bin").toObject().value("chunks").toInt(), layout.heightChunks);
        GlobalRecorder global;
        {
            // Reading comes first and on its own, so that everything is seen as the old file holds
            // it, before any rewrite.
            auto archive = mounted(AbstractArchive::ReadOnly);
            ASSERT_TRUE(archive);
            for (const auto& e : stored)
                EXPECT_EQ(readEntry(*archive, QUrl(e.first)), e.second) << e.first.toStdString();
            EXPECT_EQ(archive->readMetaData(QUrl("project.xml")), (QVariantMap { { "author", "fixture" } }));
            EXPECT_TRUE(archive->exists(QUrl("a/b")));
            archive->checkEntries();
            EXPECT_TRUE(archive->damagedEntries().isEmpty());
            EXPECT_FALSE(archive->isCorrupted());
        }
        {
            auto archive = mounted(AbstractArchive::ReadWrite);
            ASSERT_TRUE(archive);
            // A rewrite that grows the entry from 40000 to 70000 bytes, so its old place cannot
            // simply be filled again.
            ASSERT_TRUE(writeEntry(*archive, QUrl("maps/height.bin"), pattern(70000)));
            ASSERT_TRUE(writeEntry(*archive, QUrl("maps/new.bin"), pattern(5)));
            if (layout.tiles > 0) {
                // One tile is replaced and one added, to change a folder that already has many
                // names.
                ASSERT_TRUE(writeEntry(*archive, QUrl("tiles/7"), "rewritten tile"));
                ASSERT_TRUE(writeEntry(*archive, QUrl("tiles/new"), "new tile"));
            }
        }
        auto reopened = mounted(AbstractArchive::ReadOnly);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(readEntry(*reopened, QUrl("maps/height.bin")), pattern(70000));
        EXPECT_EQ(readEntry(*reopened, QUrl("maps/new.bin")), pattern(5));
        EXPECT_EQ(readEntry(*reopened, QUrl("replaced")), "second version");
        // Every tile is read again, as a mistake in the folder's index could lose neighbours of
        // the two that were written.
        for (int i = 0; i < layout.tiles; ++i)
            EXPECT_EQ(
                readEntry(*reopened, QUrl(QString("tiles/%1").arg(i))), i == 7 ? "rewritten tile" : pattern(100 + i))
                << i;
        if (layout.tiles > 0) {
            EXPECT_EQ(readEntry(*reopened, QUrl("tiles/new")), "new tile");
        }
        // Neither reading nor extending an old layout may log anything, not even a warning.
        EXPECT_TRUE(global.recorder->taken().empty());
        const QJsonObject file = inspect();
        EXPECT_EQ(file.value("sanity_flags").toInt(), 0);
        // The entry rewritten takes the contiguous layout.
        const QJsonObject datasets = file.value("datasets").toObject();
        const QJsonObject rewritten = datasets.value("maps/height.bin").toObject();
        EXPECT_TRUE(rewritten.value("chunks").isNull());
        EXPECT_EQ(rewritten.value("size").toInt(), 70000);
        // The rewrites add no names: the first layout grows from 7 to 8 by "maps/new.bin", the
        // second from 47 to 49 with "tiles/new" as well.
        EXPECT_EQ(datasets.size(), before.size() + (layout.tiles > 0 ? 2 : 1));
        for (const QString& name : datasets.keys())
            EXPECT_TRUE(datasets.value(name).toObject().value("checksum_ok").toBool()) << name.toStdString();
    }
}

TEST_F(Hdf5ArchiveTest, PresetAsSubFolderOfTheContainer)
{
    // Declared before the preset, which gets a plain pointer to it, so the container is destroyed
    // last.
    auto container = mounted(AbstractArchive::ReadWrite);
    ASSERT_TRUE(container);
    SubArchive preset(container->absoluteUrl(QUrl("presets/p1")), container.get(), AbstractArchive::ReadWrite);
    ASSERT_TRUE(preset.mount());
    // Paths below a linked folder go to the container's own root instead of the preset's folder:
    // "resources/r.png" keeps its path, while "doc.bin" ends up under "presets/p1".
    preset.addLink("resources");
    ASSERT_TRUE(writeEntry(preset, QUrl("resources/r.png"), "r"));
    ASSERT_TRUE(writeEntry(preset, QUrl("doc.bin"), "d"));
    const QJsonObject datasets = inspect().value("datasets").toObject();
    EXPECT_TRUE(datasets.contains("resources/r.png"));
    EXPECT_TRUE(datasets.contains("presets/p1/doc.bin"));
}

// Large entries reuse the byte arrays of closed ones and have their checksum computed beside the write:
// each must read back as exactly its own bytes whatever came before it, with a checksum another reader
// agrees with, also while other entries' devices are still open.
TEST_F(Hdf5ArchiveTest, LargeEntriesOfMixedSizesReadBackExactly)
{
    const struct
    {
        const char* entry;
        int size;
        // Mixed into the bytes so that entries differ by more than length: pattern() alone would
        // make each one the beginning of every longer one, and leftover bytes could go unnoticed.
        char salt;
    } entries[] = {
        { "large/a", (4 << 20) + 1, 1 }, // summed beside the write
        { "large/b", 3 << 19, 2 }, // shorter than the kept room: no tail of "a" may show
        { "large/c", (4 << 20) + 65536, 3 }, // longer than "b"
        { "large/d", 65536, 4 }, // far shorter: the room is let go
        { "large/e", (4 << 20) - 1, 5 }, // just below the size summed beside the write
        { "large/a", 1 << 20, 6 }, // rewriting an entry with fewer bytes
    };
    // Changes every 4093rd byte, beginning with the first. For 65536 bytes that is 17 places, the
    // last at 65488, so differences are spread over the whole entry.
    const auto bytesOf = [](int size, char salt) {
        QByteArray bytes = pattern(size);
        for (int i = 0; i < size; i += 4093)
            bytes[i] = static_cast<char>(bytes[i] ^ salt);
        return bytes;
    };
    {
        auto archive = mounted(AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive);
        for (const auto& e : entries) {
            ASSERT_TRUE(writeEntry(*archive, QUrl(e.entry), bytesOf(e.size, e.salt))) << e.entry;
            // Read back at once, while the room of the entry before it may still be kept, and in
            // the order of the table, which the size notes there depend on.
            EXPECT_EQ(readEntry(*archive, QUrl(e.entry)), bytesOf(e.size, e.salt)) << e.entry;
        }
        // Two read devices open at once, and a write opened while they are: none shares another's bytes.
        std::unique_ptr<QIODevice> first(archive->open(QUrl("large/c"), QIODevice::ReadOnly));
        std::unique_ptr<QIODevice> second(archive->open(QUrl("large/b"), QIODevice::ReadOnly));
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(writeEntry(*archive, QUrl("large/f"), bytesOf((4 << 20) + 3, 7)));
        // Read in the opposite order to the opening and after the write, so shared room would show
        // as wrong bytes in one of them.
        EXPECT_EQ(second->readAll(), bytesOf(3 << 19, 2));
        EXPECT_EQ(first->readAll(), bytesOf((4 << 20) + 65536, 3));
        // close() takes the device over, so the pointer must let go of it. Until here unique_ptr
        // only guards against a test that ends early.
        archive->close(first.release());
        archive->close(second.release());
        EXPECT_EQ(readEntry(*archive, QUrl("large/f")), bytesOf((4 << 20) + 3, 7));
    }
    const QJsonObject file = inspect();
    ASSERT_TRUE(file.value("murmur_verified").toBool()) << file.value("error").toString().toStdString();
    const QJsonObject datasets = file.value("datasets").toObject();
    // Six names for seven writes, as "large/a" was written twice.
    EXPECT_EQ(datasets.keys(), (QStringList { "large/a", "large/b", "large/c", "large/d", "large/e", "large/f" }));
    for (const QString& name : datasets.keys())
        EXPECT_TRUE(datasets.value(name).toObject().value("checksum_ok").toBool()) << name.toStdString();
    // The later, shorter version counts: 1048576 bytes, with nothing left of the former 4194305.
    EXPECT_EQ(datasets.value("large/a").toObject().value("size").toInt(), 1 << 20);
}
