/*
 * Checks how mesh names are cut to a base name and hashed into the key that pairs low and high
 * meshes. The suffixes are process-wide state that one test changes, so a guard puts them back.
 * The second test sends the base names through a Perl process and compares its hashes with the
 * keys line by line.
 */
#include "baking/src/MeshNames.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// Restores the process-wide suffixes however the test ends.
struct SuffixGuard
{
    // The initialisers copy the suffixes when the guard is constructed, so it has to stand before
    // the first write to them.
    QString low = meshNameSuffixes().data()[0];
    QString high = meshNameSuffixes().data()[1];
    ~SuffixGuard()
    {
        meshNameSuffixes().data()[0] = low;
        meshNameSuffixes().data()[1] = high;
    }
};

TEST(MeshNames, BaseNamesCutAtTheFirstSuffix)
{
    SuffixGuard guard;
    EXPECT_EQ(meshNameSuffixes().data()[0], "_low");
    EXPECT_EQ(meshNameSuffixes().data()[1], "_high");
    struct Row
    {
        const char* name;
        const char* base;
    };
    // The earliest occurrence of either suffix cuts the name, and what follows is dropped. The
    // match is case-sensitive, and a name that begins with a suffix has an empty base.
    for (const Row& row :
        std::vector<Row> { { "Head_low_01", "Head" }, { "Head_high", "Head" }, { "Body_low_high", "Body" },
            { "Body_high_low", "Body" }, { "Body", "Body" }, { "Body_LOW", "Body_LOW" }, { "_low", "" } })
        EXPECT_EQ(meshBaseName(row.name, "_low", "_high").toString(), row.base) << row.name;

    const SuffixPair& pair = meshNameSuffixes();
    EXPECT_EQ(meshMatchKey(pair, "Body_low"), meshMatchKey(pair, "Body_high"));
    EXPECT_EQ(meshMatchKey(pair, "Body_low_high"), meshMatchKey(pair, "Body"));
    EXPECT_NE(meshMatchKey(pair, "Body_lp"), meshMatchKey(pair, "Body_high"));
    // Writes through to the shared pair, so later calls see "_lp" in place of "_low".
    meshNameSuffixes().data()[0] = "_lp";
    EXPECT_EQ(meshMatchKey(meshNameSuffixes(), "Body_lp"), meshMatchKey(meshNameSuffixes(), "Body_high"));
    // The base is empty here, and its key is 0.
    EXPECT_EQ(meshMatchKey(meshNameSuffixes(), "_high"), 0u);
}

// The keys against Debian's pure-Perl MurmurHash3, which hashes the UTF-8 encoding of the text it reads (-CS:
// standard input is decoded from UTF-8 first).
TEST(MeshNames, MatchKeysAreMurmurHash3OfTheUtf8BaseName)
{
    SuffixGuard guard;
    // The short names give bases of 0 to 4 bytes: MurmurHash3 reads blocks of 4, so these cover
    // the possible tail lengths and one full block.
    const QStringList names { "", "a", "ab", "abc", "abcd", "Body", "Body_low", "Head_high_02",
        QString::fromUtf8("T\xc3\xaate_low"), QString::fromUtf8("\xe8\xbd\xa6\xe8\xbd\xae"),
        "a_very_long_mesh_name_of_more_than_four_blocks" };
    QStringList bases;
    // These literals must equal the process-wide suffixes, which meshMatchKey uses below.
    for (const QString& name : names)
        bases << meshBaseName(name, "_low", "_high").toString();
    QProcess perl;
    perl.start("perl", { "-CS", "-MDigest::MurmurHash3::PurePerl", "-ne", "chomp; print murmur32($_), \"\\n\"" });
    ASSERT_TRUE(perl.waitForStarted()) << "perl is missing";
    perl.write((bases.join('\n') + '\n').toUtf8());
    // Ends perl's -n loop; with the channel open it would wait for more input until the timeout.
    perl.closeWriteChannel();
    ASSERT_TRUE(perl.waitForFinished(60000));
    ASSERT_EQ(perl.exitCode(), 0) << perl.readAllStandardError().toStdString();
    const QList<QByteArray> keys = perl.readAllStandardOutput().trimmed().split('\n');
    // One key per line, repeated and empty bases included, so index i means the same name in both
    // lists.
    ASSERT_EQ(keys.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(meshMatchKey(meshNameSuffixes(), names[i]), keys[i].toUInt()) << names[i].toStdString();
    // The bytes after a NUL do not count.
    EXPECT_EQ(
        meshMatchKey(meshNameSuffixes(), QString("ab") + QChar(0) + "cd"), meshMatchKey(meshNameSuffixes(), "ab"));
}

} // namespace
} // namespace Qvx::test
