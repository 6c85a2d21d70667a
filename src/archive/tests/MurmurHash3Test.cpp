/*
 * Checks murmurHash3_x64_128 in two ways. The first test folds 256 keyed hashes into one and
 * compares 32 bits of the result with a fixed constant. The second hashes prefixes of one byte
 * pattern and compares them with what an external container reader reports for the same bytes and
 * seed.
 */
#include "archive/src/MurmurHash3.h"

#include "archive/src/Hdf5Archive.h"
#include "archive/tests/ContainerReader.h"

#include <QByteArray>
#include <QJsonArray>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace Qvx;

TEST(MurmurHash3, PublishedVerificationValue)
{
    // Hash keys {}, {0}, {0,1}, ... {0..254} with seeds 256..1, then the concatenated results with seed 0.
    std::vector<std::uint8_t> key(256), hashes(16 * 256);
    for (int i = 0; i < 256; ++i) {
        key[i] = static_cast<std::uint8_t>(i);
        // The length is i, so the byte just stored is not hashed until the next round; round 0
        // hashes an empty key with seed 256.
        const auto h = murmurHash3_x64_128(key.data(), i, 256 - i);
        for (int b = 0; b < 8; ++b) {
            // Shifting writes each half low byte first whatever the host's byte order, as the
            // constant requires.
            hashes[16 * i + b] = static_cast<std::uint8_t>(h[0] >> (8 * b));
            hashes[16 * i + 8 + b] = static_cast<std::uint8_t>(h[1] >> (8 * b));
        }
    }
    const auto final = murmurHash3_x64_128(hashes.data(), hashes.size(), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(final[0]), 0x6384BA69u);
}

TEST(MurmurHash3, AgreesWithAnIndependentImplementationAtEveryTailLength)
{
    QByteArray bytes;
    // The cast wraps: i = 4 gives 159 and i = 7 gives 270, stored as 14. Bytes above 127 would
    // expose sign extension.
    for (int i = 0; i < 40; ++i)
        bytes.append(static_cast<char>(i * 37 + 11));
    // Blocks are 16 bytes, so 0 and 16 leave no tail, 33 leaves one byte, and 8 and 9 straddle the
    // tail's two halves.
    const std::vector<int> lengths { 0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 40 };
    // One run of the reader for every length: it proves itself first, which takes a while.
    QStringList arguments { "murmur", "0xf13a0239" };
    for (int length : lengths)
        arguments << (length ? QString::fromLatin1(bytes.left(length).toHex()) : QString("-"));
    const QJsonObject reference = inspectContainer(arguments);
    ASSERT_TRUE(reference.value("verified").toBool()) << reference.value("error").toString().toStdString();
    const QJsonArray hashes = reference.value("hashes").toArray();
    ASSERT_EQ(hashes.size(), static_cast<int>(lengths.size()));
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const QByteArray part = bytes.left(lengths[i]);
        const QJsonObject expected = hashes[static_cast<int>(i)].toObject();
        const auto h = murmurHash3_x64_128(part.constData(), part.size(), Hdf5Archive::ChecksumSeed);
        // QString::number drops leading zeros, so padding to 16 digits is needed to match the
        // reader's text.
        EXPECT_EQ(QString::number(h[0], 16).rightJustified(16, '0'), expected.value("h1").toString()) << lengths[i];
        EXPECT_EQ(QString::number(h[1], 16).rightJustified(16, '0'), expected.value("h2").toString()) << lengths[i];
    }
    // The seeded hash of an empty key is not zero, so this pins a separate rule for empty data.
    EXPECT_EQ(Hdf5Archive::checksum(QByteArray()), (std::array<std::uint64_t, 2> { 0, 0 }));
}
