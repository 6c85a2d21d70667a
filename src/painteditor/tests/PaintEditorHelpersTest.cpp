// The small shared helpers: typed access to reflected objects, array steps, the half-float rounding, package
// resources made from a file.

#include "archive/src/AbstractArchive.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/LayersStackStateData.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"
#include "utils/src/Half.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace Qvx::test {
namespace {

using namespace PaintData;

// For the tests that create reflected objects; each test gets its own context. The half-float and
// package tests need neither and use plain TEST.
class Helpers : public ::testing::Test
{
protected:
    void SetUp() override { registerPaintDataClasses(); }
    DataContext context;
};

// Gives the message of the exception an action throws, or "no error" if it returns, so that both
// outcomes can be compared as strings.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

TEST_F(Helpers, TypedAccessKnowsTheExactClass)
{
    const Object uniform = context.create<DataSourceUniform>();
    const Object jitter = context.create<DataSourceUniformJitter>();
    const Object material = context.create<DataMaterial>();
    ASSERT_EQ(uniform.typeName(), "DataSourceUniform");
    EXPECT_NE(uniform.uid(), 0u);
    ASSERT_EQ(jitter.typeName(), "DataSourceUniformJitter");

    EXPECT_TRUE(uniform.is<DataSourceUniform>());
    EXPECT_FALSE(jitter.is<DataSourceUniform>()) << "a derived class is another class";
    EXPECT_FALSE(material.is<DataSourceUniform>());
    EXPECT_TRUE(material.is<DataMaterial>());
    // On a null object is() answers false, while as() throws, as the checks below show. Test with
    // is() first where the object may be null or of another class.
    EXPECT_FALSE(Object().is<DataMaterial>());

    EXPECT_NE(material.as<DataMaterial>(), nullptr);
    EXPECT_EQ(errorOf([] { Object().as<DataMaterial>(); }), "Null object access is invalid.");
    EXPECT_EQ(errorOf([&] { uniform.as<DataMaterial>(); }), "Bad typed access : invalid type");

    // Only object classes are made; a struct class gives nothing.
    StackStateData::registerStackStateClasses();
    // Both state classes are registered by the line above, so the null result comes from
    // DataLayerState being a struct class and not from an unknown name.
    EXPECT_TRUE(context.create<StackStateData::DataLayerState>().isNull());
    EXPECT_EQ(context.create<StackStateData::DataStackState>().typeName(), "DataStackState");
}

TEST_F(Helpers, FloatPrimitivesAreReadOnlyFromFloats)
{
    Object uniform = context.create<DataSourceUniform>();
    // 0.375 is exact in binary floating point, so the value read back can be compared with plain
    // equality.
    uniform.setPrimitive("opacity", 0.375f);
    EXPECT_EQ(getFloatPrimitive(uniform, "opacity"), 0.375f);
    EXPECT_EQ(errorOf([&] { getFloatPrimitive(uniform, "channelTypes"); }), "DataPrimitive: type mismatch");
    // For a missing member and a null object the test fixes only that the call throws, not the
    // wording.
    EXPECT_NE(errorOf([&] { getFloatPrimitive(uniform, "noSuchMember"); }), "no error");
    EXPECT_NE(errorOf([] { getFloatPrimitive(Object(), "opacity"); }), "no error");
}

TEST_F(Helpers, ArrayStepsLookAroundWithoutMoving)
{
    Object document = context.create<DataDocument>();
    std::vector<Object> materials;
    for (int i = 0; i < 3; ++i) {
        materials.push_back(context.create<DataMaterial>());
        document.appendObject("materials", materials.back());
    }
    ObjectArrayConstIterator it = document.objects("materials").first;
    ++it;
    struct Row
    {
        int offset;
        int expected; // index into materials, -1 for null
    };
    // The iterator stands on index 1 of three. Offset 2 leads to index 3 and offset -2 to index
    // -1, both outside the array, and give a null object instead of an error.
    for (const Row& row : { Row { 0, 1 }, Row { 1, 2 }, Row { -1, 0 }, Row { 2, -1 }, Row { -2, -1 } }) {
        const Object seen = it[row.offset];
        EXPECT_EQ(seen, row.expected < 0 ? Object() : materials[row.expected]) << row.offset;
        EXPECT_EQ(it.index(), 1);
        EXPECT_EQ(*it, materials[1]);
    }
    const ObjectArrayConstIterator last = it + 1;
    EXPECT_EQ(last.index(), 2);
    EXPECT_EQ(*last, materials[2]);
    EXPECT_EQ(it.index(), 1);
    // Addition does not clamp: 1 + 5 gives index 6, and only reading there gives null. The step
    // functions checked below are stricter and throw outside the array.
    EXPECT_EQ((it + 5).index(), 6);
    EXPECT_TRUE((*(it + 5)).isNull());

    ObjectArrayConstIterator end = document.objects("materials").second;
    EXPECT_EQ(errorOf([&] { end.increment(); }), "ObjectArrayConstIterator::increment()");
    // One before the first element, at index -1, can be reached by addition; a further step back
    // is what throws.
    ObjectArrayConstIterator before = document.objects("materials").first + -1;
    EXPECT_EQ(errorOf([&] { before.decrement(); }), "ObjectArrayConstIterator::decrement()");
}

float floatOfBits(uint32_t bits)
{
    float value;
    // Copying the bytes is the well-defined way to reinterpret them; reading the integer through a
    // float pointer would break the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(HalfFloat, KnownValues)
{
    // 65504 is the largest finite half. 65520 lies exactly between it and 65536, and that tie goes
    // up to infinity, 0x7C00. The bits 0x33800000 are 2 to the power -24, the smallest half above
    // zero. Both zeros keep their sign.
    const std::pair<float, uint16_t> rows[]
        = { { 1.0f, 0x3C00 }, { 0.5f, 0x3800 }, { 65504.0f, 0x7BFF }, { 65520.0f, 0x7C00 }, { 1e6f, 0x7C00 },
              { -2.0f, 0xC000 }, { floatOfBits(0x33800000), 0x0001 }, { 0.0f, 0x0000 }, { -0.0f, 0x8000 } };
    for (const auto& [value, half] : rows)
        EXPECT_EQ(floatToHalf(value), half) << value;
}

// numpy's float16 conversion rounds half-way values to even; everywhere else both must agree.
TEST(HalfFloat, AgreesWithNumpyOnEveryValueThatIsNoTie)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/half_oracle.py") });
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    int compared = 0;
    int ties = 0;
    int wrong = 0;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // A line holds the float bits in hex, the expected half in hex and a tie flag. Others are
        // skipped, such as the empty piece after the last line break.
        if (fields.size() != 3)
            continue;
        if (fields[2] == "1") {
            ++ties;
            continue;
        }
        const uint32_t bits = fields[0].toUInt(nullptr, 16);
        const uint16_t expected = uint16_t(fields[1].toUInt(nullptr, 16));
        const uint16_t actual = floatToHalf(floatOfBits(bits));
        // numpy keeps NaN payloads; ours are all the quiet 0x7E00.
        const bool nan = (expected & 0x7C00) == 0x7C00 && (expected & 0x03FF) != 0;
        // A NaN has to come out as 0x7E00 with the sign of the expected value: for 0xFE01 from
        // numpy only 0xFE00 passes. Every other value has to match bit for bit.
        if (nan ? (actual & 0x7FFF) != 0x7E00 || (actual & 0x8000) != (expected & 0x8000) : actual != expected) {
            // Only the first five differences are printed, but all are counted, so a broad failure
            // does not flood the log.
            if (++wrong <= 5)
                ADD_FAILURE() << std::hex << "bits " << bits << ": " << actual << " instead of " << expected;
        }
        ++compared;
    }
    EXPECT_EQ(wrong, 0);
    // Without these two bounds a script that printed nothing would pass, as the loop would then
    // compare no value at all.
    EXPECT_GT(compared, 400000);
    EXPECT_GT(ties, 0);
}

// A package written by the material engine's authoring tool.
QString writePackage(const QTemporaryDir& dir, const QString& name)
{
    const QString out = dir.filePath(name);
    QProcess tool;
    tool.start(QStringLiteral(LIMNEX_TVAR_AUTHOR),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/engines/materialengine/tests/data/shape.tvg"), out });
    // EXPECT and not ASSERT, because the ASSERT macros can only be used in functions that return
    // void.
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return out;
}

QByteArray sha1sum(const QString& path)
{
    QProcess sum;
    sum.start(QStringLiteral("sha1sum"), { path });
    EXPECT_TRUE(sum.waitForFinished(10000));
    // sha1sum prints the digest first and the file name after it; a SHA-1 digest is 40 hex digits
    // long.
    return sum.readAllStandardOutput().left(40);
}

TEST(PackageFromFile, TheVersionIsTheFilesDigest)
{
    QTemporaryDir dir;
    const QString path = writePackage(dir, QStringLiteral("shape.tvar"));
    FileSystemArchive archive(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadOnly);
    ASSERT_TRUE(archive.mount());
    std::unique_ptr<ResourcesManager_> ownManager;
    // An existing manager is used as it is, and only otherwise does the test make its own. It is
    // declared before the packages and so is destroyed after them.
    if (!ResourcesManager_::instance())
        ownManager = std::make_unique<ResourcesManager_>();
    ResourceContext* context
        = ResourcesManager_::instance()->createContext(QStringLiteral("package-from-file"), nullptr, 0);

    const QUrl url = QUrl::fromLocalFile(path);
    Owner<ResourceTavrelPackage> package(ResourceTavrelPackage::createFromUrl(QStringLiteral("shape"), url, context));
    ASSERT_TRUE(package);
    EXPECT_EQ(package->version(), sha1sum(path) + ".tvar");
    // The origin is stored twice, as a property and in the metadata, and both have to give the
    // same URL.
    EXPECT_EQ(package->property("originUrl").toString(), url.toString());
    EXPECT_EQ(package->metaData(MetaDataKeys::originUrl()).toString(), url.toString());

    // One byte more at the end of the file is another version (the package reader ignores trailing bytes).
    QFile copy(dir.filePath(QStringLiteral("longer.tvar")));
    ASSERT_TRUE(QFile::copy(path, copy.fileName()));
    ASSERT_TRUE(copy.open(QIODevice::Append));
    copy.write("x");
    // Closing writes out what QFile still buffers, so the added byte is in the file before the
    // package is read.
    copy.close();
    Owner<ResourceTavrelPackage> longer(
        ResourceTavrelPackage::createFromUrl(QStringLiteral("longer"), QUrl::fromLocalFile(copy.fileName()), context));
    ASSERT_TRUE(longer);
    EXPECT_NE(longer->version(), package->version());

    QFile text(dir.filePath(QStringLiteral("text.tvar")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a package");
    text.close();
    // A file with the wrong content and a file that does not exist both give null and no
    // exception, so callers have to check the result.
    EXPECT_EQ(
        ResourceTavrelPackage::createFromUrl(QStringLiteral("text"), QUrl::fromLocalFile(text.fileName()), context),
        nullptr);
    EXPECT_EQ(ResourceTavrelPackage::createFromUrl(
                  QStringLiteral("missing"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.tvar"))), context),
        nullptr);
    package = Owner<ResourceTavrelPackage>();
    // Both owners are emptied before the context their packages were created in is removed.
    longer = Owner<ResourceTavrelPackage>();
    ResourcesManager_::instance()->removeContext(context);
}

} // namespace
} // namespace Qvx::test
