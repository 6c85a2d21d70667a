#include "export/src/ShaderInstancesFile.h"

#include "FakeShaderFetcher.h"
#include "LogCapture.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/tests/TextureSetDocument.h"
#include "export/src/MapID.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qvx;
using DataUtilsTest::TextureSetDocument;
using ExportTest::FakeShaderFetcher;

namespace {

constexpr int kBaseColor = 0x1, kOpacity = 0x8;

QVariantMap fetcherDefinitions()
{
    return {
        { "format", QVariantMap { { "version", "1.0" } } },
        { "shaders", QVariantMap { { "main", QVariantMap { { "shader", "pbr" }, { "roughness", 0.5 } } } } },
        { "texturesets",
            QVariantMap { { "Body", QVariantMap { { "shader", "main" } } },
                { "Arm", QVariantMap { { "shader", "main" } } }, { "Ghost", QVariantMap { { "shader", "other" } } } } },
    };
}

// jq's compact answer to `filter` on `file`.
QString jq(const QString& filter, const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("jq"), { QStringLiteral("-c"), filter, file });
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

struct ShaderInstancesFileTest : ::testing::Test
{
    ShaderInstancesFileTest()
        : log(QStringLiteral("StacksExporter"))
    {
        coat = doc.addStack(doc.material, "Coat", {});
        doc.addChannel(coat, kBaseColor, 0, "Paint");
        // The main stack is unlabelled: it names nothing. "Mask" lists its opacity channel but not the map made
        // from a mesh map nor the map without channels; "Coat" names its channel by its user name.
        plan[doc.stack] = { { "Body_BaseColor", MapID(MapIdType::DocumentChannel, kBaseColor) } };
        plan[doc.second] = { { "Body_Mask_Opacity", MapID(MapIdType::DocumentChannel, kOpacity) },
            { "Body_Mask_AO", MapID(MapIdType::MeshMap, 2) }, { "Body_Mask_Constant", std::nullopt } };
        plan[coat] = { { "Body_Coat_first", MapID(MapIdType::DocumentChannel, kBaseColor) },
            { "Body_Coat_Base", MapID(MapIdType::DocumentChannel, kBaseColor) } };
        plan[doc.otherStack] = { { "Arm_BaseColor", MapID(MapIdType::DocumentChannel, kBaseColor) } };
    }

    QString path() const { return dir.filePath(QStringLiteral("Untitled.json")); }

    QTemporaryDir dir;
    ExportTest::LogCapture log;
    TextureSetDocument doc;
    Object coat;
    ShaderInstancesPlan plan;
};

} // namespace

TEST_F(ShaderInstancesFileTest, ExportedTextureSetsNameTheirFilesPerStackAndChannel)
{
    FakeShaderFetcher fetcher(fetcherDefinitions());
    ASSERT_TRUE(writeShaderInstancesFile(&fetcher, doc.document, plan, "png", dir.path(), "Untitled"));

    // The extension is the configuration's; a later map of the same channel replaces the earlier one.
    EXPECT_EQ(jq(".texturesets.Body", path()),
        R"({"Coat":{"Paint":"Body_Coat_Base.png"},"Mask":{"Opacity":"Body_Mask_Opacity.png"}})");
    // A texture set with only an unlabelled stack, and a name of no texture set, keep the fetcher's entry.
    EXPECT_EQ(jq(".texturesets.Arm", path()), R"({"shader":"main"})");
    EXPECT_EQ(jq(".texturesets.Ghost", path()), R"({"shader":"other"})");
    EXPECT_EQ(jq(".format", path()), R"({"version":"1.0"})");
    EXPECT_EQ(jq(".shaders", path()), R"({"main":{"roughness":0.5,"shader":"pbr"}})");
    EXPECT_TRUE(log.messages(LogSeverity::Warning).isEmpty());
}

TEST_F(ShaderInstancesFileTest, AnUnusedTextureSetKeepsTheFetchersEntry)
{
    MaterialPresenter(doc.material).setUsed(false);
    FakeShaderFetcher fetcher(fetcherDefinitions());
    ASSERT_TRUE(writeShaderInstancesFile(&fetcher, doc.document, plan, "exr", dir.path(), "Untitled"));
    EXPECT_EQ(jq(".texturesets.Body", path()), R"({"shader":"main"})");
}

TEST_F(ShaderInstancesFileTest, ASecondExportReplacesTheFile)
{
    FakeShaderFetcher fetcher(fetcherDefinitions());
    ASSERT_TRUE(writeShaderInstancesFile(&fetcher, doc.document, plan, "png", dir.path(), "Untitled"));
    ASSERT_TRUE(writeShaderInstancesFile(&fetcher, doc.document, plan, "tga", dir.path(), "Untitled"));
    EXPECT_EQ(jq(".texturesets.Body.Mask.Opacity", path()), R"("Body_Mask_Opacity.tga")");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "Untitled.json" });
}

TEST_F(ShaderInstancesFileTest, FailuresWarnAndWriteNothing)
{
    // No fetcher: skipped with a warning rather than followed.
    EXPECT_FALSE(writeShaderInstancesFile(nullptr, doc.document, plan, "png", dir.path(), "Untitled"));
    EXPECT_FALSE(QFile::exists(path()));
    ASSERT_EQ(log.messages(LogSeverity::Warning).size(), 1);

    // A folder below a regular file cannot hold it.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeShaderFetcher fetcher(fetcherDefinitions());
    const QString below = dir.filePath("file/export");
    EXPECT_FALSE(writeShaderInstancesFile(&fetcher, doc.document, plan, "png", below, "Hero"));
    EXPECT_EQ(log.messages(LogSeverity::Warning).value(1),
        QStringLiteral("Couldn't open %1/Hero.json file to export shader instances").arg(below));

    // Nor can a folder of /sys, which takes no new entries even for root.
    EXPECT_FALSE(writeShaderInstancesFile(&fetcher, doc.document, plan, "png", "/sys/devices/system/cpu", "Hero"));
    EXPECT_EQ(log.messages(LogSeverity::Warning).size(), 3);
}
