/*
 * Checks the binary document codec by encoding objects, comparing the bytes with a hand-written
 * example, decoding them into a new context and having a separate Python script read them too. The
 * bytes are a 12-byte header of three 32-bit words followed by tagged values, where object and
 * array records also store the position at which they end. decodeBytes covers decoding without
 * migration, while VersionedSerializer and RenameStep cover data of an older version. The
 * remaining tests expect a DataException for values that cannot be encoded, devices that refuse
 * writes and damaged input.
 */
#include "data/src/BinaryCodec.h"

#include "CodecFixtures.h"
#include "data/src/DataException.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/DynamicValue.h"
#include "data/src/DynamicValueVisitor.h"
#include "data/src/StreamDevice.h"
#include "data/src/TranslatedValue.h"
#include "data/src/Translation.h"
#include "data/src/TypeNameMatcher.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace Qvx;
using namespace CodecFixture;

namespace {

// Lets a test choose the current data version, so that the same bytes can look outdated to one
// serializer (version 4) and too recent to another (version 1).
class VersionedSerializer : public IDataSerializer
{
public:
    explicit VersionedSerializer(uint32_t version)
        : version_(version)
    {
    }
    uint32_t version() const override { return version_; }

private:
    uint32_t version_;
};

// Renames the stored member "caption" of the item classes to "label", as a migration step would.
class RenameStep : public IDataUpdater
{
public:
    // The argument is the version the step upgrades from. Steps for 2 and 3 together carry data
    // stored at version 2 to version 4.
    explicit RenameStep(uint32_t source)
        : source_(source)
    {
    }
    void update(DynamicValue& tree, DataSerializerUserData*) override
    {
        DynamicValueVisitor visitor;
        // The pattern covers both item classes, CodecItem and CodecSpecialItem, but not
        // CodecDocument or CodecTile.
        visitor.addRule(TypeNameMatcher("Codec\\w*Item"), [](DynamicValue& item) {
            // Makes the step repeatable. When two steps run in a row, the first renames the member
            // and the second finds no "caption" and leaves "label" alone.
            if (item.hasMember("caption")) {
                // The value has to be copied before the old member is removed, since it is read
                // from there.
                item.member("label") = item.member("caption");
                item.removeMember("caption");
            }
        });
        visitor.visit(tree);
        // Counts the calls of update, not the renamed items, so a test can tell that each step ran
        // exactly once.
        ++runs;
    }
    uint32_t sourceVersion() const override { return source_; }
    int runs = 0;

private:
    uint32_t source_;
};

// The expected encoding, built without the encoder. The sizes add up as 12 for the header, 25 for
// the object's tag, flag, end position, class name and member count, then 21, 16 and 11 for the
// three members, 85 in all.
std::string tweakBoolBytes()
{
    std::string b;
    // Copies the integer as it lies in memory, so the result matches the little-endian literals
    // below on a little-endian host.
    auto u32 = [&b](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto str = [&](const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        b += s;
    };
    u32(0x1B7C2FDD);
    u32(0);
    u32(3);
    b += '\x12';
    // A zero flag marks an object that is present; a null object has 0xFF here and ends at once.
    b += '\0';
    // The end position counts from the start of the stream, header included. For the root object
    // it therefore equals the total length.
    u32(85);
    str("DataTweakBool");
    // The length is given explicitly because the second byte is zero, and a plain literal would
    // end there. The two bytes are the member count, 3.
    b += std::string("\x03\x00", 2);
    str("identifier");
    b += '\x10';
    str("on");
    str("uid");
    b += '\x0C';
    b += std::string("\x05\0\0\0\0\0\0\0", 8);
    str("value");
    b += '\x0A';
    // True is written as 0xFF, not as 1.
    b += '\xFF';
    return b;
}

// Decodes with a callback that reports no change to the tree. The result is empty when the bytes
// are valid but hold no document, and a DataException passes through to the caller. The updated
// flag is written just when there is a result.
std::optional<IDataSerializer::ReadData> decodeBytes(
    const std::string& bytes, uint32_t supported = 100, bool* updated = nullptr)
{
    std::istringstream in(bytes);
    auto result = binaryDecodeStream(in, supported, [](DynamicValue&, uint64_t) { return false; });
    if (updated && result)
        *updated = result->updated;
    return result;
}

// Runs the independent reader on the bytes and gives its JSON.
QJsonObject readIndependently(const std::string& bytes)
{
    const QString folder = tempFolder("codec-reader");
    QFile file(folder + "/doc.bin");
    // The non-fatal form is needed here, since the ASSERT macros return without a value and this
    // function returns an object.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Closing writes out what the file still buffers before the other process opens it.
    file.close();
    QProcess reader;
    reader.start("python3", { QString(LIMNEX_SOURCE_DIR) + "/src/data/tests/codec/read_codec.py", file.fileName() });
    EXPECT_TRUE(reader.waitForFinished(60000));
    // The script signals a format error by its exit code, and its error output becomes the failure
    // text.
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace

TEST(BinaryCodec, WorkedExampleByteForByte)
{
    registerClasses();
    DataContext context;
    Object tweak = context.createObject("DataTweakBool");
    tweak.setPrimitive("identifier", Primitive(std::string("on")));
    tweak.setPrimitive("uid", Primitive(uint64_t(5)));
    tweak.setPrimitive("value", Primitive(true));
    const std::string bytes = encode(tweak, 3);
    EXPECT_EQ(bytes, tweakBoolBytes());

    // Version 3 equals the stored one and 9 is newer; both accept the data, and neither reports an
    // update.
    for (uint32_t supported : { 3u, 9u }) {
        // Starts as true so that the check below passes only if decoding really cleared it.
        bool updated = true;
        auto read = decodeBytes(bytes, supported, &updated);
        ASSERT_TRUE(read.has_value());
        EXPECT_FALSE(updated);
        const Object root = read->context->root();
        EXPECT_EQ(root.typeName(), "DataTweakBool");
        EXPECT_EQ(root.getByteArray("identifier"), "on");
        EXPECT_EQ(root.uid(), 5u);
        EXPECT_TRUE(root.getBool("value"));
    }
    // One version below the stored 3 is enough for the data to be refused.
    EXPECT_THROW(decodeBytes(bytes, 2), DataException);
}

TEST(BinaryCodec, DocumentRoundTripsAndAnIndependentReaderAgrees)
{
    DataContext context;
    const Object doc = makeDocument(context);
    const std::string bytes = encode(doc, 7);

    auto read = decodeBytes(bytes);
    ASSERT_TRUE(read.has_value());
    const Object copy = read->context->root();
    // Encoding the copy again compares the whole document at once, including the order of the
    // members, without a check for each field.
    EXPECT_EQ(encode(copy, 7), bytes); // nothing lost or reordered
    EXPECT_EQ(copy.getObjectAt("items", 1).uid(), doc.getObjectAt("items", 1).uid());
    EXPECT_EQ(copy.getObject("link"), copy.getObjectAt("items", 1)); // the weak reference resolves again

    const QJsonObject json = readIndependently(bytes);
    EXPECT_EQ(json["version"].toInt(), 7);
    EXPECT_EQ(json["size"].toInt(), static_cast<int>(bytes.size()));
    const QJsonObject root = json["root"].toObject();
    EXPECT_EQ(root["class"].toString(), "CodecDocument");
    const QJsonObject m = root["members"].toObject();
    EXPECT_EQ(m.keys().first(), "Zeta"); // upper case sorts first
    // All 32 bits are set, and the script reports the enum as unsigned. The value does not fit an
    // int, so it is read as a double, as is u32 below.
    EXPECT_EQ(m["mode"].toDouble(), 4294967295.0);
    EXPECT_EQ(m["flag"].toBool(), true);
    EXPECT_EQ(m["u32"].toDouble(), 3735928559.0);
    EXPECT_EQ(m["i2"].toArray().at(0).toInt(), -1);
    EXPECT_EQ(m["m4"].toArray().at(5).toDouble(), 2.5);
    EXPECT_EQ(m["name"].toString(), "document");
    EXPECT_EQ(m["child"].toObject()["class"].toString(), "CodecSpecialItem");
    EXPECT_EQ(m["items"].toArray().size(), 3);
    EXPECT_EQ(
        m["items"].toArray().at(0).toObject()["members"].toObject()["sub"].toObject()["class"].toString(), "CodecItem");
    EXPECT_TRUE(m["items"].toArray().at(1).toObject()["members"].toObject()["sub"].isNull());
    EXPECT_EQ(m["tiles"].toArray().at(1).toObject()["members"].toObject()["weight"].toDouble(), 0.25);
    EXPECT_EQ(m["Zeta"].toObject()["class"].toString(), "CodecTile");
}

TEST(BinaryCodec, EndPositionsArePatchedAcrossLargeValues)
{
    // More than the writer's in-memory window, so that outer end positions are patched by seeking back.
    DataContext context;
    const Object doc = makeDocument(context, 4);
    // 3 << 20 is 3145728 bytes. The end positions of the enclosing records become known only after
    // this text has been written.
    doc.getObjectAt("items", 2).setPrimitive("label", Primitive(std::string(3 << 20, 'x')));
    const QString folder = tempFolder("codec-large");
    QFile file(folder + "/doc.bin");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    {
        Stream::QIODeviceStream stream { Stream::details::QIODevice_Device(&file) };
        IDataSerializer::binaryEncode(stream, TranslatedValue(doc), 1);
    }
    ASSERT_TRUE(file.seek(0));
    const QByteArray written = file.readAll();
    const std::string bytes(written.constData(), static_cast<std::size_t>(written.size()));
    // The file and the in-memory stream have to give identical bytes, whichever way the positions
    // were filled in.
    EXPECT_EQ(bytes, encode(doc, 1));
    const QJsonObject json = readIndependently(bytes); // checks every end position
    EXPECT_EQ(json["size"].toInt(), static_cast<int>(bytes.size()));

    ASSERT_TRUE(file.seek(0));
    Stream::QIODeviceStream in { Stream::details::QIODevice_Device(&file) };
    VersionedSerializer serializer(1);
    auto read = serializer.binaryDecode(in, nullptr);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->context->root().getObjectAt("items", 2).getByteArray("label").size(), 3u << 20);
}

TEST(BinaryCodec, RootsThatGiveNoDocument)
{
    registerClasses();
    DataContext context;
    const std::string nullRoot = encode(Object(), 0);
    // 12 bytes of header plus the object tag and the null flag. The class name, end position and
    // members are left out.
    EXPECT_EQ(nullRoot.size(), 14u);
    EXPECT_EQ(nullRoot.substr(12), std::string("\x12\xFF", 2));
    // A null root is valid data, so the result is empty and nothing is thrown.
    EXPECT_FALSE(decodeBytes(nullRoot).has_value());

    Struct tile = context.createStruct("CodecTile");
    tile.setPrimitive("weight", Primitive(1.f));
    // A struct and a primitive can both be encoded, but a document needs an object as its root, so
    // decoding gives an empty result.
    for (const TranslatedValue& value : { TranslatedValue(tile), TranslatedValue(Primitive(int32_t(4))) }) {
        std::ostringstream out;
        IDataSerializer::binaryEncode(out, value, 0);
        EXPECT_GT(out.str().size(), 12u);
        EXPECT_FALSE(decodeBytes(out.str()).has_value());
    }

    for (const TranslatedValue& value : { TranslatedValue(), TranslatedValue(TranslatedValue::Array()) }) {
        std::ostringstream out;
        try {
            IDataSerializer::binaryEncode(out, value, 0);
            ADD_FAILURE();
        } catch (const DataException& e) {
            EXPECT_STREQ(e.what(), "'Qvx::IDataSerializer::binaryEncode' can only encode Object, Struct or Primitive");
        }
        EXPECT_TRUE(out.str().empty()); // nothing written
    }
}

TEST(BinaryCodec, EmptyObjectArrayRecord)
{
    DataContext context;
    const Object doc = makeDocument(context, 0);
    const std::string bytes = encode(doc, 0);
    // Includes the length prefix, 4 + 5 = 9 bytes, so the search does not stop at the same letters
    // inside some other text.
    const std::string key = std::string("\x05\0\0\0items", 9);
    const std::size_t at = bytes.find(key);
    ASSERT_NE(at, std::string::npos);
    const std::size_t tag = at + key.size();
    EXPECT_EQ(bytes[tag], '\x13');
    // count starts at 1 so that the expected 0 has to come from the bytes.
    uint32_t end = 0, count = 1;
    std::memcpy(&end, bytes.data() + tag + 1, 4);
    std::memcpy(&count, bytes.data() + tag + 5, 4);
    // The record is a tag byte, a 4-byte end position and a 4-byte count, 9 bytes together. Even
    // without elements the end is stored, again counted from the start of the stream.
    EXPECT_EQ(end, tag + 9);
    EXPECT_EQ(count, 0u);
}

namespace CodecFixture {

// A struct class that is never registered, and a registered holder of an array of it.
class CodecUnregisteredTile : public DataContentBase
{
public:
    QVX_DATA_CLASS(CodecUnregisteredTile)
    float weight;
};

class CodecLooseTiles : public DataObjectBase
{
public:
    QVX_DATA_CLASS(CodecLooseTiles)
    DataArray<CodecUnregisteredTile> tiles;
};

// The tile class has a descriptor, so its fields are described, but the test below registers just
// the holder.
QVX_DATA_DESCRIPTOR(CodecUnregisteredTile, DataContentBase, QVX_DATA_FIELD(weight))
QVX_DATA_DESCRIPTOR(CodecLooseTiles, DataObjectBase, QVX_DATA_FIELD(tiles))

} // namespace CodecFixture

TEST(BinaryCodec, EmptyStructArrayOfAnUnregisteredClassIsWritten)
{
    DataTypeRegistry::registerClass<CodecLooseTiles>();
    DataContext context;
    Object holder = context.createObject("CodecLooseTiles");
    const std::string bytes = encode(holder, 0);
    const std::string key = std::string("\x05\0\0\0tiles", 9);
    const std::size_t at = bytes.find(key);
    ASSERT_NE(at, std::string::npos);
    uint32_t count = 1;
    // Skips the tag and the end position, 1 + 4 bytes, to reach the count. An empty array names no
    // element class, which is why the missing registration does not matter yet.
    std::memcpy(&count, bytes.data() + at + key.size() + 5, 4);
    EXPECT_EQ(count, 0u);

    // With an element the class has to be written, and cannot be.
    holder.as<CodecLooseTiles>()->tiles.push_back(CodecUnregisteredTile());
    try {
        encode(holder, 0);
        ADD_FAILURE() << "written";
    } catch (const DataException& e) {
        EXPECT_STREQ(e.what(), "Cannot write the unregistered class 'CodecUnregisteredTile'");
    }
}

TEST(BinaryCodec, FailedWritesAreReported)
{
    DataContext context;
    const Object doc = makeDocument(context, 3);
    doc.getObjectAt("items", 0).setPrimitive("label", Primitive(std::string(2 << 20, 'y')));
    const std::size_t size = encode(doc, 0).size();

    // A device that fills up part way, a device that cannot be written, and one that cannot seek.
    for (qint64 capacity : { qint64(100), qint64(size / 2), qint64(size - 1) }) {
        QByteArray storage;
        QBuffer buffer(&storage);
        buffer.open(QIODevice::ReadWrite);
        struct Limited : QIODevice
        {
            QBuffer* target;
            qint64 room;
            Limited(QBuffer* t, qint64 r)
                : target(t)
                , room(r)
            {
                open(QIODevice::ReadWrite);
            }
            qint64 readData(char*, qint64) override { return -1; }
            qint64 writeData(const char* d, qint64 n) override
            {
                // Compares the position and not the total written, so going back to patch an
                // earlier end position is still allowed. With room for 100 bytes, 20 bytes at
                // position 90 are refused because they would reach 110.
                if (target->pos() + n > room)
                    return -1;
                return target->write(d, n);
            }
            // Both positions have to move together, as writeData relies on the position of the
            // target.
            bool seek(qint64 p) override { return QIODevice::seek(p) && target->seek(p); }
            qint64 size() const override { return target->size(); }
        } device(&buffer, capacity);
        Stream::QIODeviceStream stream { Stream::details::QIODevice_Device(&device) };
        try {
            IDataSerializer::binaryEncode(stream, TranslatedValue(doc), 0);
            ADD_FAILURE() << capacity;
        } catch (const DataException& e) {
            EXPECT_STREQ(e.what(), "Cannot write data");
        }
    }

    // A Linux kernel file opened for reading, so the write fails whatever the stream does. Here
    // the type of the exception is checked, not its text.
    QFile readOnly("/sys/devices/system/cpu/possible");
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    Stream::QIODeviceStream stream { Stream::details::QIODevice_Device(&readOnly) };
    EXPECT_THROW(IDataSerializer::binaryEncode(stream, TranslatedValue(doc), 0), DataException);
}

TEST(BinaryCodec, SerializerLiftsOlderDataAndReportsVersions)
{
    DataContext context;
    const Object doc = makeDocument(context);
    // Stored at version 2 under the old member name "caption" (the reader ignores end positions, so renaming the
    // bytes is enough).
    std::string bytes = encode(doc, 2);
    const std::string oldName = std::string("\x07\0\0\0caption", 11);
    // Each replacement lengthens the data by 2 bytes, from 9 to 11. The loop ends because the new
    // name does not contain the old one.
    for (std::size_t at; (at = bytes.find(std::string("\x05\0\0\0label", 9))) != std::string::npos;)
        bytes.replace(at, 9, oldName);
    EXPECT_THROW(decodeBytes(bytes), DataException); // the current classes no longer know "caption"

    VersionedSerializer serializer(4);
    // The serializer takes ownership, and the returned pointers serve to read the counters later.
    // The later step is added first, so the order of adding differs from the order of the
    // versions.
    auto* step3 = static_cast<RenameStep*>(serializer.addUpdater(std::make_unique<RenameStep>(3)));
    auto* step2 = static_cast<RenameStep*>(serializer.addUpdater(std::make_unique<RenameStep>(2)));

    std::istringstream in(bytes);
    uint32_t stored = 0, current = 0;
    EXPECT_TRUE(serializer.isOutdated(in, &stored, &current));
    EXPECT_EQ(stored, 2u);
    EXPECT_EQ(current, 4u);
    // The check has to restore the position, since the same stream is decoded further down and
    // must start at its header.
    EXPECT_EQ(in.tellg(), std::streampos(0));
    EXPECT_EQ(serializer.storedVersion(in), 2u);
    auto read = serializer.binaryDecode(in, nullptr);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->updated);
    EXPECT_EQ(step2->runs, 1);
    EXPECT_EQ(step3->runs, 1);
    EXPECT_EQ(read->context->root().getObjectAt("items", 2).getByteArray("label"), "item 2");

    VersionedSerializer older(1);
    std::istringstream tooRecent(bytes);
    // Data of version 2 is newer than this serializer, which does not count as outdated. The
    // caller learns about it when decoding throws.
    EXPECT_FALSE(older.isOutdated(tooRecent));
    try {
        older.binaryDecode(tooRecent, nullptr);
        ADD_FAILURE();
    } catch (const DataException& e) {
        EXPECT_STREQ(e.what(), "Data too recent for this software version");
    }
}

TEST(BinaryCodec, DamagedDocumentsOnlyThrow)
{
    DataContext context;
    const std::string good = encode(makeDocument(context), 0);
    ASSERT_TRUE(decodeBytes(good).has_value());
    // The baseline decoded above, so each failure here comes from the cut. Cuts are three bytes
    // apart, starting with empty input.
    for (std::size_t n = 0; n < good.size(); n += 3)
        EXPECT_THROW(decodeBytes(good.substr(0, n)), DataException) << n;

    // A fixed seed gives the same damage in each run, so a failing round can be repeated.
    std::mt19937 random(99);
    int failures = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string bad = good;
        // Changes one to three bytes per document. The offset of 12 spares the header, so the
        // damage lands in the values and is not stopped by the header checks.
        for (int i = 0; i <= round % 3; ++i)
            bad[12 + random() % (bad.size() - 12)] = static_cast<char>(random());
        // A decode that succeeds is accepted too, as a changed letter in a text is still valid
        // data. An exception of another type is not caught and fails the test.
        try {
            decodeBytes(bad);
        } catch (const DataException&) {
            ++failures;
        }
    }
    // Guards the test itself: if few of the 4000 rounds failed, the changes would not be reaching
    // the structure of the document.
    EXPECT_GT(failures, 1000);
}
