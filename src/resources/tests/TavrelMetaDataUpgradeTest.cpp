/*
 * Runs the package metadata upgrade on hand-written side file maps and package descriptions,
 * without a real package on disk. The Upgrade helper calls the function once in its constructor
 * and keeps the output map, the set of unversioned names and the number of times the description
 * was asked for. Tests then check which entries were written, which were marked as removed and
 * whether a read was needed. In the output, a key that is present with an invalid value means a
 * removal, while an absent key means the entry was left alone.
 */
#include "resources/src/TavrelMetaDataUpgrade.h"

#include "ResourceTestSupport.h"
#include "TavrelTestSupport.h"
#include "tavrelair/src/PackageDesc.h"

#include <gtest/gtest.h>

namespace Qvx::ResourcesTest {
namespace {

using Map = ResourceMetaData::VersionedMap;

const QString kFile = QStringLiteral("file:///shelf/p.tvar");

// One run of the upgrade over `input`, reading `xml` (none: the read fails) and counting the reads.
struct Upgrade
{
    // Holds changes only, not the resulting side file: entries that are already current do not
    // appear here.
    Map output;
    // Starts as the caller's local set and is edited by the upgrade, which adds names under the
    // new keys and takes out moved ones.
    QSet<QString> unversioned;
    int reads = 0;

    Upgrade(const Map& input, bool sameVersion, const std::string& xml, const QSet<QString>& local = {})
        : unversioned(local)
    {
        // Each registered name is marked as unversioned for each graph that becomes a resource,
        // for example graph-id-p/wood-resource_usage.
        const QSet<QString> registered { QStringLiteral("resource_usage") };
        upgradeTavrelPackageMetaData(
            QStringLiteral("p"), kFile,
            [&]() -> std::unique_ptr<TavrelAir::PackageDesc> {
                // Counted before the emptiness check, so a failed read still counts as one.
                ++reads;
                if (xml.empty())
                    return nullptr;
                return std::make_unique<TavrelAir::PackageDesc>(nullptr, 0, xml.c_str(), TavrelAir::FormatOptions {});
            },
            output, unversioned, input, registered, sameVersion);
    }
    // Gives an invalid QVariant both for a missing key and for a removal, so tests that care about
    // the difference also call contains().
    QVariant value(const QString& name) const { return output.value(name).first; }
    // The fallback -99 keeps a missing entry apart from a stored version of -1, which is a normal
    // value here.
    int32_t version(const QString& name) const { return output.value(name, { QVariant(), -99 }).second; }
};

std::string woodAndMeanXml()
{
    // Only the first graph has an image output. Both share the category Wood, which is what lets
    // the package get a category of its own.
    return descriptionXml({ { "pkg://wood", "Oak Wood", "Wood", "wood; floor,,tile", true, { "$time", "stampIndex" } },
        { "pkg://mean", "Mean", "Wood", "mean", false, { "$randomseed" } } });
}

// What a side file written after a full upgrade of woodAndMeanXml holds.
Map currentInput()
{
    // The list and the keywords carry version 0, the other entries -1; the cases below make this
    // map stale by changing one entry at a time.
    return {
        { "graph-id_list", { QStringList { "wood" }, 0 } },
        { "graph-id-p/wood-GuiName", { QString("Oak Wood"), -1 } },
        { "graph-id-p/wood-resource_keywords", { QStringList { "wood" }, 0 } },
        { "graph-id-p/wood-resource_category", { QString("Wood"), -1 } },
        { "resource_category", { QString("Wood"), -1 } },
    };
}

TEST(TavrelMetaDataUpgrade, ASideFileWithoutAListGetsEverythingFromOneRead)
{
    LogCapture log(ResourceLogChannels::kTavrelResource);
    // The file version is unchanged, so the missing list alone causes the read.
    const Upgrade run({}, true, woodAndMeanXml());
    EXPECT_EQ(run.reads, 1);
    EXPECT_EQ(run.value("graph-id_list").toStringList(), QStringList { "wood" });
    EXPECT_EQ(run.version("graph-id_list"), 0);
    EXPECT_EQ(run.value("graph-id-p/wood-GuiName").toString(), QStringLiteral("Oak Wood"));
    EXPECT_EQ(run.version("graph-id-p/wood-GuiName"), -1);
    EXPECT_FALSE(run.output.contains("graph-id-p/mean-GuiName"));
    // Keywords: split at ";" and ",", empty parts dropped, nothing trimmed, then the input tags, once each.
    EXPECT_EQ(run.value("graph-id-p/wood-resource_keywords").toStringList(),
        QStringList({ "wood", " floor", "tile", "dynamicstroke" }));
    EXPECT_EQ(run.version("graph-id-p/wood-resource_keywords"), 0);
    // A graph without image outputs has no resource, but keywords and category all the same.
    EXPECT_EQ(run.value("graph-id-p/mean-resource_keywords").toStringList(), QStringList({ "mean", "randomseed" }));
    EXPECT_EQ(run.value("graph-id-p/mean-resource_category").toString(), QStringLiteral("Wood"));
    EXPECT_EQ(run.version("graph-id-p/mean-resource_category"), -1);
    EXPECT_EQ(run.value("resource_category").toString(), QStringLiteral("Wood"));
    EXPECT_TRUE(run.unversioned.contains("graph-id-p/wood-resource_usage"));
    EXPECT_FALSE(run.unversioned.contains("graph-id-p/mean-resource_usage"));
    // Compared as a whole list, so a further warning on this channel would fail the test too.
    EXPECT_EQ(log.messages(LogSeverity::Warning),
        QStringList { QStringLiteral("Graph 'mean' without any image outputs skipped in tavrel ") + kFile });
}

TEST(TavrelMetaDataUpgrade, TheFileIsReadOnlyWhenSomethingIsMissingOrStale)
{
    struct Case
    {
        const char* name;
        std::function<void(Map&)> change;
        bool sameVersion;
        int reads;
        bool listRebuilt;
        bool keywordsRebuilt;
    };
    // The columns are the change, whether the file version matches, the reads expected, and
    // whether the list and the keywords are written. A missing category or old keywords cost a
    // read and rewrite the keywords, but a current list stays out of the output.
    const Case cases[] = {
        { "everything current", [](Map&) {}, true, 0, false, false },
        { "another file version", [](Map&) {}, false, 1, true, true },
        { "list without a version entry", [](Map& m) { m["graph-id_list"].second = -1; }, true, 1, true, true },
        { "list missing", [](Map& m) { m.remove("graph-id_list"); }, true, 1, true, true },
        { "package category missing", [](Map& m) { m.remove("resource_category"); }, true, 1, false, true },
        { "keywords of an older layout", [](Map& m) { m["graph-id-p/wood-resource_keywords"].second = -1; }, true, 1,
            false, true },
        { "a graph's category missing", [](Map& m) { m.remove("graph-id-p/wood-resource_category"); }, true, 1, false,
            true },
        { "old list beside a current one",
            [](Map& m) {
                // Dropping the old list needs nothing from the package, hence 0 reads even with
                // this entry present.
                m["graph_list"] = { QStringList { "x" }, -1 };
            },
            true, 0, false, false },
    };
    for (const Case& c : cases) {
        Map input = currentInput();
        c.change(input);
        const Upgrade run(input, c.sameVersion, woodAndMeanXml());
        EXPECT_EQ(run.reads, c.reads) << c.name;
        // Presence in the output stands for "rebuilt", since untouched entries are not copied
        // over.
        EXPECT_EQ(run.output.contains("graph-id_list"), c.listRebuilt) << c.name;
        EXPECT_EQ(run.output.contains("graph-id-p/wood-resource_keywords"), c.keywordsRebuilt) << c.name;
        EXPECT_EQ(run.output.contains("graph_list"), input.contains("graph_list")) << c.name;
        if (input.contains("graph_list")) {
            EXPECT_FALSE(run.value("graph_list").isValid()) << c.name; // removed
        }
        // The graph's unversioned copies are marked whatever else happens.
        EXPECT_TRUE(run.unversioned.contains("graph-id-p/wood-resource_usage")) << c.name;
    }
}

TEST(TavrelMetaDataUpgrade, EntriesNamedByLabelMoveToTheIdentifier)
{
    // Label and identifier differ here, so a key built from the wrong one cannot match by
    // accident.
    const std::string xml = descriptionXml({ { "pkg://rusty_iron", "Rusty Iron", "Metal", "", true, {} } });
    // No graph-id_list is present, so the description is read and the label can be matched to
    // rusty_iron. "Rusty Ironic" starts with the same letters but is a different label, which
    // catches matching by bare prefix.
    const Map input {
        { "graph-p/Rusty Iron-resource_usage", { qulonglong(1), -1 } },
        { "graph-p/Rusty Iron-custom_preview", { QString("preview"), 2 } },
        { "graph-p/Rusty Ironic-resource_usage", { qulonglong(8), -1 } },
        { "graph-p/Rusty Iron-GuiName", { QString("old"), 3 } },
    };
    const Upgrade run(input, true, xml, { QStringLiteral("graph-p/Rusty Iron-resource_usage") });
    EXPECT_EQ(run.value("graph-id-p/rusty_iron-resource_usage").toULongLong(), 1u);
    // The version travels with the value: the preview went in with 2 and comes out with 2.
    EXPECT_EQ(run.version("graph-id-p/rusty_iron-custom_preview"), 2);
    EXPECT_TRUE(run.output.contains("graph-p/Rusty Iron-resource_usage"));
    EXPECT_FALSE(run.value("graph-p/Rusty Iron-resource_usage").isValid()); // removed
    EXPECT_FALSE(run.output.contains("graph-p/Rusty Ironic-resource_usage")); // another label: untouched
    // The unversioned mark moves with its entry, so the new name is in the set and the old one is
    // gone.
    EXPECT_TRUE(run.unversioned.contains("graph-id-p/rusty_iron-resource_usage"));
    EXPECT_FALSE(run.unversioned.contains("graph-p/Rusty Iron-resource_usage"));
    // The description alone would give "Rusty Iron"; the moved value overwrites it.
    EXPECT_EQ(run.value("graph-id-p/rusty_iron-GuiName").toString(), QStringLiteral("old")); // moved last
}

TEST(TavrelMetaDataUpgrade, ListsCategoriesAndFailures)
{
    LogCapture log(ResourceLogChannels::kTavrelResource);
    // The same identifier twice: listed once, the later label wins the GUI name.
    const Upgrade twice({}, true,
        descriptionXml(
            { { "pkg://wood", "First", "Wood", "", true, {} }, { "pkg://wood", "Second", "Oak", "", true, {} } }));
    EXPECT_EQ(twice.value("graph-id_list").toStringList(), QStringList { "wood" });
    EXPECT_EQ(twice.value("graph-id-p/wood-GuiName").toString(), QStringLiteral("Second"));
    // Wood and Oak disagree, so the package's own category comes out empty.
    EXPECT_EQ(twice.value("resource_category").toString(), QString()); // two categories: none shared
    EXPECT_TRUE(log.messages(LogSeverity::Warning)
                    .contains(QStringLiteral("Multiple graphs with the same identifier 'wood' in tavrel ") + kFile));

    // No graph with an image output: an empty list is stored, and it makes the next read look again.
    const Upgrade none({}, true, descriptionXml({ { "pkg://mean", "Mean", "", "", false, {} } }));
    EXPECT_TRUE(none.output.contains("graph-id_list"));
    EXPECT_TRUE(none.value("graph-id_list").toStringList().isEmpty());
    // The first run's output becomes the second run's input, as if the side file had been saved in
    // between.
    const Upgrade again(none.output, true, descriptionXml({ { "pkg://mean", "Mean", "", "", false, {} } }));
    EXPECT_EQ(again.reads, 1);

    // An unreadable file leaves only the removal of the old list.
    const Upgrade failed({ { "graph_list", { QStringList { "x" }, -1 } } }, false, std::string());
    EXPECT_EQ(failed.reads, 1);
    // Comparing all keys shows that nothing half-built is written when the reader returns null.
    EXPECT_EQ(failed.output.keys(), QStringList { "graph_list" });
}

} // namespace
} // namespace Qvx::ResourcesTest
