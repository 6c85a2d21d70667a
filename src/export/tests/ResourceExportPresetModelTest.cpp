/*
 * Checks a list model of export presets against a live resource registry: its rows at
 * construction, how they follow presets that appear, go out of date, are renamed or dropped, and
 * the lookups between rows, presets and URLs. The fixture mounts a temporary folder as the shelf
 * where the presets are registered. When a preset is made matters: those present when the model is
 * built are sorted by name, later ones are appended.
 */
#include "export/src/ResourceExportPresetModel.h"

#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "export/src/MapExporter.h"
#include "export/src/VirtualExportPreset.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qvx;

namespace {

struct ResourceExportPresetModelTest : ::testing::Test
{
    ResourceExportPresetModelTest()
        : registry(std::make_unique<ResourcesManager_>())
        , archive(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite)
    {
        // Comes before any preset is made, since preset() creates its data object by class name.
        ExportData::registerExportDataClasses();
        // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
        EXPECT_TRUE(archive.mount());
        shelf = registry->createContext(QStringLiteral("shelf"), &archive);
    }

    // The returned Owner keeps the preset registered: dropping it takes the preset's row out of
    // the model.
    Owner<ResourceExportPreset> preset(const QString& name)
    {
        return ownResource(new ResourceExportPreset(name, data.createObject("DataExportPreset"), shelf));
    }

    static QStringList texts(const QStandardItemModel& model)
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.item(row)->text();
        return out;
    }

    // Read from the exporter at run time, so the test holds for whatever virtual presets are
    // registered.
    static QStringList virtualNames()
    {
        QStringList names;
        for (const VirtualExportPreset* p : MapExporter::instance()->virtualPresets())
            names << p->name();
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before the archive, whose initialiser reads its path; it is also destroyed last.
    QTemporaryDir dir;
    std::unique_ptr<ResourcesManager_> registry;
    FileSystemArchive archive;
    ResourceContext* shelf = nullptr;
    DataContext data;
};

} // namespace

TEST_F(ResourceExportPresetModelTest, VirtualPresetsASeparatorThenTheSortedResources)
{
    // Made out of alphabetical order, so that sorting and order of creation give different lists.
    Owner<ResourceExportPreset> mid = preset("presets/Mid");
    Owner<ResourceExportPreset> alpha = preset("presets/Alpha");
    ResourceExportPresetModel model(true);
    const QStringList names = virtualNames();
    // With no virtual presets, row 0 would not be a virtual one and the lookups below would fail.
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(texts(model), names + QStringList({ "", "Alpha", "Mid" }));

    // The separator: the only row without a value, neither selectable nor enabled.
    const int separatorRow = names.size();
    QStandardItem* separator = model.item(separatorRow);
    // The value Qt's combo box looks for when it draws a row as a separator.
    EXPECT_EQ(separator->data(Qt::AccessibleDescriptionRole), "separator");
    EXPECT_FALSE(separator->flags() & (Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.item(row)->data(ResourceExportPresetModel::kPresetRole).isValid(), row != separatorRow);
    EXPECT_EQ(ResourceExportPresetModel::presetForItem(separator), nullptr);
    EXPECT_TRUE(ResourceExportPresetModel::urlForItem(separator).isEmpty());
    // An empty URL must not match the separator, whose own URL is also empty.
    EXPECT_EQ(model.itemForUrl(QUrl()), nullptr);

    // Lookups both ways.
    const QUrl virtualUrl = model.item(0)->data(ResourceExportPresetModel::kPresetRole).toUrl();
    EXPECT_EQ(virtualUrl.scheme(), "export-preset-generator");
    EXPECT_EQ(model.itemForUrl(virtualUrl), model.item(0));
    // A virtual preset is no resource, so its row gives null here and is identified by its URL.
    EXPECT_EQ(model.presetForIndex(model.index(0, 0)), nullptr);
    QStandardItem* midRow = model.itemForPreset(mid.get());
    ASSERT_NE(midRow, nullptr);
    // Alpha is one row below the separator, Mid two.
    EXPECT_EQ(midRow->row(), separatorRow + 2);
    EXPECT_EQ(model.presetForIndex(midRow->index()), mid.get());
    const QUrl midUrl = model.urlForIndex(midRow->index());
    EXPECT_EQ(midUrl, mid->resourceUrl().absolute());
    EXPECT_TRUE(midUrl.toString().startsWith("resource://shelf/")) << midUrl.toString().toStdString();
    EXPECT_EQ(model.itemForUrl(midUrl), midRow);
    EXPECT_EQ(model.data(midRow->index(), Qt::ToolTipRole), "Mid");
}

TEST_F(ResourceExportPresetModelTest, TheModelFollowsTheRegistry)
{
    Owner<ResourceExportPreset> mid = preset("presets/Mid");
    Owner<ResourceExportPreset> alpha = preset("presets/Alpha");
    ResourceExportPresetModel model(false);
    EXPECT_EQ(texts(model), (QStringList { "Alpha", "Mid" })); // no separator without virtual presets

    // A later preset goes to the end, even when it sorts first.
    Owner<ResourceExportPreset> early = preset("presets/Aaa");
    EXPECT_EQ(texts(model), (QStringList { "Alpha", "Mid", "Aaa" }));

    // Outdated: its row goes; back in date: a new row at the end.
    alpha->setOutdated(true);
    EXPECT_EQ(texts(model), (QStringList { "Mid", "Aaa" }));
    alpha->setOutdated(false);
    EXPECT_EQ(texts(model), (QStringList { "Mid", "Aaa", "Alpha" }));

    // A rename shows the full name in place, without telling views.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    mid->rename(QStringLiteral("presets/Renamed"));
    EXPECT_EQ(texts(model), (QStringList { "presets/Renamed", "Aaa", "Alpha" }));
    // Setting an item's text normally emits dataChanged; here it must not, so code that needs the
    // new name has to read the model again.
    EXPECT_EQ(changed.count(), 0);

    // Unregistered: its row goes.
    early = Owner<ResourceExportPreset>();
    EXPECT_EQ(texts(model), (QStringList { "presets/Renamed", "Alpha" }));
}

TEST_F(ResourceExportPresetModelTest, AnOutdatedPresetAppendedShowsItComesFromTheCache)
{
    Owner<ResourceExportPreset> cached = preset("presets/Old");
    // Outdated before the model exists, so construction leaves it out; appendPreset takes it all
    // the same and marks its text.
    cached->setOutdated(true);
    ResourceExportPresetModel model(false);
    EXPECT_EQ(model.rowCount(), 0);
    model.appendPreset(cached.get());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.item(0)->text(), "Old (from cache)");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ToolTipRole), "Old (from cache)");
    EXPECT_EQ(model.presetForIndex(model.index(0, 0)), cached.get());
}
