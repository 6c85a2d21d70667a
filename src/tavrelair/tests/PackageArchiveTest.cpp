/*
 * 7z packages are opened through PackageArchive and their entries are found by name, extracted by
 * index and compared with known contents. A shell script makes the fixture archives once for the
 * suite, a Python script forges sizes in copies of one of them, and libarchive writes another on
 * the spot. Extraction works on the stream given at opening, so each stream is declared before its
 * archive and outlives the reads. A counting stream shows how much of the file a given order of
 * extraction costs.
 */
#include "tavrelair/src/PackageArchive.h"

#include "tavrelair/src/TextEncoding.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <clocale>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

using TavrelAir::PackageArchive;
using TavrelAir::utf8ToWide;

namespace {

// Runs a program to its end and returns true only for a normal exit with code 0. A program that
// cannot start or takes longer than two minutes returns false without a recorded failure, so
// callers wrap the call in ASSERT_TRUE.
bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    // Error text is merged into the normal output, so the failure message below shows what the
    // program complained about.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return false;
    const QString text = QString::fromUtf8(process.readAll());
    if (output)
        *output = text;
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << text.toStdString();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::string readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    // The length is passed explicitly because archive bytes contain zeros, at which a plain C
    // string would end.
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// A stream over a copy of the bytes that counts what the reader takes from it.
class CountingStream
{
public:
    explicit CountingStream(std::string bytes)
        : buffer_(std::move(bytes))
        , stream_(&buffer_)
    {
    }
    std::istream& stream() { return stream_; }
    std::size_t bytesRead() const { return buffer_.taken; }

private:
    struct Buffer : std::stringbuf
    {
        explicit Buffer(std::string bytes)
            : std::stringbuf(std::move(bytes), std::ios::in)
        {
        }
        // Block reads of the stream arrive here, so bytes read again after a seek are counted
        // again. That is what makes a second decode visible in the total.
        std::streamsize xsgetn(char* s, std::streamsize n) override
        {
            // The count uses what was delivered, which is less than n at the end of the data.
            const std::streamsize got = std::stringbuf::xsgetn(s, n);
            taken += std::size_t(got);
            return got;
        }
        std::size_t taken = 0;
    };
    // Declared before stream_, which is constructed with a pointer to this buffer.
    Buffer buffer_;
    std::istream stream_;
};

// Extracts an entry as text, without the zero byte that extract puts after the data. An entry of
// length 0 therefore gives a buffer of one byte and the text "", while "(nothing)" means that the
// buffer stayed empty.
std::string entryText(PackageArchive& archive, std::uint32_t index)
{
    std::vector<char> bytes;
    EXPECT_TRUE(archive.extract(index, bytes)) << "entry " << index;
    if (bytes.empty())
        return "(nothing)";
    EXPECT_EQ(bytes.back(), '\0');
    return std::string(bytes.data(), bytes.size() - 1);
}

class PackageArchiveTest : public ::testing::Test
{
protected:
    // The fixtures are made once per test program; tests only read them (and write beside them).
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        // The script gets the temporary directory as its argument and leaves the archives there.
        ASSERT_TRUE(
            run(QStringLiteral("/bin/sh"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/make_packages.sh"), dir_->path() }));
    }
    // Deleting the QTemporaryDir also removes the directory with everything the tests wrote into
    // it.
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    QString path(const char* name) const { return dir_->filePath(QString::fromUtf8(name)); }
    std::string file(const char* name) const { return readFile(path(name)); }
    // Reads the unpacked original of an entry, for comparison with what comes out of the archive.
    std::string fixture(const char* name) const { return readFile(path("files/") + QString::fromUtf8(name)); }

    static QTemporaryDir* dir_;
};

QTemporaryDir* PackageArchiveTest::dir_ = nullptr;

// UTF-8 with sequences of two and three bytes, so a conversion that handles only ASCII or one byte
// per character cannot find the entry.
const char* const nonAscii = "caf\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC.txt";

TEST_F(PackageArchiveTest, ListsAndExtractsEveryEntryOfSolidAndNonSolidArchives)
{
    // Names must not depend on the locale the application runs in.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    // The previous locale name is held in a string because a later setlocale call may overwrite
    // the text that was returned.
    std::setlocale(LC_ALL, "C");
    for (const char* name : { "solid.7z", "notsolid.7z" }) {
        std::istringstream stream(file(name));
        auto archive = PackageArchive::open(stream);
        ASSERT_TRUE(archive->isOpen());
        // Folders count as entries.
        ASSERT_EQ(archive->entryCount(), 6u) << name;

        std::uint32_t index = 0;
        ASSERT_TRUE(archive->findEntry(u"assemblies/content/desc.xml", index)) << name;
        EXPECT_EQ(entryText(*archive, index), "<package asmuid=\"1\"/>");
        ASSERT_TRUE(archive->findEntry(utf8ToWide(nonAscii), index)) << name;
        std::u16string entry;
        // The index found by name must lead back to the same name.
        ASSERT_TRUE(archive->entryName(index, entry));
        EXPECT_EQ(entry, utf8ToWide(nonAscii));
        EXPECT_EQ(entryText(*archive, index), "caf\xC3\xA9 au lait");
        // Backwards in the block: the reader goes back to the start.
        ASSERT_TRUE(archive->findEntry(u"assemblies/blob.bin", index));
        EXPECT_EQ(entryText(*archive, index), fixture("assemblies/blob.bin"));
        ASSERT_TRUE(archive->findEntry(u"empty.bin", index));
        // Starts with other contents to show that extract replaces the buffer and does not append
        // to it.
        std::vector<char> empty { 'x', 'y' };
        ASSERT_TRUE(archive->extract(index, empty));
        EXPECT_EQ(empty, std::vector<char> { '\0' });
        ASSERT_TRUE(archive->findEntry(u"assemblies", index));
        // A folder can be extracted like a file and gives no data.
        EXPECT_EQ(entryText(*archive, index), "");

        // Names match exactly: a different case or a missing last letter finds nothing.
        EXPECT_FALSE(archive->findEntry(u"assemblies/content/DESC.xml", index));
        EXPECT_FALSE(archive->findEntry(u"assemblies/content/desc.xm", index));
        // The six entries have indexes 0 to 5, so 6 is the first one out of range.
        EXPECT_FALSE(archive->entryName(6, entry));
        std::vector<char> untouched { 'k' };
        EXPECT_FALSE(archive->extract(6, untouched));
        // A refused extraction leaves the caller's buffer as it was.
        EXPECT_EQ(untouched, std::vector<char> { 'k' });
    }
    std::setlocale(LC_ALL, cLocale.c_str());
}

TEST_F(PackageArchiveTest, EntriesInIndexOrderDecodeTheSolidBlockOnce)
{
    const std::string bytes = file("big.7z");
    std::uint32_t first = 0, second = 0;
    {
        CountingStream counted(bytes);
        PackageArchive archive;
        ASSERT_TRUE(archive.tryOpen(counted.stream()));
        ASSERT_TRUE(archive.findEntry(u"random1.bin", first));
        ASSERT_TRUE(archive.findEntry(u"random2.bin", second));
        // Both halves of this test rely on random1.bin coming earlier in the block than
        // random2.bin.
        ASSERT_LT(first, second);
        // Listing reads the database, not the 2 MiB block.
        EXPECT_LT(counted.bytesRead(), bytes.size() / 4);

        EXPECT_EQ(entryText(archive, first), fixture("random1.bin"));
        EXPECT_EQ(entryText(archive, second), fixture("random2.bin"));
        // The block is incompressible: one decode reads it about once.
        EXPECT_LT(counted.bytesRead(), bytes.size() * 5 / 4);
    }
    {
        // A new stream and archive start the count at zero and leave no decoder position from the
        // forward pass. The indexes stay valid because the bytes are the same.
        CountingStream counted(bytes);
        PackageArchive archive;
        ASSERT_TRUE(archive.tryOpen(counted.stream()));
        // Reaching the second entry means decoding the first one on the way. With a block of 2
        // MiB, this order reads about 2 + 1 = 3 MiB, above the limit of 2.5 MiB that the forward
        // order stays under.
        EXPECT_EQ(entryText(archive, second), fixture("random2.bin"));
        EXPECT_EQ(entryText(archive, first), fixture("random1.bin"));
        // Going back decodes the first half of the block a second time.
        EXPECT_GT(counted.bytesRead(), bytes.size() * 5 / 4);
    }
}

TEST_F(PackageArchiveTest, NonArchivesAndDamagedArchivesHaveNoEntries)
{
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = char(random());
    // The inputs range from no bytes at all to a real package cut off after 40 bytes, which keeps
    // the 32-byte 7z signature header but loses nearly everything behind it.
    const std::string cases[] = {
        "",
        "not an archive at all",
        noise,
        file("damaged.7z"),
        file("solid.7z").substr(0, 40),
        // A zip is an archive, but not a package.
        std::string("PK\x03\x04", 4) + std::string(100, '\0'),
    };
    for (const auto& bytes : cases) {
        std::istringstream stream(bytes);
        auto archive = PackageArchive::open(stream);
        // Being open says only that a stream was taken on; whether it held a package shows in the
        // entry count.
        EXPECT_TRUE(archive->isOpen());
        EXPECT_EQ(archive->entryCount(), 0u) << bytes.size() << " bytes";
        std::vector<char> out;
        EXPECT_FALSE(archive->extract(0, out));
        std::uint32_t index = 0;
        EXPECT_FALSE(archive->findEntry(u"", index));
    }
    PackageArchive archive;
    std::istringstream stream("junk");
    // tryOpen reports the bad data through its result, yet the archive counts as open until close
    // is called.
    EXPECT_FALSE(archive.tryOpen(stream));
    EXPECT_TRUE(archive.isOpen());
    archive.close();
    EXPECT_FALSE(archive.isOpen());
}

TEST_F(PackageArchiveTest, ForgedSizesAreRefusedWithoutAllocatingOrReturningShortData)
{
    const std::string forge = LIMNEX_TEST_DATA_DIR "/forge_size.py";
    // The entry in stored.7z is 5000 bytes long. This copy claims 1 << 34 bytes, which is 16 GiB,
    // so a reader that trusted the number would try to allocate that much.
    ASSERT_TRUE(run(QStringLiteral("/usr/bin/python3"),
        { QString::fromStdString(forge), path("stored.7z"), path("huge.7z"), "5000", QString::number(1ull << 34) }));
    // This copy claims 6000 bytes, 1000 more than there are: small enough to allocate, but the
    // data runs out early.
    ASSERT_TRUE(run(QStringLiteral("/usr/bin/python3"),
        { QString::fromStdString(forge), path("stored.7z"), path("short.7z"), "5000", "6000" }));
    {
        std::istringstream stream(file("stored.7z"));
        PackageArchive archive;
        ASSERT_TRUE(archive.tryOpen(stream));
        // The unforged archive must work first, otherwise the refusals below would prove nothing.
        EXPECT_EQ(entryText(archive, 0).size(), 5000u);
    }
    for (const char* name : { "huge.7z", "short.7z" }) {
        std::istringstream stream(file(name));
        PackageArchive archive;
        ASSERT_TRUE(archive.tryOpen(stream)) << name;
        // A forged size does not stop the archive from opening or listing its entry; the refusal
        // comes at extraction.
        ASSERT_EQ(archive.entryCount(), 1u) << name;
        std::vector<char> bytes { 'o', 'l', 'd' };
        EXPECT_FALSE(archive.extract(0, bytes)) << name;
        EXPECT_EQ(bytes, (std::vector<char> { 'o', 'l', 'd' })) << name;
    }
}

// An archive written by libarchive's own 7z writer, checked by p7zip before we read it.
TEST_F(PackageArchiveTest, ReadsWhatLibarchivesWriterMakes)
{
    struct Entry
    {
        std::string name;
        std::string data;
    };
    std::string large(300000, '\0');
    // A computed pattern, so that lost or misplaced bytes show up: index 1 gives 7919 >> 5 = 247,
    // and index 2 gives 494, which is 238 in one byte.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = char((i * 7919) >> 5);
    // The second name is split after its first two bytes because "b" and "e" are hex digits and
    // would be read as part of the escape before them.
    const std::vector<Entry> entries = {
        { "assemblies/content/graph.xml", "<graphs/>" },
        { "\xC3\xBC"
          "ber/\xE2\x82\xAC.png",
            std::string("\x89PNG\r\n\x1a\n", 8) },
        { "big.bin", large },
        { "zero.bin", "" },
    };
    const QString written = path("written.7z");
    // The second round overwrites the same file with an archive that has no entries, which must
    // open and list as empty.
    for (bool empty : { false, true }) {
        archive* writer = archive_write_new();
        archive_write_set_format_7zip(writer);
        ASSERT_EQ(archive_write_open_filename(writer, written.toUtf8().constData()), ARCHIVE_OK);
        for (const auto& e : entries) {
            if (empty)
                break;
            archive_entry* entry = archive_entry_new();
            archive_entry_set_pathname_utf8(entry, e.name.c_str());
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // The size goes into the header, so it has to be set before the header is written.
            archive_entry_set_size(entry, la_int64_t(e.data.size()));
            ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
            ASSERT_EQ(archive_write_data(writer, e.data.data(), e.data.size()), la_ssize_t(e.data.size()));
            archive_entry_free(entry);
        }
        // The 7z writer finishes the file on close, so it can be read only after this.
        ASSERT_EQ(archive_write_close(writer), ARCHIVE_OK);
        archive_write_free(writer);

        if (!empty) {
            QString report;
            ASSERT_TRUE(run(QStringLiteral("7z"), { QStringLiteral("t"), written }, &report));
            EXPECT_TRUE(report.contains(QStringLiteral("Everything is Ok"))) << report.toStdString();
        }

        std::istringstream stream(readFile(written));
        auto archive = PackageArchive::open(stream);
        ASSERT_EQ(archive->entryCount(), empty ? 0u : std::uint32_t(entries.size()));
        std::uint32_t index = 0;
        EXPECT_FALSE(archive->findEntry(u"missing", index));
        if (empty)
            continue;
        for (std::uint32_t i = 0; i < entries.size(); ++i) {
            ASSERT_TRUE(archive->findEntry(utf8ToWide(entries[i].name), index)) << entries[i].name;
            EXPECT_EQ(entryText(*archive, index), entries[i].data) << entries[i].name;
        }
    }
}

} // namespace
