/*
 * Runs the resource list model over fake resources and compares what it shows with answers worked
 * out independently. Tests register, change or destroy resources through a fixture that keeps its
 * own list of the live ones; the model follows these changes by itself, and the tests then read
 * its rows, its folder and usage facets and the signals it sent. Rows depend on the base query and
 * the name filter together, the facets on the base query alone. A long random run checks all this
 * at once, and the shorter tests after it pin single behaviours to written-out values.
 */
#include "resourcesview/src/ResourceListModel.h"

#include "ResourcesViewTestSupport.h"
#include "previews/src/PreviewsManager.h"
#include "resourcesdb/src/Query.h"
#include "resourcesdb/src/SharedDatabase.h"
#include "resourcesview/src/ResourcesIcons.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QUrl>
#include <gtest/gtest.h>
#include <random>

namespace Qvx {
namespace {

using namespace ResourcesViewTest;
using A = AbstractResource;

// Global because a Qt message handler is a plain function pointer and cannot carry an object to
// write to.
QStringList g_testerFailures;

// Keeps only what the model tester logs under its own category; while this handler is installed,
// messages of other categories are dropped.
void collectTesterFailures(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (qstrcmp(context.category, "qt.modeltest") == 0)
        g_testerFailures << text;
}

// The model tester's complaints are failures of the test that runs it.
struct TesterMessages
{
    // The old list is emptied before the handler goes in, so failures of an earlier test are not
    // counted again.
    TesterMessages()
    {
        g_testerFailures.clear();
        previous = qInstallMessageHandler(&collectTesterFailures);
    }
    // Restores the earlier handler on every way out, including the early return of a failed
    // ASSERT.
    ~TesterMessages() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

// Labels compared without case, so that the order of labels equal but for case does not matter.
QStringList rowsOf(const ResourceListModel& model)
{
    QStringList labels;
    for (int row = 0; row < model.rowCount(); ++row)
        labels << model.resourceAt(model.index(row))->label().toLower();
    return labels;
}

// Walks the tree depth first and lists a parent before its children, for example "/shelf",
// "/shelf/alphas", "/shelf/alphas/grunge". The full path is read from Qt::UserRole + 1, since the
// displayed text is only the last segment.
QStringList folderPaths(const QStandardItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        paths << index.data(Qt::UserRole + 1).toString();
        paths << folderPaths(model, index);
    }
    return paths;
}

// Reads the displayed texts of one level only: the children of the given parent, or the top level
// by default.
QStringList texts(const QStandardItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(parent); ++row)
        shown << model.index(row, 0, parent).data().toString();
    return shown;
}

struct ResourceListModelTest : ::testing::Test
{
    ShelfRegistry registry;
    // Mirrors the registry so that the oracles can go through the resources without asking the
    // model under test. Resources must be added and destroyed through the two methods below, or
    // the two lists drift apart.
    std::vector<FakeResource*> live;

    FakeResource* add(const ResourceSpec& spec)
    {
        FakeResource* resource = registry.add(spec);
        live.push_back(resource);
        return resource;
    }
    // The resource must come from add() and still be live, because the result of the search is
    // erased unchecked. It leaves the list before the registry destroys it, so no dangling pointer
    // stays behind for the oracles.
    void destroy(FakeResource* resource)
    {
        live.erase(std::find(live.begin(), live.end(), resource));
        registry.destroy(resource);
    }

    // The brute-force answer: every live resource the shared database lists and both queries take, sorted.
    QStringList oracle(const QString& base, const QString& name) const
    {
        QStringList labels;
        for (FakeResource* resource : live) {
            const ResourcesDB::Record record(*resource);
            // The two queries are tested one after the other and both must pass, which is what it
            // means for the name filter to refine the base query.
            if (ResourcesDB::isListedResource(*resource) && !ResourcesDB::failsQuery(*resource, base)
                && !ResourcesDB::failsQuery(*resource, name))
                labels << record.label.toLower();
        }
        // The labels are already in lower case, so those that compare equal are identical strings
        // and an unstable sort still gives one definite answer.
        std::sort(labels.begin(), labels.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        return labels;
    }
    // The folders and usages of the base query's results, as the facets list them after a full rebuild.
    std::pair<QSet<QString>, QSet<QString>> facetOracle(const QString& base) const
    {
        QSet<QString> folders;
        QSet<QString> usages;
        for (FakeResource* resource : live) {
            if (!ResourcesDB::isListedResource(*resource) || ResourcesDB::failsQuery(*resource, base))
                continue;
            for (const ResourcesDB::Tag& tag : ResourcesDB::buildTags(*resource)) {
                // An empty keyword (a kind without one) is no choice; a usage the base query fixes is none either.
                if (tag.kind == 'u' && !tag.value.isEmpty()
                    && !(base == QLatin1String("u:texture=") && tag.value == QLatin1String("texture")))
                    usages.insert(tag.value);
                // The folder tag the base query starts from is no choice (its ancestors come from deeper tags).
                if (tag.kind != 'p'
                    || (base == QLatin1String("p:/shelf/a/^") && tag.value == QLatin1String("/shelf/a/")))
                    continue;
                // A folder tag ends in "/", which is cut off first. Then each ancestor is added in
                // turn: "/shelf/a/b/" gives "/shelf/a/b", "/shelf/a" and "/shelf", after which the
                // path is empty and the loop ends.
                QString path = tag.value.chopped(1);
                while (!path.isEmpty() && path != QLatin1String("/")) {
                    folders.insert(path);
                    path = path.left(path.lastIndexOf(QLatin1Char('/')));
                }
            }
        }
        return { folders, usages };
    }
};

// Random registrations, removals, renames and usage changes, with queries and name filters changing in
// between: after every step the rows are exactly the oracle's, every change moved at most one row per
// resource event, and the facets hold at least every folder and usage of the base results (exactly after a
// full rebuild).
TEST_F(ResourceListModelTest, RowsAndFacetsFollowRandomChangesUnderTheModelTester)
{
    // Declared first and so destroyed last: the handler stays in place until the testers and
    // models are gone.
    TesterMessages messages;
    std::vector<std::unique_ptr<ResourceListModel>> models;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    // The first four queries start one model each; the last two come in only when a step changes a
    // base query.
    const QStringList bases = { "", "u:texture=", "s:shelf=", "p:/shelf/a/^", "u:alpha=,texture=", "n:-^b#" };
    const QStringList names = { "", "wood", "n:r", "c:stone" };
    for (int i = 0; i < 4; ++i) {
        models.push_back(std::make_unique<ResourceListModel>(nullptr, bases[i]));
        // The two facet models are watched along with the list itself, which makes twelve testers
        // in all. In Warning mode they log their complaints, and the installed handler turns these
        // into the list checked after every step.
        for (QAbstractItemModel* watched : std::initializer_list<QAbstractItemModel*> {
                 models.back().get(), models.back()->folderModel(), models.back()->usageModel() })
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                watched, QAbstractItemModelTester::FailureReportingMode::Warning));
    }
    models[1]->setNameFilter(QStringLiteral("wood"));
    models[3]->setNameFilter(QStringLiteral("n:r"));

    // The constant seed replays the same sequence of changes on each run, so a failing step number
    // can be reproduced.
    std::mt19937 random(138);
    // Gives a value from 0 to n - 1. n must not be 0, as the remainder would then divide by zero.
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    // "wood" and "Wood" differ in case only, and the empty label is a legal one too; both put the
    // ordering to the test.
    const QStringList labels = { "wood", "Wood", "rust", "Bark", "brick", "Stone wall", "" };
    const QStringList contexts = { "shelf", "other", "project1", "session" };
    const QStringList paths = { "", "a", "a/b", "c/d/e" };
    // Usage 0 and PRESET_EXPORT make a resource unlisted, so a change of usage can take a row away
    // or bring one in, not just update it.
    const int usages[] = { A::TEXTURE, A::MASK, A::MATERIAL, 0, A::PRESET_EXPORT, A::TEXTURE | A::MASK, A::LUT };

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        // Fresh spies for every step, so their counts cover this step's single operation.
        std::vector<std::unique_ptr<QSignalSpy>> inserted;
        std::vector<std::unique_ptr<QSignalSpy>> removed;
        for (auto& model : models) {
            inserted.push_back(std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::rowsInserted));
            removed.push_back(std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::rowsRemoved));
        }
        // With nothing live there is no target to change, so the step has to be an addition.
        // Otherwise two of nine operations add and one removes, which lets the set grow over the
        // run.
        const int op = live.empty() ? 0 : pick(9);
        FakeResource* target = live.empty() ? nullptr : live[size_t(pick(int(live.size())))];
        bool reset = false;
        switch (op) {
        case 0:
        case 1:
            // The step number modulo 5 is appended, as in "wood3", so that duplicates still occur
            // but not constantly. The picks stand in a braced list, which C++ evaluates from left
            // to right, so the sequence does not depend on the compiler.
            add({ labels[pick(labels.size())] + QString::number(step % 5), contexts[pick(contexts.size())],
                usages[pick(int(std::size(usages)))], {}, pick(3) ? QString() : QStringLiteral("Stone"),
                paths[pick(paths.size())] });
            break;
        case 2:
            destroy(target);
            break;
        case 3:
            // Renaming uses the bare label without a digit, so a row can move to a new sorted
            // place, enter or leave a name filter, or lose its label altogether.
            target->rename(labels[pick(labels.size())]);
            break;
        case 4:
            target->setUsage(A::Usages(usages[pick(int(std::size(usages)))]));
            break;
        case 5:
            // Toggled rather than set, so a resource can both vanish from the list and come back.
            target->setOutdated(!target->isOutdated());
            break;
        case 6:
            target->setMetaData(MetaDataKeys::relativeShelfPath(), paths[pick(paths.size())]);
            break;
        case 7:
            models[size_t(pick(4))]->setNameFilter(names[pick(names.size())]);
            // A query change may replace any number of rows, so the limit on row signals is
            // skipped for this step; the comparison of rows and facets still runs.
            reset = true;
            break;
        case 8:
            models[size_t(pick(4))]->setBaseQuery(bases[pick(bases.size())]);
            reset = true;
            break;
        }
        // All four models are checked after each step, including those a query change did not
        // touch.
        for (size_t i = 0; i < models.size(); ++i) {
            ResourceListModel& model = *models[i];
            ASSERT_EQ(rowsOf(model), oracle(model.baseQuery(), model.nameFilter())) << "model " << i;
            if (!reset) {
                // One resource event: at most one removal and one insertion (an update is both).
                ASSERT_LE(inserted[i]->count(), 1);
                ASSERT_LE(removed[i]->count(), 1);
                // Arguments 1 and 2 of these signals are the first and last row; being equal, they
                // show that exactly one row was moved.
                for (const auto* spy : { inserted[i].get(), removed[i].get() })
                    for (const QList<QVariant>& call : *spy)
                        ASSERT_EQ(call.at(1).toInt(), call.at(2).toInt());
            }
            const auto [folders, usageKeywords] = facetOracle(model.baseQuery());
            const QStringList folderList = folderPaths(*model.folderModel());
            const QSet<QString> listedFolders(folderList.begin(), folderList.end());
            const QStringList usageTexts = texts(*model.usageModel());
            const QSet<QString> listedUsages(usageTexts.begin(), usageTexts.end());
            const QSet<QString> expectedFolders = folders;
            QSet<QString> expectedUsages = usageKeywords;
            // A test for containment and not for equality: when the last resource of a folder
            // goes, its entry may stay until the facets are rebuilt.
            ASSERT_TRUE(listedFolders.contains(expectedFolders))
                << "model " << i << ": "
                << QStringList((expectedFolders - listedFolders).values()).join(' ').toStdString();
            ASSERT_TRUE(listedUsages.contains(expectedUsages)) << "model " << i;
            // Converting to a set drops duplicates, so equal sizes prove that no usage is listed
            // twice.
            ASSERT_EQ(usageTexts.size(), listedUsages.size());
            QStringList sorted = usageTexts;
            sorted.sort();
            ASSERT_EQ(usageTexts, sorted);
        }
        // Checked inside the loop, so that a complaint is reported with the step that caused it.
        ASSERT_TRUE(g_testerFailures.isEmpty()) << g_testerFailures.join('\n').toStdString();
    }
    // A full rebuild lists exactly the folders and usages of the current results.
    for (auto& model : models) {
        const QString base = model->baseQuery();
        // Setting the query a model already has does nothing, so a detour through another query is
        // needed to force the rebuild.
        model->setBaseQuery(QStringLiteral("rebuild"));
        model->setBaseQuery(base);
        const auto [folders, usageKeywords] = facetOracle(base);
        const QSet<QString> expectedFolders = folders;
        const QStringList listed = folderPaths(*model->folderModel());
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), expectedFolders);
        const QStringList usageTexts = texts(*model->usageModel());
        EXPECT_EQ(QSet<QString>(usageTexts.begin(), usageTexts.end()), usageKeywords);
    }
    // The testers go while the models they watch and the message handler still exist.
    testers.clear();
}

TEST_F(ResourceListModelTest, QueriesResetOnlyWhenTheyChangeAndTheNameFilterRefinesTheBase)
{
    add({ "Oak wood", "shelf", A::TEXTURE, {}, "", "trees" });
    // Pine wood is a mask and fails the base query, yet its name contains "wood"; it would show up
    // if the name filter were applied without the base.
    add({ "Pine wood", "shelf", A::MASK, {}, "", "trees" });
    add({ "Rust", "shelf", A::TEXTURE, {}, "", "metal" });
    ResourceListModel model(nullptr, QStringLiteral("u:texture="));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy folderResets(model.folderModel(), &QAbstractItemModel::modelReset);
    const QStringList base = rowsOf(model);
    EXPECT_EQ(base, QStringList({ "oak wood", "rust" }));

    // Both calls repeat the current state, an empty name filter being the initial one, so neither
    // may cause a reset.
    model.setBaseQuery(QStringLiteral("u:texture="));
    model.setNameFilter(QString());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(folderResets.count(), 0);

    model.setNameFilter(QStringLiteral("wood"));
    EXPECT_EQ(rowsOf(model), QStringList({ "oak wood" }));
    model.setNameFilter(QStringLiteral("rust"));
    EXPECT_EQ(rowsOf(model), QStringList({ "rust" }));
    model.setNameFilter(QString());
    EXPECT_EQ(rowsOf(model), base);
    // One reset for each real change of the filter: to "wood", to "rust" and back to empty. The
    // folders never reset, since the base query stayed the same.
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(folderResets.count(), 0);

    // While a name filter is set, a new resource is a row only when it passes both; the facets follow the
    // base query alone.
    model.setNameFilter(QStringLiteral("wood"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Birch is a texture but does not match "wood": its folder appears although its row does not.
    add({ "Birch", "shelf", A::TEXTURE, {}, "", "birches" });
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_TRUE(folderPaths(*model.folderModel()).contains(QStringLiteral("/shelf/birches")));
    add({ "Birch wood", "shelf", A::TEXTURE | A::LUT, {}, "", "" });
    ASSERT_EQ(inserted.count(), 1);
    // "Birch wood" sorts ahead of "Oak wood", so it is inserted at row 0 and pushes the other to
    // row 1.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_TRUE(texts(*model.usageModel()).contains(QStringLiteral("colorlut")));
    EXPECT_EQ(rowsOf(model), QStringList({ "birch wood", "oak wood" }));

    // A removal removes exactly its row.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    FakeResource* oak = nullptr;
    for (FakeResource* resource : live)
        if (resource->name() == QLatin1String("Oak wood"))
            oak = resource;
    // The index is taken before the destruction, after which oak must not be used any more.
    const QModelIndex oakIndex = model.indexOf(oak);
    EXPECT_EQ(oakIndex.row(), 1);
    destroy(oak);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    // The folder of the last resource gone stays until the next rebuild.
    EXPECT_TRUE(folderPaths(*model.folderModel()).contains(QStringLiteral("/shelf/trees")));
    // The new base query rebuilds the folders. Pine wood is still in "trees", but as a mask it is
    // not among the base results. The name filter "wood" stays in force, so Birch passes the base
    // and is still no row.
    model.setBaseQuery(QStringLiteral("u:texture= -n:rust"));
    EXPECT_FALSE(folderPaths(*model.folderModel()).contains(QStringLiteral("/shelf/trees")));
    EXPECT_EQ(rowsOf(model), QStringList({ "birch wood" }));
    EXPECT_EQ(model.nameFilterManual(), ResourcesDB::queryHelpText());
}

TEST_F(ResourceListModelTest, OnlyCurrentUsedShelfAndProjectResourcesAreListed)
{
    // Of these seven only the first two qualify; each of the others breaks one condition, be it
    // its context, its usage or being outdated.
    add({ "shelf", "shelf", A::TEXTURE });
    add({ "project", "project1", A::TEXTURE });
    add({ "session", "session", A::TEXTURE });
    add({ "no context", "", A::TEXTURE });
    add({ "no usage", "shelf", 0 });
    add({ "export", "shelf", A::PRESET_EXPORT | A::TEXTURE });
    add({ "trashed", "shelf", A::TEXTURE })->setOutdated(true);
    // The queries reach for the unlisted resources on purpose. This loop only shows that none gets
    // through and would also pass on an empty list; the check after it proves that the two good
    // ones are there.
    for (const char* query : { "", "s:session=", "n:export", "-u:texture=" }) {
        ResourceListModel model(nullptr, QString::fromLatin1(query));
        for (const QString& label : rowsOf(model))
            EXPECT_TRUE(label == QLatin1String("shelf") || label == QLatin1String("project")) << label.toStdString();
    }
    EXPECT_EQ(rowsOf(ResourceListModel(nullptr, QString())), QStringList({ "project", "shelf" }));
}

TEST_F(ResourceListModelTest, RolesSizesLabelsAndDragData)
{
    // The slash in the name serves two checks: the display shows only "Wood", while the drag URL
    // must keep the whole name.
    FakeResource* wood = add({ "folder/Wood", "shelf", A::TEXTURE });
    wood->setVersion("v7");
    add({ "Zinc", "other", A::TEXTURE });
    ResourceListModel model(nullptr, QString());
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex first = model.index(0);
    EXPECT_EQ(model.data(first, Qt::DisplayRole), QVariant(QStringLiteral("Wood")));
    EXPECT_EQ(model.data(first, Qt::SizeHintRole), QVariant(QSize(36, 36)));
    EXPECT_TRUE(model.data(first, Qt::DecorationRole).canConvert<QIcon>());
    EXPECT_FALSE(model.data(first, Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    // Nothing changes with this call: the hint stays 36 by 36 although 36 by 42 is passed, and
    // neither signal is sent.
    model.setSizeHint({ QSize(32, 32), QSize(36, 42) });
    EXPECT_EQ(model.data(first, Qt::SizeHintRole), QVariant(QSize(36, 36)));
    EXPECT_EQ(changed.count() + layout.count(), 0);
    model.setSizeHint({ QSize(64, 64), QSize(68, 78) });
    ASSERT_EQ(changed.count(), 1);
    // One signal covers the whole range: its bottom right index is row 1, the last of the two
    // rows.
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({ Qt::SizeHintRole }));
    EXPECT_EQ(layout.count(), 1);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(model.data(model.index(row), Qt::SizeHintRole), QVariant(QSize(68, 78)));
    EXPECT_EQ(model.data(first, Qt::DecorationRole).value<QIcon>().availableSizes().value(0), QSize(70, 70));
    // With an invalid size the role gives no value at all, rather than an unusable size.
    model.setSizeHint({ QSize(16, 16), QSize() });
    EXPECT_FALSE(model.data(first, Qt::SizeHintRole).isValid());

    model.setDisplayLabels(false);
    model.setDisplayLabels(false);
    // The layout signals so far are one for 64 by 64, one for 16 by 16 and one for hiding the
    // labels; the second call with false adds none.
    EXPECT_EQ(layout.count(), 3);
    const QVariant hidden = model.data(first, Qt::DisplayRole);
    // A hidden label is a valid but empty string, which differs from the invalid value given for
    // an unsupported role.
    EXPECT_TRUE(hidden.isValid());
    EXPECT_EQ(hidden.toString(), QString());

    EXPECT_FALSE(model.flags(QModelIndex()) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(first) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(model.mimeTypes(), QStringList({ "text/uri-list" }));
    // With no valid index there is nothing to drag, and the result is null instead of an object
    // without URLs.
    EXPECT_EQ(model.mimeData({}), nullptr);
    EXPECT_EQ(model.mimeData({ QModelIndex() }), nullptr);
    // The caller owns the returned data, hence the unique pointer. The indexes are passed in
    // reverse to show that the URLs keep the order given and not the row order.
    std::unique_ptr<QMimeData> data(model.mimeData({ model.index(1), first }));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList({ "text/uri-list" }));
    QStringList urls;
    for (const QUrl& url : data->urls())
        urls << url.toString();
    // A name's "/" is encoded: the name stays one path segment.
    EXPECT_EQ(urls, QStringList({ "resource://other/Zinc", "resource://shelf/folder%2FWood?version=v7" }));
    EXPECT_EQ(model.resourceAt(first), wood);
    EXPECT_EQ(model.indexOf(wood), first);
    EXPECT_FALSE(model.indexOf(nullptr).isValid());
}

TEST_F(ResourceListModelTest, FacetsListFoldersAsATreeAndLeaveOutWhatTheBaseQueryFixes)
{
    add({ "a", "shelf", A::TEXTURE, {}, "", "alphas" });
    add({ "b", "shelf", A::MASK, {}, "", "alphas/grunge" });
    add({ "c", "other", A::TEXTURE, {}, "", "" });
    // Twenty more resources directly in "other" must not add entries or move any: both facets stay
    // alphabetical, whatever the number of resources behind each entry.
    for (int i = 0; i < 20; ++i)
        add({ QStringLiteral("t%1").arg(i), "other", A::TEXTURE, {}, "", "" });
    {
        ResourceListModel model(nullptr, QString());
        QStandardItemModel& folders = *model.folderModel();
        EXPECT_EQ(texts(folders), QStringList({ "other", "shelf" }));
        const QModelIndex shelf = folders.index(1, 0);
        EXPECT_EQ(texts(folders, shelf), QStringList({ "alphas" }));
        // Two steps down from "shelf": its first child is "alphas", whose first child is "grunge".
        const QModelIndex grunge = folders.index(0, 0, folders.index(0, 0, shelf));
        EXPECT_EQ(grunge.data().toString(), QStringLiteral("grunge"));
        EXPECT_EQ(grunge.data(Qt::UserRole + 1).toString(), QStringLiteral("/shelf/alphas/grunge"));
        EXPECT_EQ(grunge.data(Qt::ToolTipRole).toString(), QStringLiteral("/shelf/alphas/grunge"));
        EXPECT_FALSE(folders.itemFromIndex(grunge)->isEditable());
        EXPECT_EQ(texts(*model.usageModel()), QStringList({ "alpha", "texture" }));
        EXPECT_EQ(model.usageModel()->index(1, 0).data(Qt::UserRole + 1).toString(), QStringLiteral("texture"));

        // A new folder and its missing parents come at their sorted places, without a reset.
        QSignalSpy resets(&folders, &QAbstractItemModel::modelReset);
        // A single resource brings in two levels, "aardvark" and "x" below it, and the upper one
        // has to land ahead of "alphas".
        add({ "d", "shelf", A::TEXTURE, {}, "", "aardvark/x" });
        // This resource leaves no trace in the facets: the checks below expect neither a folder
        // "another" nor a further usage.
        add({ "e", "another", A::LUT, {}, "", "" });
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(texts(folders), QStringList({ "other", "shelf" }));
        EXPECT_EQ(texts(folders, folders.index(1, 0)), QStringList({ "aardvark", "alphas" }));
        EXPECT_EQ(texts(*model.usageModel()), QStringList({ "alpha", "texture" }));
    }
    struct Row
    {
        const char* base;
        QStringList folders;
        QStringList usages;
    };
    // The folders are in the order folderPaths() walks them. A query for one usage leaves that
    // usage out of the choices, while one that allows two keeps both. Under "u:texture=" the
    // grunge folder is absent, because its only resource is a mask.
    const Row rows[] = {
        { "p:/shelf/alphas/^", { "/shelf", "/shelf/alphas", "/shelf/alphas/grunge" }, { "alpha", "texture" } },
        { "u:texture=", { "/other", "/shelf", "/shelf/aardvark", "/shelf/aardvark/x", "/shelf/alphas" }, {} },
        { "u:texture=,alpha=",
            { "/other", "/shelf", "/shelf/aardvark", "/shelf/aardvark/x", "/shelf/alphas", "/shelf/alphas/grunge" },
            { "alpha", "texture" } },
        { "u:-texture=", { "/shelf", "/shelf/alphas", "/shelf/alphas/grunge" }, { "alpha" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.base);
        // The model starts on a query that matches none of the names, so everything checked below
        // comes from the change of base query and not from the constructor.
        ResourceListModel model(nullptr, QStringLiteral("n:zzz"));
        model.setBaseQuery(QString::fromLatin1(row.base));
        // "p:/shelf/alphas/^" lists /shelf/alphas only as grunge's parent: the tag itself is left out.
        EXPECT_EQ(folderPaths(*model.folderModel()), row.folders);
        EXPECT_EQ(texts(*model.usageModel()), row.usages);
    }
    // Every match lies directly in "/other/", the very tag the query names, so no deeper folder is
    // left to bring it back as a parent.
    ResourceListModel onlyTheTag(nullptr, QStringLiteral("p:/other/^"));
    EXPECT_TRUE(folderPaths(*onlyTheTag.folderModel()).isEmpty());
}

TEST_F(ResourceListModelTest, APreviewUpdateReportsItsRowOncePerEmissionInEveryModel)
{
    // Declared before the models, so it exists when they are built and outlives them.
    PreviewsManager_ previews;
    FakeResource* wood = add({ "Wood", "shelf", A::TEXTURE });
    add({ "Ash", "shelf", A::TEXTURE });
    ResourceListModel first(nullptr, QString());
    // The filter leaves Wood alone at row 0 here, whereas in the first model it follows Ash at row
    // 1; each model must report its own row.
    ResourceListModel second(nullptr, QStringLiteral("wood"));
    QSignalSpy firstChanged(&first, &QAbstractItemModel::dataChanged);
    QSignalSpy secondChanged(&second, &QAbstractItemModel::dataChanged);
    QSignalSpy cached(&ResourcesIcons::instance(), &ResourcesIcons::cachedPreviewUpdated);
    // Cached at two sizes: two compositions renewed, two emissions.
    first.data(first.indexOf(wood), Qt::DecorationRole);
    // Another size makes this model ask for an icon of its own, and the request for the decoration
    // is what puts it in the cache.
    second.setSizeHint({ QSize(64, 64), QSize(68, 68) });
    second.data(second.indexOf(wood), Qt::DecorationRole);

    // The change of size hint sent a signal of its own, which must not count towards the preview
    // updates.
    firstChanged.clear();
    secondChanged.clear();
    QPixmap red(8, 8);
    red.fill(Qt::red);
    emit previews.previewsUpdated(
        PreviewsKey::forResource(wood), { { QStringLiteral("__DEFAULT_PREVIEW__"), QIcon(red) } });
    EXPECT_EQ(cached.count(), 2);
    ASSERT_EQ(firstChanged.count(), 2);
    // Both models hear both emissions, although each has asked for just one of the two sizes.
    ASSERT_EQ(secondChanged.count(), 2);
    EXPECT_EQ(firstChanged.at(0).at(0).toModelIndex(), first.indexOf(wood));
    EXPECT_EQ(firstChanged.at(0).at(1).toModelIndex(), first.indexOf(wood));
    EXPECT_EQ(firstChanged.at(0).at(2).value<QVector<int>>(),
        QVector<int>({ Qt::ToolTipRole, Qt::DisplayRole, Qt::DecorationRole, Qt::SizeHintRole }));
    EXPECT_EQ(secondChanged.at(0).at(0).toModelIndex().row(), 0);

    // A key that no longer names the resource (another version) reports nothing.
    firstChanged.clear();
    // Taken before the version changes, so this key still describes the earlier version; the key
    // made afresh at the end matches again and is reported once.
    PreviewsKey stale = PreviewsKey::forResource(wood);
    wood->setVersion("v2");
    emit ResourcesIcons::instance().cachedPreviewUpdated(stale);
    EXPECT_EQ(firstChanged.count(), 0);
    emit ResourcesIcons::instance().cachedPreviewUpdated(PreviewsKey::forResource(wood));
    EXPECT_EQ(firstChanged.count(), 1);
}

} // namespace
} // namespace Qvx
