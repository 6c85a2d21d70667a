/*
 * Checks the text conversions from both sides: a lenient UTF-8 decoder that turns whatever bytes
 * it gets into code points, and strict UTF-8/UTF-16 conversions that throw std::range_error on
 * malformed input. Fixed tables pin the exact results, and the last test feeds the same samples to
 * a Python process and compares answers line by line. The bytes helper builds the raw input for
 * all of them.
 */
#include "tavrelair/src/TextEncoding.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TavrelAir;

namespace {

// Appending byte by byte keeps a 0x00 inside the string, where a plain C literal would end.
std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out.push_back(char(b));
    return out;
}

TEST(TextEncodingTest, CodePointsFollowTheLenientByteRules)
{
    // Every expected list ends with the 0 the decoder appends, even for empty text. A sequence cut
    // short keeps the bits read so far: E2 82 gives (2 << 6) | 2 = 0x82.
    const struct
    {
        std::string text;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        { "", { 0 } },
        { bytes({ 0x41, 0xC3, 0xA9 }), { 0x41, 0xE9, 0 } },
        { bytes({ 0xF0, 0x9F, 0x98, 0x80 }), { 0x1F600, 0 } },
        { bytes({ 0x80 }), { 0x00, 0 } },
        { bytes({ 0xBF }), { 0x3F, 0 } },
        { bytes({ 0xE2, 0x82 }), { 0x82, 0 } },
        { bytes({ 0xE2, 0x82, 0xAC }), { 0x20AC, 0 } },
        { bytes({ 0xC3 }), { 0x03, 0 } },
        { bytes({ 0xC0, 0xAF }), { 0x2F, 0 } },
        { bytes({ 0xF8, 0x88, 0x80, 0x80, 0x80 }), { 0x8000, 0x00, 0 } },
        // NUL bytes are decoded too, and a lead byte takes what follows whatever it is.
        { bytes({ 0x61, 0x00, 0x62 }), { 0x61, 0, 0x62, 0 } },
        { bytes({ 0xC3, 0x41 }), { 0xC1, 0 } },
    };
    for (const auto& c : cases) {
        const auto points = utf8ToCodePoints(c.text);
        EXPECT_EQ(std::vector<std::uint32_t>(points.begin(), points.end()), c.expected) << c.text.size() << " bytes";
    }
}

TEST(TextEncodingTest, StrictConversionsRefuseMalformedTextAndStopAtNul)
{
    // U+1F600 lies above 0xFFFF and needs a surrogate pair: 0xF600 remains after subtracting
    // 0x10000, its top ten bits give D83D and its low ten DE00.
    EXPECT_EQ(utf8ToWide(bytes({ 0xF0, 0x9F, 0x98, 0x80 })), (std::u16string { char16_t(0xD83D), char16_t(0xDE00) }));
    // The explicit length 5 puts the NUL and "cd" into the string; without it the literal would
    // already end at "ab" and prove nothing.
    EXPECT_EQ(utf8ToWide(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(wideToUtf8(std::u16string(u"x\0y", 3)), "x");
    EXPECT_EQ(wideToUtf8(u"\u00e9\u20ac"), bytes({ 0xC3, 0xA9, 0xE2, 0x82, 0xAC }));
    // Caught by hand because the message is checked as well as the type.
    try {
        utf8ToWide(bytes({ 0xC3, 0x28 }));
        ADD_FAILURE() << "no error";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "bad conversion");
    }
    // A low surrogate with nothing before it, then a high one followed by an ordinary letter:
    // neither forms a pair.
    EXPECT_THROW(wideToUtf8(std::u16string { char16_t(0xDC00) }), std::range_error);
    EXPECT_THROW(wideToUtf8(std::u16string { char16_t(0xD800), u'a' }), std::range_error);
}

// Python's codecs decide what valid UTF-8 and UTF-16 are; ours must agree on every sample, valid or not.
TEST(TextEncodingTest, AgreesWithPythonCodecsOnValidAndMalformedSamples)
{
    std::vector<std::string> samples = {
        "plain",
        bytes({ 0xC3, 0xA9 }),
        bytes({ 0xED, 0xA0, 0x80 }),
        bytes({ 0xF4, 0x90, 0x80, 0x80 }),
        bytes({ 0xF4, 0x8F, 0xBF, 0xBF }),
        bytes({ 0xE0, 0x80, 0xAF }),
        bytes({ 0xC1, 0xBF }),
        bytes({ 0xFF }),
        bytes({ 0xEF, 0xBB, 0xBF, 0x41 }),
        bytes({ 0xE2, 0x82 }),
        bytes({ 0xF0, 0x9F, 0x98, 0x80, 0x7A }),
    };
    // A fixed seed makes each run test the same samples, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::string s;
        // Never zero: the script splits its input on whitespace, so an empty sample would vanish
        // and shift all later answers.
        const int length = 1 + int(random() % 6);
        for (int k = 0; k < length; ++k) {
            // Mostly bytes of multi-byte forms, to meet every kind of sequence, never NUL.
            const int b = int(random() % 4 == 0 ? 1 + random() % 0x7F : 0x80 + random() % 0x80);
            s.push_back(char(b));
        }
        samples.push_back(s);
    }

    // Hex carries arbitrary bytes, newlines included, through a line-based pipe.
    QByteArray input;
    for (const auto& s : samples)
        input += QByteArray(s.data(), int(s.size())).toHex() + '\n';
    const char* script = R"(
import sys
for line in sys.stdin.read().split():
    data = bytes.fromhex(line)
    try:
        print(data.decode('utf-8').encode('utf-16-le').hex())
    except UnicodeDecodeError:
        print('error')
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QString::fromUtf8(script) });
    ASSERT_TRUE(python.waitForStarted());
    python.write(input);
    // The script reads to the end of its input, so it would wait until the timeout if the channel
    // stayed open.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    const QList<QByteArray> answers = python.readAllStandardOutput().split('\n');
    // The newline after the last answer yields one more, empty element, hence "at least".
    ASSERT_GE(answers.size(), int(samples.size()));

    int valid = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const QByteArray& answer = answers[int(i)];
        const std::string hex = QByteArray(samples[i].data(), int(samples[i].size())).toHex().toStdString();
        if (answer == "error") {
            EXPECT_THROW(utf8ToWide(samples[i]), std::range_error) << hex;
            continue;
        }
        ++valid;
        const QByteArray units = QByteArray::fromHex(answer);
        // The answer is little-endian UTF-16, reinterpreted in place, so this comparison assumes a
        // little-endian host.
        std::u16string expected(reinterpret_cast<const char16_t*>(units.constData()), units.size() / 2);
        std::u16string wide;
        ASSERT_NO_THROW(wide = utf8ToWide(samples[i])) << hex;
        EXPECT_EQ(wide, expected) << hex;
        // Valid UTF-8 has one encoding per code point, so the way back must restore the same
        // bytes.
        EXPECT_EQ(wideToUtf8(wide), samples[i]) << hex;
    }
    // Only five of the fixed samples are valid, so some random ones must be too; otherwise the
    // comparison would mostly exercise errors.
    EXPECT_GT(valid, 10);
}

} // namespace
