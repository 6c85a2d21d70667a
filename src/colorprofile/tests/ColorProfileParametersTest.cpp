// The colour-profile parameters' reflection record, and the conversion of their lookup-table URL: exact class
// only, against the object's context, with the framework's errors for a null or untyped handle.

#include "colorprofile/src/DataColorProfileParameters.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/IDataSerializer.h"
#include "data/src/TranslatedValue.h"
#include "resources/src/DataUrlConverter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace Qvx {
namespace {

// A profile class of a later version, which keeps its own URL.
class DerivedProfileParameters : public DataColorProfileParameters
{
public:
    QVX_DATA_CLASS(DerivedProfileParameters)
    float gain = 1.f;
};

// The descriptor names DataColorProfileParameters as its base and lists only the added field, so
// lutURL is inherited and can be set by name on a derived object.
QVX_DATA_DESCRIPTOR(DerivedProfileParameters, DataColorProfileParameters, QVX_DATA_FIELD(gain))

// Records what it is asked and answers with a marked text.
class RecordingConverter : public DataUrlConverter
{
public:
    RecordingConverter()
        : DataUrlConverter(ABSOLUTE_URLS)
    {
    }
    // Contexts and texts go into separate lists, so a test can tell a call that only set the
    // context from one that also converted a URL.
    void setSourceContext(DataContext* context) override { contexts.push_back(context); }
    std::string convert(const std::string& text) override
    {
        inputs.push_back(text);
        return "converted:" + text;
    }
    std::vector<DataContext*> contexts;
    std::vector<std::string> inputs;
};

// GoogleTest builds a new fixture object for each test, so the context and the converter's two
// lists start empty every time. The class registration is done once for the whole suite.
class ColorProfileParameters : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerColorProfileClasses();
        // The second call checks that registering again does no harm; the once flag turns it into
        // a no-op.
        registerColorProfileClasses();
        DataTypeRegistry::registerClass<DerivedProfileParameters>();
    }
    DataContext context;
    RecordingConverter converter;
};

// Checks the descriptor directly, then the same facts through an Object handle created by class
// name.
TEST_F(ColorProfileParameters, TheRecordListsTheThreeFieldsAfterTheUidWithTheUrlFlagged)
{
    const PaintData::ClassDescriptor* record = DataColorProfileParameters::staticDescriptor();
    EXPECT_EQ(record, DataColorProfileParameters::staticDescriptor());
    EXPECT_STREQ(record->name, "DataColorProfileParameters");
    EXPECT_EQ(record->base, PaintData::DataObjectBase::staticDescriptor());
    // This is an ASSERT because the loop below indexes three fields and must not run past a
    // shorter record.
    ASSERT_EQ(record->fieldCount, 3u);
    const struct
    {
        const char* name;
        int32_t type;
        uint32_t flags;
    } expected[] = {
        { "enable", PaintData::DataType_Bool, 0 },
        { "lutURL", PaintData::DataType_ByteArray, PaintData::FieldFlag_ResourceUrl },
        { "whitePoint", PaintData::DataType_Float, 0 },
    };
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(record->fields[i].name, expected[i].name);
        EXPECT_EQ(record->fields[i].type, expected[i].type);
        // Only the lowest flag bit is compared, so other bits set on a field would not fail the
        // test.
        EXPECT_EQ(record->fields[i].flags & 1u, expected[i].flags);
    }

    Object profile = context.createObject("DataColorProfileParameters");
    profile.setPrimitive("enable", Primitive(true));
    profile.setPrimitive("whitePoint", Primitive(0.9f));
    EXPECT_TRUE(profile.getBool("enable"));
    EXPECT_TRUE(profile.memberHasFlag("lutURL", PaintData::FieldFlag_ResourceUrl));
    EXPECT_FALSE(profile.memberHasFlag("whitePoint", PaintData::FieldFlag_ResourceUrl));
}

// The stored form, read back by the format's independent reader.
TEST_F(ColorProfileParameters, AnEncodedProfileReadsBackWithItsThreeFields)
{
    Object profile = context.createObject("DataColorProfileParameters");
    profile.setPrimitive("enable", Primitive(true));
    // The space and the query part show that the URL is stored byte for byte, with no escaping.
    profile.setPrimitive("lutURL", Primitive(std::string("resource://project/warm lut?version=7")));
    profile.setPrimitive("whitePoint", Primitive(0.75f));
    std::ostringstream bytes;
    IDataSerializer::binaryEncode(bytes, TranslatedValue(profile), 1);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("profile.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The encoded bytes contain zeros, so the file is written with an explicit size and not as a C
    // string.
    const std::string written = bytes.str();
    file.write(written.data(), static_cast<qint64>(written.size()));
    // Closing flushes the file; the reader process must find all of it on disk.
    file.close();
    QProcess reader;
    reader.start(QStringLiteral("python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/data/tests/codec/read_codec.py"), file.fileName() });
    // Waits up to 60 seconds. It also returns false when python3 cannot be started, which ends the
    // test here.
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject root = QJsonDocument::fromJson(reader.readAllStandardOutput()).object()["root"].toObject();
    EXPECT_EQ(root["class"].toString(), QStringLiteral("DataColorProfileParameters"));
    const QJsonObject members = root["members"].toObject();
    EXPECT_EQ(members["enable"].toBool(), true);
    EXPECT_EQ(members["lutURL"].toString(), QStringLiteral("resource://project/warm lut?version=7"));
    // 0.75 has an exact binary form, so widening the stored float to a double gives exactly 0.75;
    // a value such as 0.9 would not compare equal.
    EXPECT_DOUBLE_EQ(members["whitePoint"].toDouble(), 0.75);
    // The uid is inherited from the base class, yet it is written among the members like the three
    // declared fields. JSON numbers are read as doubles, hence the cast.
    EXPECT_EQ(members["uid"].toDouble(), static_cast<double>(profile.uid()));
}

TEST_F(ColorProfileParameters, OnlyTheExactClassHasItsUrlConvertedAgainstItsContext)
{
    Object profile = context.createObject("DataColorProfileParameters");
    profile.setPrimitive("lutURL", Primitive(std::string("resource://project/lut?version=1")));
    convertColorProfileUrls(profile, converter);
    EXPECT_EQ(profile.getByteArray("lutURL"), "converted:resource://project/lut?version=1");

    Object empty = context.createObject("DataColorProfileParameters");
    // An empty URL is not skipped: the converter is called with an empty text and its answer is
    // stored.
    convertColorProfileUrls(empty, converter);
    EXPECT_EQ(empty.getByteArray("lutURL"), "converted:");

    Object derived = context.createObject("DerivedProfileParameters");
    derived.setPrimitive("lutURL", Primitive(std::string("kept")));
    convertColorProfileUrls(derived, converter);
    EXPECT_EQ(derived.getByteArray("lutURL"), "kept");
    convertColorProfileUrls(context.createObject("DataObjectBase"), converter);

    // Four objects were passed but only two texts arrived, because the derived object and the
    // plain base object return before the conversion.
    EXPECT_EQ(converter.inputs, std::vector<std::string>({ "resource://project/lut?version=1", "" }));
    // All four calls set the context, since that happens before the class check; a check moved
    // ahead of it would leave two entries here.
    EXPECT_EQ(converter.contexts, std::vector<DataContext*>(4, &context));
}

TEST_F(ColorProfileParameters, ANullHandleRaisesTheFrameworksError)
{
    try {
        convertColorProfileUrls(Object(), converter);
        // Reached only if nothing was thrown. The handler takes DataException alone, so an
        // exception of another kind also fails the test.
        FAIL() << "no exception";
    } catch (const DataException& error) {
        EXPECT_STREQ(error.what(), "Null object access");
    }
    EXPECT_TRUE(converter.inputs.empty());
}

} // namespace
} // namespace Qvx
