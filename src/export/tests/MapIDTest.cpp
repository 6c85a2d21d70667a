/*
 * Checks MapID as a value type: stored bytes and back, equality, hash, order, accessors and
 * labels. One list of samples feeds both the round trip and a comparison with a separate Python
 * reader, so a mistake made alike in writing and reading still shows. Object channel bytes are
 * also built by hand with QDataStream and compared whole. The ExportConfig test pins default
 * values and the accessors that give other names to the same members.
 */
#include "export/src/MapID.h"

#include "data/src/Object.h"
#include "datautils/tests/TextureSetDocument.h"
#include "export/src/ExportConfig.h"
#include "export/src/MapExporter.h"

#include <QDataStream>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

using namespace Qvx;

namespace {

// The order matters: the comparison with the independent reader pairs entry i with its expected
// text i. The samples take in zero, a character outside ASCII and a negative object uid.
std::vector<MapID> sampleIds()
{
    return {
        MapID(MapIdType::Constant, 0u),
        MapID(MapIdType::Constant, 1u),
        MapID(MapIdType::DocumentChannel, 3u),
        MapID(QStringLiteral("View_2D")),
        MapID(QStringLiteral("Glossiness\u00b2")),
        MapID(MapIdType::MeshMap, 7u),
        MapID(MapID::ObjectChannel { 42, 1 }),
        MapID(MapID::ObjectChannel { -5, 9 }),
    };
}

// Qt 5's own bytes of a user-type variant holding an object channel, written out by hand.
QByteArray objectChannelBytes(const char* typeName, qint64 uid, qint32 channel)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // 1024 is QMetaType::User in Qt 5, the tag of a user type in a stored variant. The byte after
    // it is the null flag, 0 for a value that is present.
    stream << quint32(1024) << qint8(0);
    // writeBytes puts a 32-bit length before the data. The added 1 stores the closing zero of the
    // name as well: "MapID::ObjectChannel" has 20 characters and is written with length 21.
    stream.writeBytes(typeName, uint(qstrlen(typeName) + 1));
    // The widths are part of the format: 8 bytes for the uid and 4 for the channel, so the
    // parameters have fixed-size types.
    stream << uid << channel;
    return bytes;
}

} // namespace

TEST(MapID, StoredBytesReadBackToAnEqualIdentifier)
{
    for (const MapID& id : sampleIds()) {
        const MapID back(id.type(), id.toStoredBytes());
        EXPECT_EQ(back, id) << id.toString().toStdString();
        // Equal identifiers must hash alike, or a QSet would not find a key that was read back
        // from storage.
        EXPECT_EQ(qHash(back), qHash(id));
    }
}

TEST(MapID, BothObjectChannelSpellingsReadToOneType)
{
    const MapID canonical(MapIdType::ObjectChannel, objectChannelBytes("Qvx::MapID::ObjectChannel", 42, 1));
    const MapID alias(MapIdType::ObjectChannel, objectChannelBytes("MapID::ObjectChannel", 42, 1));
    // Whichever name the bytes carry, the variant must hold the C++ type's own id, so that the
    // value can be taken out as an ObjectChannel.
    EXPECT_EQ(canonical.id().userType(), qMetaTypeId<MapID::ObjectChannel>());
    EXPECT_EQ(alias.id().userType(), qMetaTypeId<MapID::ObjectChannel>());
    EXPECT_EQ(canonical, alias);
    EXPECT_EQ(canonical, MapID(MapID::ObjectChannel { 42, 1 }));
    EXPECT_EQ(canonical.channelType(), 1);
    // What we write uses the canonical name.
    EXPECT_EQ(
        MapID(MapID::ObjectChannel { 42, 1 }).toStoredBytes(), objectChannelBytes("Qvx::MapID::ObjectChannel", 42, 1));
    // QMetaType::type gives 0 for a name that is not registered, so this shows that the exact
    // spelling is known and leads to the C++ type.
    EXPECT_EQ(QMetaType::type("Qvx::MapID"), qMetaTypeId<MapID>());
    using ExportResults = QMap<Object, ExportedMaps>;
    EXPECT_EQ(QMetaType::type("QMap<Object,ExportedMaps>"), qMetaTypeId<ExportResults>());
}

TEST(MapID, DamagedBytesGiveAnEmptyIdentifier)
{
    // The bytes end after the type tag, 3 for an unsigned int in Qt 5, so the null flag and the
    // value are missing. The length is passed because the literal contains zeros, at which a plain
    // C string would end.
    const MapID truncated(MapIdType::DocumentChannel, QByteArray("\0\0\0\3", 4));
    EXPECT_FALSE(truncated.id().isValid());
    EXPECT_EQ(truncated.toUInt(), 0u);
    EXPECT_EQ(truncated.channelType(), 0);
}

TEST(MapID, AccessorsByKind)
{
    struct Case
    {
        MapID id;
        unsigned int uint;
        int32_t channelType;
        bool isChannel;
    };
    // An object channel counts as a channel and gives its channel type, 6 here, but toUInt answers
    // 0 for it as for a name. A mesh map is the reverse: its number comes from toUInt and its
    // channel type is 0.
    const Case cases[] = {
        { MapID(), 0, 0, true },
        { MapID(MapIdType::Constant, 1u), 1, 0, false },
        { MapID(MapIdType::DocumentChannel, 12u), 12, 12, true },
        { MapID(QStringLiteral("Normal_OpenGL")), 0, 0, false },
        { MapID(MapIdType::MeshMap, 5u), 5, 0, false },
        { MapID(MapID::ObjectChannel { 42, 6 }), 0, 6, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toString().toStdString());
        EXPECT_EQ(c.id.toUInt(), c.uint);
        EXPECT_EQ(c.id.channelType(), c.channelType);
        EXPECT_EQ(c.id.isChannel(), c.isChannel);
    }
    EXPECT_EQ(MapID().type(), MapIdType::DocumentChannel);
    EXPECT_EQ(MapID(QStringLiteral("Normal_OpenGL")).toString(), QStringLiteral("Normal_OpenGL"));
}

TEST(MapID, OrdersByTypeThenValue)
{
    // 1000 against 0: the type decides before the value, so a constant sorts ahead of a document
    // channel whatever their numbers.
    const MapID white(MapIdType::Constant, 1000u);
    const MapID channel(MapIdType::DocumentChannel, 0u);
    EXPECT_TRUE(white < channel);
    EXPECT_FALSE(channel < white);
    // Compared as text, "10" would come before "2"; this holds only if the values are compared as
    // numbers.
    EXPECT_TRUE(MapID(MapIdType::DocumentChannel, 2u) < MapID(MapIdType::DocumentChannel, 10u));
    EXPECT_TRUE(MapID(QStringLiteral("AO_Mixed")) < MapID(QStringLiteral("Diffuse")));
    EXPECT_FALSE(MapID(QStringLiteral("Diffuse")) < MapID(QStringLiteral("Diffuse")));
    EXPECT_NE(MapID(MapIdType::Constant, 1u), MapID(MapIdType::MeshMap, 1u));

    QMap<MapID, int> byId;
    // Inserted out of order, with each value naming the place its key should take: constant,
    // document channel, name, mesh map.
    byId[MapID(MapIdType::MeshMap, 1u)] = 3;
    byId[channel] = 1;
    byId[white] = 0;
    byId[MapID(QStringLiteral("f0"))] = 2;
    EXPECT_EQ(byId.values(), QList<int>({ 0, 1, 2, 3 }));
    // The two constants of 1000 are equal and collapse into one, which leaves two elements.
    QSet<MapID> set { white, MapID(MapIdType::Constant, 1000u), channel };
    EXPECT_EQ(set.size(), 2);
}

// The stored bytes and the hash are checked against an independent reader.
TEST(MapID, StoredBytesAndHashMatchAnIndependentReader)
{
    const std::vector<MapID> ids = sampleIds();
    QByteArray input;
    // One line for each identifier: the type's number, a space and the stored bytes in hex.
    for (const MapID& id : ids)
        input += QByteArray::number(id.type()) + ' ' + id.toStoredBytes().toHex() + '\n';
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/map_id.py") });
    // The test needs Python 3 at this path; without it the test fails here and is not skipped.
    ASSERT_TRUE(reader.waitForStarted(60000));
    reader.write(input);
    // Gives the reader the end of its input. A reader that reads to the end would otherwise wait
    // on, and the wait below would run out.
    reader.closeWriteChannel();
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Type name and value as the reader prints them after the hash. The doubled backslash makes a
    // backslash and a zero in the text, which is how the closing zero of the stored type name is
    // shown.
    const char* expected[] = {
        "UInt 0",
        "UInt 1",
        "UInt 3",
        "QString View_2D",
        "QString Glossiness\u00b2",
        "UInt 7",
        "Qvx::MapID::ObjectChannel\\0 42/1",
        "Qvx::MapID::ObjectChannel\\0 -5/9",
    };
    ASSERT_EQ(lines.size(), int(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        // A line holds the hash, then the type name and value. Only the first space separates the
        // hash; the rest is kept whole with its own spaces.
        const QString hash = lines[int(i)].section(' ', 0, 0);
        const QString rest = lines[int(i)].section(' ', 1);
        EXPECT_EQ(rest, QString::fromUtf8(expected[i]));
        EXPECT_EQ(hash, QString::number(qHash(ids[i]))) << expected[i];
    }
}

TEST(ExportConfig, DefaultsAndAliases)
{
    ExportConfig config;
    EXPECT_TRUE(config.fileFormat.isEmpty());
    EXPECT_EQ(config.bitDepth, 0u);
    // A power of two for each side: 7 means 128 pixels.
    EXPECT_EQ(config.resolutionLog2, QSize(7, 7));
    EXPECT_EQ(config.padding, 2u);
    EXPECT_EQ(config.dilation, 16u);
    EXPECT_EQ(config.dithering, 1u);
    EXPECT_FALSE(config.keepAlpha);
    // These accessors return references, so a write through them changes fileFormat, dilation and
    // keepAlpha themselves.
    config.extension() = QStringLiteral("png");
    config.dilationSize() = 4;
    config.withAlpha() = true;
    EXPECT_EQ(config.fileFormat, QStringLiteral("png"));
    EXPECT_EQ(config.dilation, 4u);
    EXPECT_TRUE(config.keepAlpha);

    const MapExporter::ExportOptions options;
    EXPECT_TRUE(options.exportPath.isEmpty() && options.presetUrl.isEmpty());
    EXPECT_FALSE(options.exportShaderParams);

    ExportedMap map { QStringLiteral("/out/a.png"), QStringLiteral("$mesh_a") };
    EXPECT_EQ(map.path(), map.filePath);
    EXPECT_EQ(map.pattern(), map.mapName);
}

TEST(MapIdLabels, EachKindHasItsOwnName)
{
    DataUtilsTest::TextureSetDocument doc;
    const Object stack = doc.addStack(doc.material, "Labels", {});
    // The label of this channel lives in the stack, so its case below passes the stack, while Base
    // Color is found without one.
    doc.addChannel(stack, 0x10000, 1, "Dirt mask");
    struct Case
    {
        MapID id;
        bool inStack;
        QString label;
    };
    const Case cases[] = {
        { MapID(MapIdType::Constant, 0), false, "Default black" },
        { MapID(MapIdType::Constant, 1), false, "Default white" },
        { MapID(MapIdType::Constant, 2), false, "" },
        { MapID(MapIdType::DocumentChannel, 0x1), false, "Base Color" },
        { MapID(MapIdType::DocumentChannel, 0x10000), true, "Dirt mask" },
        { MapID(QStringLiteral("normal_opengl")), false, "Normal OpenGL" },
        { MapID(QStringLiteral("AO_Mixed")), false, "Mixed AO" },
        { MapID(QStringLiteral("Nothing")), false, "" },
        { MapID(MapIdType::MeshMap, 3), false, "World space normal" },
        { MapID(MapIdType::MeshMap, 6), false, "Normal" },
        { MapID(MapIdType::MeshMap, 9), false, "" },
        { MapID(MapID::ObjectChannel { 7, 0x1 }), true, "" },
    };
    // Constants, names and mesh maps without a label give an empty string, and so does the object
    // channel, even with the stack.
    for (const Case& c : cases)
        EXPECT_EQ(c.id.label(c.inStack ? stack : Object()), c.label) << c.id.toString().toStdString();
}
