// Stored graph references of shader tweaks name their graph by label up to version 8; the upgrade renames
// them by opening the packages they point into, written here by the material engine's authoring tool.

#include "MigrationTrees.h"
#include "archive/src/MemoryArchive.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewerSettingsSerializer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Qvx {
namespace {

using MigrationTest::dump;
using MigrationTest::normalised;
using MigrationTest::tree;

// A project archive that counts how often each entry is opened.
class CountingArchive : public MemoryArchive
{
public:
    using MemoryArchive::MemoryArchive;

    int opens(const QString& path) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = opens_.find(path);
        return it == opens_.end() ? 0 : it->second;
    }
    void resetCounts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        opens_.clear();
    }

protected:
    QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++opens_[url.toString()];
        }
        return MemoryArchive::open_(url, mode);
    }

private:
    mutable std::mutex mutex_;
    mutable std::map<QString, int> opens_;
};

// Writes the package of one graph file with the authoring tool and checks it with 7-Zip.
QByteArray authorPackage(const QTemporaryDir& dir, const QString& name, const QString& graphFile)
{
    const QString source = dir.filePath(name + QStringLiteral(".tvg"));
    const QString target = dir.filePath(name + QStringLiteral(".tvar"));
    QFile file(source);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(graphFile.toUtf8());
    file.close();
    QProcess tool;
    tool.start(QStringLiteral(LIMNEX_TVAR_AUTHOR), { source, target });
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QProcess sevenZip;
    sevenZip.start(QStringLiteral("7z"), { QStringLiteral("t"), target });
    EXPECT_TRUE(sevenZip.waitForFinished(30000));
    EXPECT_EQ(sevenZip.exitCode(), 0) << sevenZip.readAllStandardOutput().toStdString();
    QFile package(target);
    EXPECT_TRUE(package.open(QIODevice::ReadOnly));
    return package.readAll();
}

QString graphFile(const char* package, const char* graph)
{
    return QStringLiteral("tavrel-graph 1\npackage %1\ngraph %2\ninput 1 8 $outputsize 2 2\n"
                          "node base uniform 0.5 0.25 0.125 1\noutput 2 basecolor image base 0\n")
        .arg(QLatin1String(package), QLatin1String(graph));
}

std::string urlTweak(const std::string& value, const char* className = "DataTweakResourceUrl")
{
    return std::string(R"({"@type": ")") + className + R"(", "identifier": ["ByteArray", "source"],
        "value": ["ByteArray", ")"
        + value + R"("]})";
}

// A material of version 8 whose shader instance holds the tweaks.
std::string materialWithTweaks(const std::vector<std::string>& tweaks)
{
    std::string items;
    for (const std::string& tweak : tweaks)
        items += (items.empty() ? "" : ", ") + tweak;
    return R"({"@type": "SettingsMaterial", "shaders": {"@items": [{"@type": "ShaderData",
        "name": ["ByteArray", "Main shader"], "shaderUrl": ["ByteArray", "resource://viewer/pbr-metal-rough"],
        "tweaks": {"@items": [)"
        + items + "]}}]}}";
}

class GraphReferenceUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
        ASSERT_TRUE(dir.isValid());
        // Each test process mounts its own archive, so parallel runs never find another's packages.
        archive = std::make_unique<CountingArchive>(
            QStringLiteral("graph-references-%1").arg(QCoreApplication::applicationPid()));
        archive->setData(QStringLiteral("resources/w1.tvar"), authorPackage(dir, "woods", graphFile("woods", "oak")));
        archive->setData(
            QStringLiteral("resources/m1.tvar"), authorPackage(dir, "metals", graphFile("metals", "steel")));
        ASSERT_TRUE(archive->mount());
    }

    // How often the load opened the package stored as version `version`.
    int packageOpens(const char* version) const
    {
        return archive->opens(archive->absoluteUrl(QUrl(QStringLiteral("resources/%1").arg(version))).toString())
            + archive->opens(QStringLiteral("resources/%1").arg(version));
    }

    QTemporaryDir dir;
    std::unique_ptr<CountingArchive> archive;
};

TEST_F(GraphReferenceUpgradeTest, ReferencesByLabelBecomeReferencesByResourceName)
{
    // A graph's resource name is its package's name, "/" and its package URL without the scheme ("pkg://"),
    // so graph "oak" of package "woods" is "woods//oak"; its label is the graph's own label, "oak".
    struct Row
    {
        std::string stored;
        std::string upgraded;
    };
    const std::vector<Row> rows = {
        { "/woods/oak?version=w1.tvar", "/woods//oak?version=w1.tvar" },
        { "resource://shelf/woods/oak?version=w1.tvar", "resource://shelf/woods//oak?version=w1.tvar" },
        { "/woods/oak?version=w1.tvar", "/woods//oak?version=w1.tvar" },
        { "/metals/steel?version=m1.tvar", "/metals//steel?version=m1.tvar" },
        // Graphs, packages and versions that cannot be found, and texts that are no graph reference, stay.
        { "/woods/elm?version=w1.tvar", "/woods/elm?version=w1.tvar" },
        { "/woods/oak?version=gone.tvar", "/woods/oak?version=gone.tvar" },
        { "/woods/oak.tvar", "/woods/oak.tvar" },
        { "/woods/oak?version=w1.tvar.bak", "/woods/oak?version=w1.tvar.bak" },
        { "/woods/oak?version=w1.TVAR", "/woods/oak?version=w1.TVAR" },
        { "", "" },
    };
    std::vector<std::string> stored;
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        stored.push_back(urlTweak(row.stored));
        expected.push_back(urlTweak(row.upgraded));
    }
    // A text tweak holding a graph reference is no resource reference.
    stored.push_back(urlTweak("/woods/oak?version=w1.tvar", "DataTweakByteArray"));
    expected.push_back(urlTweak("/woods/oak?version=w1.tvar", "DataTweakByteArray"));

    DynamicValue settings = tree(materialWithTweaks(stored).c_str());
    // Step 8 alone: it is the only step from version 8 that touches tweaks, and the later ones add dispTess.
    for (const auto& step : ViewerSettingsSerializer::instance().updaters())
        if (step->sourceVersion() == 8)
            step->update(settings, nullptr);
    EXPECT_EQ(dump(settings), normalised(materialWithTweaks(expected).c_str()));
}

TEST_F(GraphReferenceUpgradeTest, OneLoadOpensEachPackageAndVersionOnce)
{
    const int perOpening = [this] {
        // What one opening of a package costs in reads of its file, as the resource model does it.
        DynamicValue probe = tree(materialWithTweaks({ urlTweak("/metals/steel?version=m1.tvar") }).c_str());
        for (const auto& step : ViewerSettingsSerializer::instance().updaters())
            if (step->sourceVersion() == 8)
                step->update(probe, nullptr);
        const int opens = packageOpens("m1.tvar");
        archive->resetCounts();
        return opens;
    }();
    ASSERT_GE(perOpening, 1);

    std::vector<std::string> tweaks;
    for (int i = 0; i < 5; ++i) {
        tweaks.push_back(urlTweak("/woods/oak?version=w1.tvar"));
        tweaks.push_back(urlTweak("resource://shelf/woods/oak?version=w1.tvar"));
        tweaks.push_back(urlTweak("/metals/steel?version=m1.tvar"));
    }
    const std::string stored = materialWithTweaks(tweaks);
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        DynamicValue settings = tree(stored.c_str());
        ViewerSettingsSerializer::instance().updateData(settings, 8, nullptr);
        // Each load opens each package once: the cache lives for one load.
        EXPECT_EQ(packageOpens("w1.tvar"), load * perOpening);
        EXPECT_EQ(packageOpens("m1.tvar"), load * perOpening);
    }

    // A reference whose graph is missing is not remembered: each one opens its package again.
    archive->resetCounts();
    DynamicValue missing = tree(
        materialWithTweaks({ urlTweak("/woods/elm?version=w1.tvar"), urlTweak("/woods/elm?version=w1.tvar") }).c_str());
    ViewerSettingsSerializer::instance().updateData(missing, 8, nullptr);
    EXPECT_EQ(packageOpens("w1.tvar"), 2 * perOpening);
}

} // namespace
} // namespace Qvx
