/*
 * Checks the decoder that turns a binary stream into a DynamicValue tree, with no context or
 * registered classes involved. Input is assembled by hand with Bytes, so a mistake shared by an
 * encoder and the decoder could not go unnoticed. decode returns the tree and messageOf the error
 * text, while tests that look at the stream position call binaryDecodeValue themselves. Besides
 * valid values, the tests cover bad headers, excessive counts, deep nesting and damaged data,
 * which have to end in a DataException.
 */
#include "data/src/BinaryCodec.h"
#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"
#include "data/src/Primitive.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace Qvx;
namespace PD = Qvx::PaintData;

namespace {

// Little-endian byte string builder for hand-made streams.
struct Bytes
{
    std::string s;
    Bytes& u8(uint8_t v)
    {
        s += static_cast<char>(v);
        return *this;
    }
    // This and the other numeric writers go through raw, which copies the value as it lies in
    // memory, so the byte order is that of the host.
    Bytes& u16(uint16_t v) { return raw(&v, 2); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& u64(uint64_t v) { return raw(&v, 8); }
    Bytes& f32(float v) { return raw(&v, 4); }
    // The length goes in front and no terminator follows, so a text may contain zero bytes.
    Bytes& str(const std::string& v)
    {
        u32(static_cast<uint32_t>(v.size()));
        s += v;
        return *this;
    }
    // Three 32-bit words: the magic number, the format version, which is 0 here, and the data
    // version. The decoder checks the last two separately and with different messages.
    Bytes& header(uint32_t version) { return u32(0x1B7C2FDD).u32(0).u32(version); }
    Bytes& raw(const void* p, std::size_t n)
    {
        s.append(static_cast<const char*>(p), n);
        return *this;
    }
};

// The 85-byte "DataTweakBool" document: identifier "on", uid 5, value true, data version 3.
std::string tweakBoolDocument()
{
    Bytes b;
    b.header(3).u8(0x12).u8(0).u32(85).str("DataTweakBool").u16(3);
    b.str("identifier").u8(0x10).str("on");
    b.str("uid").u8(0x0C).u64(5);
    b.str("value").u8(0x0A).u8(0xFF);
    return b.s;
}

DynamicValue decode(const std::string& bytes, uint32_t supported = 100)
{
    std::istringstream in(bytes);
    return binaryDecodeValue(in, supported);
}

// Returns "no error" if decoding succeeds, so a comparison with an expected message fails visibly.
// Exceptions of other types pass through.
std::string messageOf(const std::string& bytes, uint32_t supported = 100)
{
    try {
        decode(bytes, supported);
    } catch (const DataException& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(BinaryDecoder, DecodesTheTweakDocument)
{
    const std::string bytes = tweakBoolDocument();
    ASSERT_EQ(bytes.size(), 85u);
    std::istringstream in(bytes);
    uint32_t stored = 0;
    const DynamicValue root = binaryDecodeValue(in, 3, &stored);
    EXPECT_EQ(stored, 3u);
    EXPECT_EQ(root.typeName(), "DataTweakBool");
    EXPECT_EQ(root.size(), 3u);
    EXPECT_EQ(root.memberAt("identifier").byteArray(), "on");
    EXPECT_EQ(root.memberAt("uid").value<uint64_t>(), 5u);
    EXPECT_TRUE(root.memberAt("value").value<bool>());
    // The decoder stops right after the root value and does not read ahead, which lets a caller
    // continue in the same stream.
    EXPECT_EQ(in.tellg(), std::streampos(85));

    // Bytes after the root value are ignored.
    EXPECT_TRUE(decode(bytes + "trailing garbage") == root);
}

TEST(BinaryDecoder, PrimitiveBodies)
{
    // The elements run from 0 to 7.5 and all differ, so a swapped or transposed element would
    // show.
    float m4[16];
    for (int i = 0; i < 16; ++i)
        m4[i] = static_cast<float>(i) * 0.5f;
    const struct
    {
        Bytes body;
        DynamicValue expected;
    } cases[] = {
        { Bytes().u8(1).f32(1.5f), DynamicValue::fromFloat(1.5f) },
        { Bytes().u8(3).f32(1).f32(2).f32(3), DynamicValue::fromFloat3(1, 2, 3) },
        { Bytes().u8(6).u32(uint32_t(-1)).u32(7), DynamicValue::fromInt2(-1, 7) },
        { Bytes().u8(8).u32(1).u32(2).u32(3).u32(4), DynamicValue::fromInt4(1, 2, 3, 4) },
        // The high half of an Enum is ignored.
        { Bytes().u8(9).u32(0xFFFFFFFF).u32(0x12345678), DynamicValue::fromEnum(-1) },
        { Bytes().u8(10).u8(0x01), DynamicValue::fromBool(true) },
        { Bytes().u8(10).u8(0x7F), DynamicValue::fromBool(true) },
        { Bytes().u8(10).u8(0x00), DynamicValue::fromBool(false) },
        { Bytes().u8(11).u32(42), DynamicValue::fromUInt(42) },
        { Bytes().u8(12).u64(1ull << 63), DynamicValue::fromUInt64(1ull << 63) },
        { Bytes().u8(14).raw(m4, sizeof m4), DynamicValue::fromMatrix4(m4) },
        { Bytes().u8(15).u64(99), DynamicValue::fromWeakRef(99) },
        { Bytes().u8(16).str(std::string("a\0b", 3)), DynamicValue::fromByteArray(std::string("a\0b", 3)) },
    };
    for (const auto& c : cases) {
        // A primitive may stand directly after the header as the root, so each body is tested
        // without an enclosing object.
        const DynamicValue v = decode(Bytes().header(0).s + c.body.s);
        EXPECT_TRUE(v == c.expected) << int(static_cast<unsigned char>(c.body.s[0]));
    }
}

TEST(BinaryDecoder, ArraysNullsAndRepeatedNames)
{
    Bytes b;
    // The end position is 0 here and in the nested records, and decoding still works, because the
    // decoder goes by the counts. The 4 counts the stored members, including the repeated "x".
    b.header(1).u8(18).u8(0).u32(0).str("Holder").u16(4);
    b.str("list").u8(19).u32(0).u32(3);
    b.u8(18).u8(0xFF); // null element
    b.u8(18).u8(0).u32(0).str("Child").u16(1).str("x").u8(5).u32(7); // live element
    b.u8(18).u8(1); // any non-zero flag is null
    b.str("empty").u8(17).u32(0).u32(0);
    b.str("x").u8(5).u32(1);
    b.str("x").u8(5).u32(2); // a repeated name: the later value wins
    const DynamicValue root = decode(b.s);
    const DynamicValue& list = root.memberAt("list");
    ASSERT_TRUE(list.isArray());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list.elementAt(0).isEmpty());
    EXPECT_EQ(list.elementAt(1).typeName(), "Child");
    EXPECT_EQ(list.elementAt(1).memberAt("x").value<int32_t>(), 7);
    EXPECT_TRUE(list.elementAt(2).isEmpty());
    EXPECT_TRUE(root.memberAt("empty").isArray());
    EXPECT_EQ(root.memberAt("empty").size(), 0u);
    EXPECT_EQ(root.memberAt("x").value<int32_t>(), 2);
    // Four members were stored, but the two named "x" share one entry.
    EXPECT_EQ(root.size(), 3u);

    EXPECT_TRUE(decode(Bytes().header(0).u8(18).u8(0xFF).s).isEmpty()); // a null root
}

TEST(BinaryDecoder, HeaderAndTagErrors)
{
    const struct
    {
        std::string bytes;
        uint32_t supported;
        const char* message;
    } cases[] = {
        { Bytes().u32(0x1B7C2FDE).u32(0).u32(0).u8(5).u32(1).s, 9, "Invalid binary data" },
        { "", 9, "Invalid binary data" },
        { Bytes().u32(0x1B7C2FDD).u32(1).u32(0).u8(5).u32(1).s, 9, "Don't know how to read this version" },
        { Bytes().header(10).u8(5).u32(1).s, 9, "Data too recent for this software version" },
        { Bytes().header(0).u8(0).s, 9, "Cannot decode data" },
        { Bytes().header(0).u8(21).s, 9, "Cannot decode data" },
        { Bytes().header(0).u8(18).u8(0).u32(0).str("A").u16(1).str("m").u8(0).s, 9, "Cannot decode data" },
    };
    for (const auto& c : cases) {
        // Each case keeps its own stream so that the position can be checked after the exception.
        std::istringstream in(c.bytes);
        try {
            binaryDecodeValue(in, c.supported);
            ADD_FAILURE() << c.message;
        } catch (const DataException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Errors past the header leave the position open. For the empty input the check also
        // requires a usable stream, as tellg gives -1 once a stream has failed.
        if (std::string(c.message) != "Cannot decode data") {
            EXPECT_EQ(in.tellg(), std::streampos(0)) << c.message; // header errors rewind
        }
    }
    // Equal and lower stored versions are accepted.
    EXPECT_NO_THROW(decode(Bytes().header(9).u8(5).u32(1).s, 9));
    EXPECT_NO_THROW(decode(Bytes().header(2).u8(5).u32(1).s, 9));
}

TEST(BinaryDecoder, DataVersionIsReadWithOrWithoutKeepingThePosition)
{
    std::istringstream in(tweakBoolDocument());
    EXPECT_EQ(readBinaryDataVersion(in, false), 3u);
    EXPECT_EQ(in.tellg(), std::streampos(0));
    // With true the stream is left after the 12 header bytes, at the root value; with false, as
    // above, it returns to where it was.
    EXPECT_EQ(readBinaryDataVersion(in, true), 3u);
    EXPECT_EQ(in.tellg(), std::streampos(12));
}

TEST(BinaryDecoder, HugeCountsAndLengthsAreRefusedBeforeAllocating)
{
    // Each input announces more than it holds, such as a byte array of 0xFFFFFFF0 bytes followed
    // by three, or an object with 65535 members and no data after the count.
    const std::string cases[] = {
        Bytes().header(0).u8(16).u32(0xFFFFFFF0).s + "abc",
        Bytes().header(0).u8(19).u32(0).u32(0xFFFFFFFF).u8(18).u8(0xFF).s,
        Bytes().header(0).u8(18).u8(0).u32(0).str("A").u16(0xFFFF).s,
        Bytes().header(0).u8(18).u8(0).u32(0).u32(0x7FFFFFFF).s,
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(messageOf(bytes), "Cannot decode data");

    // Nesting beyond any real document is refused rather than exhausting the stack.
    Bytes deep;
    deep.header(0);
    // Each level adds 18 bytes and one member "c" that holds the next level, about 1.8 million
    // bytes in total.
    for (int i = 0; i < 100000; ++i)
        deep.u8(18).u8(0).u32(0).str("N").u16(1).str("c");
    // The innermost value is a proper null object, so the data is complete and the depth alone is
    // the reason for the refusal.
    deep.u8(18).u8(0xFF);
    EXPECT_EQ(messageOf(deep.s), "Cannot decode data");
}

TEST(BinaryDecoder, TruncatedAndMutatedStreamsOnlyThrow)
{
    Bytes b;
    b.header(0).u8(18).u8(0).u32(0).str("Doc").u16(3);
    b.str("items").u8(19).u32(0).u32(2);
    for (int i = 0; i < 2; ++i)
        b.u8(18)
            .u8(0)
            .u32(0)
            .str("Item")
            .u16(2)
            .str("m")
            .u8(13)
            .raw(std::string(36, '\1').data(), 36)
            .str("s")
            .u8(17)
            .u32(0)
            .u32(1)
            .u8(20)
            .u8(0)
            .u32(0)
            .str("S")
            .u16(1)
            .str("v")
            .u8(16)
            .str("text");
    b.str("name").u8(16).str("document");
    b.str("f").u8(4).f32(1).f32(2).f32(3).f32(4);
    const std::string good = b.s;
    // If the undamaged bytes did not decode, the failures expected below would prove nothing.
    ASSERT_NO_THROW(decode(good));

    // Tries every shorter length, including cuts inside numbers and names. The last member is a
    // vector of four floats, so even one absent byte has to be noticed.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(decode(good.substr(0, n)), DataException) << n;

    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string bad = good;
        const int flips = 1 + round % 4;
        // One to four bytes change per round, and unlike the values alone, the header can be hit
        // as well.
        for (int i = 0; i < flips; ++i)
            bad[random() % bad.size()] = static_cast<char>(random());
        // Both a decoded tree and a DataException are fine here; the test fails on another
        // exception or a crash.
        try {
            decode(bad);
        } catch (const DataException&) {
        }
    }
}
