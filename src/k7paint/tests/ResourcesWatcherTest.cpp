// The developer's resources list: it follows the registry, loads and unloads the first selected resource
// from its right-click menu, keeps running memory totals and drags resources by URL.

#include "k7paint/src/ResourcesWatcher.h"

#include "FakeShellHost.h"
#include "k7paint/src/ResourceModel.h"
#include "previews/src/PreviewsManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QReadWriteLock>
#include <QSignalSpy>
#include <QTreeView>
#include <gtest/gtest.h>

namespace Qvx {

// A resource whose content is a byte count: loading it "allocates" that many bytes.
class ResourceProbe : public AbstractResource
{
    Q_OBJECT

public:
    // The size is only stored here; the probe reports no memory until doLoad runs. The context may
    // be null, which is how a resource the list never showed is built further down.
    ResourceProbe(const QString& name, ResourceContext* context, uint64_t size)
        : AbstractResource(name, QByteArray("v1"))
        , size_(size)
    {
        setContext(context);
    }
    void doLoad() override
    {
        // Held bytes are kept apart from the configured size, so a probe of 1536 reports 0, then
        // 1536 once loaded, and 0 again after doUnload.
        held_ = size_;
        ++loads;
    }
    void doUnload() override { held_ = 0; }
    uint64_t computeMemorySize() const override { return held_; }
    QReadWriteLock* readWriteLock() const override { return &lock_; }
    ResourceMetaData* metaDataStore() override { return &store_; }
    ResourceUrl fileUrl(const ResourceUrl& hint) const override { return hint; }
    Usages allowedUsages() const override { return Usages(TEXTURE); }

    // Counts runs of doLoad, which lets a test tell a skipped second load from a repeated one;
    // isLoaded() is true in both cases.
    int loads = 0;

private:
    uint64_t size_;
    uint64_t held_ = 0;
    mutable QReadWriteLock lock_;
    ResourceMetaData store_ { QByteArray("v1") };
};

namespace {

struct ResourcesWatcherFixture : ::testing::Test
{
    // The returned pointer is borrowed: the owner goes to the back of owners, and the pointer is
    // good only until that entry is removed. The resource added last is therefore the one pop_back
    // deletes.
    ResourceProbe* add(const QString& name, uint64_t size)
    {
        auto* resource = new ResourceProbe(name, context, size);
        owners.emplace_back(ownResource<AbstractResource>(resource));
        return resource;
    }
    static void settle()
    {
        // Several rounds, so that work posted while one round runs still gets its turn before the
        // checks.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static void loadNow(AbstractResource* resource)
    {
        // Loading happens under the write lock, which is released by hand afterwards. A failed
        // assertion returns from this helper only; the calling test carries on.
        ASSERT_TRUE(resource->tryLockForWrite());
        resource->load();
        resource->unlock();
    }
    // Goes through the watcher's model, so a test must have created the watcher before it asks for
    // a cell.
    QModelIndex cell(int row, int column) const { return model()->index(row, column); }
    ResourceModel* model() const { return watcher->widget()->model(); }
    QString label() const { return watcher->widget()->infoLabel()->text(); }
    void select(const std::vector<int>& rows) const
    {
        QItemSelectionModel* selection = watcher->widget()->view()->selectionModel();
        // Without the clear, rows from an earlier call would stay selected, since Select adds to
        // what is there. An empty list thus leaves nothing selected.
        selection->clear();
        for (int row : rows)
            selection->select(cell(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void trigger(int action) const
    {
        // Actions are addressed by position in the view: 0 loads and 1 unloads. Events are run
        // afterwards so that queued updates reach the model before the caller checks it.
        watcher->widget()->view()->actions().at(action)->trigger();
        settle();
    }
    // The load-state icon's centre: green when loaded, red when not.
    QColor stateColour(int row) const
    {
        // The icon is drawn at 32 x 32 and read at (16, 16), so its edges have no say in the
        // result.
        const QIcon icon = model()->data(cell(row, ResourceModel::LoadStateColumn), Qt::DecorationRole).value<QIcon>();
        return icon.pixmap(32, 32).toImage().pixelColor(16, 16);
    }

    // Declaration order matters: the context is made from the registry, and members are destroyed
    // in reverse, so the watcher goes first, then the host, the owners, and the registry last.
    std::unique_ptr<ResourcesManager_> registry = std::make_unique<ResourcesManager_>();
    ResourceContext* context = registry->createContext(QStringLiteral("shelf"), nullptr);
    std::vector<Owner<AbstractResource>> owners;
    FakeShellHost host;
    // Empty until a test fills it, which lets each test choose what is registered before the
    // watcher exists and what comes after.
    std::unique_ptr<ResourcesWatcher> watcher;
};

TEST(ResourceModel, SizesKeepTheIntegerPartOfTheLargestUnitUpToGigabytes)
{
    // Fractions are cut, not rounded: 1536 / 1024 = 1.5 gives 1 kB, and 1048575, one byte short of
    // 1 MB, gives 1023 kB. Gigabytes are the last unit, so 2048 of them do not become 2 TB. The
    // ull suffix keeps the shifts in 64 bits.
    const std::vector<std::pair<uint64_t, const char*>> cases = {
        { 0, "0 Bytes" },
        { 1023, "1023 Bytes" },
        { 1024, "1 kB" },
        { 1536, "1 kB" },
        { 1048575, "1023 kB" },
        { 3ull << 20, "3 MB" },
        { 5ull << 30, "5 GB" },
        { 2048ull << 30, "2048 GB" },
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ResourceModel::formatSize(bytes), QLatin1String(text)) << bytes;
}

TEST_F(ResourcesWatcherFixture, DocksTheListedResourcesAndAddsOnesRegisteredLaterAsLastRows)
{
    // Registered before the watcher exists, so its row can come only from what the registry
    // already holds.
    ResourceProbe* first = add(QStringLiteral("first.png"), 1536);
    watcher = std::make_unique<ResourcesWatcher>();
    auto* dock = host.window.findChild<QDockWidget*>(QStringLiteral("ResourcesWatcher"));
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Resources"));
    EXPECT_EQ(host.dockModes, 3);
    EXPECT_EQ(model()->columnCount(), 10);
    EXPECT_EQ(model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Memory usage"));
    ASSERT_EQ(model()->rowCount(), 1);
    // Nothing is loaded yet, hence 0 Bytes despite the probe's 1536. The metadata figure is asked
    // of the resource, so the test does not depend on how large an empty store is.
    EXPECT_EQ(label(),
        QStringLiteral("Memory usage: 0 Bytes - Metadata memory usage: %1")
            .arg(ResourceModel::formatSize(first->metaDataMemorySize())));

    ResourceProbe* later = add(QStringLiteral("later.png"), 1536);
    settle();
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(model()->data(cell(1, ResourceModel::NameColumn)).toString(), QStringLiteral("later.png"));
    EXPECT_EQ(model()->data(cell(1, ResourceModel::ContextColumn)).toString(), QStringLiteral("shelf"));
    // The class is Qvx::ResourceProbe, yet the column shows neither the namespace nor the Resource
    // prefix.
    EXPECT_EQ(model()->data(cell(1, ResourceModel::TypeColumn)).toString(), QStringLiteral("Probe"));
    EXPECT_EQ(model()->data(cell(1, ResourceModel::VersionColumn)).toString(), QStringLiteral("v1"));
    EXPECT_EQ(model()->data(cell(1, ResourceModel::MemoryColumn)).toString(), QStringLiteral("0 Bytes"));
    EXPECT_EQ(stateColour(1), QColor(200, 0, 0));

    // "Load" from the right-click menu: the icon turns green and the figures follow.
    EXPECT_EQ(watcher->widget()->view()->actions().at(0)->text(), QStringLiteral("Load"));
    select({ 1 });
    trigger(0);
    EXPECT_TRUE(later->isLoaded());
    EXPECT_EQ(stateColour(1), QColor(0, 200, 0));
    EXPECT_EQ(model()->data(cell(1, ResourceModel::MemoryColumn)).toString(), QStringLiteral("1 kB"));
    // The total keeps exact bytes while the cell and the label cut them to 1 kB; the first
    // resource is still unloaded and adds 0.
    EXPECT_EQ(model()->memoryTotal(), 1536u);
    EXPECT_TRUE(label().startsWith(QStringLiteral("Memory usage: 1 kB - ")));
}

TEST_F(ResourcesWatcherFixture, LoadAndUnloadActOnlyOnTheFirstSelectedRowAndOnlyWhenTheyChangeSomething)
{
    ResourceProbe* a = add(QStringLiteral("a"), 100);
    ResourceProbe* b = add(QStringLiteral("b"), 200);
    watcher = std::make_unique<ResourcesWatcher>();
    // Rows are looked up by resource, so the test does not assume in which order the two were
    // listed.
    select({ model()->rowOf(a), model()->rowOf(b) });
    trigger(0);
    EXPECT_TRUE(a->isLoaded());
    EXPECT_FALSE(b->isLoaded());
    trigger(0); // already loaded: no second load
    EXPECT_EQ(a->loads, 1);

    // A pin makes the unload action do nothing. It has to be taken off again before the same
    // action can bring the total from 100 back to 0.
    a->pin();
    trigger(1); // pinned: stays loaded
    EXPECT_TRUE(a->isLoaded());
    a->unpin();
    trigger(1);
    EXPECT_FALSE(a->isLoaded());
    EXPECT_EQ(model()->memoryTotal(), 0u);

    // Both resources are unloaded at this point, so a load triggered without a selection would
    // show on either of them.
    select({});
    trigger(0);
    EXPECT_FALSE(a->isLoaded());
    EXPECT_FALSE(b->isLoaded());
}

TEST_F(ResourcesWatcherFixture, AnUnregisteredResourceLeavesTheListAndTheTotalsWithoutBeingRead)
{
    ResourceProbe* kept = add(QStringLiteral("kept"), 1000);
    ResourceProbe* gone = add(QStringLiteral("gone"), 24);
    // Both are loaded before the watcher is made, so its starting total must already count them:
    // 1000 + 24 = 1024.
    loadNow(kept);
    loadNow(gone);
    watcher = std::make_unique<ResourcesWatcher>();
    ASSERT_EQ(model()->memoryTotal(), 1024u);

    // The owner deletes the resource: the announcement carries an address that must not be followed.
    const AbstractResource* address = gone;
    // Deletes the resource added last; from here on the address may be compared but not
    // dereferenced.
    owners.pop_back();
    // The removal is announced a second time for the same address. It must not take the 24 bytes
    // off twice: the total stays 1000, not 976.
    watcher->widget()->onResourceUnregistered(const_cast<AbstractResource*>(address)); // a late queued copy
    settle();
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(model()->data(cell(0, 0)).toString(), QStringLiteral("kept"));
    EXPECT_EQ(model()->memoryTotal(), 1000u);
    // Split at spaces, the label reads Memory, usage:, 1000, Bytes, so fields 2 to 3 are the
    // memory figure without the metadata part.
    EXPECT_EQ(label().section(QLatin1Char(' '), 2, 3), QStringLiteral("1000 Bytes"));

    // One the list never showed changes no row.
    ResourceProbe stranger(QStringLiteral("stranger"), nullptr, 0);
    watcher->widget()->onResourceUnregistered(&stranger);
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(model()->memoryTotal(), 1000u);
}

TEST_F(ResourcesWatcherFixture, RowsDragTheirResourceUrlOncePerCellAndAreNeverEditable)
{
    ResourceProbe* a = add(QStringLiteral("a.png"), 0);
    watcher = std::make_unique<ResourcesWatcher>();
    // Three cells of one row, as a row selection would hand them to the model.
    const QModelIndexList row = { cell(0, 0), cell(0, 1), cell(0, 2) };
    // mimeData returns a new object that belongs to the caller.
    std::unique_ptr<QMimeData> mime(model()->mimeData(row));
    const QUrl url = a->resourceUrl().absolute();
    // One URL is added per index with no merging, so three cells of the same resource give it
    // three times.
    EXPECT_EQ(mime->urls(), QList<QUrl>({ url, url, url }));
    // Compared for equality, so an extra flag such as editable or drop enabled would fail as well.
    EXPECT_EQ(model()->flags(cell(0, 4)), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    EXPECT_EQ(watcher->widget()->view()->dragDropMode(), QAbstractItemView::DragOnly);

    // Setting the state and announcing it are separate steps; the column is read after the
    // registry's notice has been processed.
    a->setOutdated(true);
    registry->notifyOutdatedStateChanged(a);
    settle();
    EXPECT_EQ(model()->data(cell(0, ResourceModel::OutdatedColumn)).toString(), QStringLiteral("X"));
}

TEST_F(ResourcesWatcherFixture, ANewPreviewRefreshesOnlyThePreviewCellOfItsResource)
{
    PreviewsManager_ previews;
    previews.setHints(PreviewComputationHints(QSize(16, 16), 4, 0));
    QPixmap teal(16, 16);
    // One flat colour, so the centre pixel read below is the same however the icon is scaled.
    teal.fill(QColor(0, 128, 128));
    previews.setDefaultIcon(teal);
    // A second resource gives the list another row, so that a refresh reaching beyond b's cell
    // could be noticed.
    add(QStringLiteral("a"), 0);
    ResourceProbe* b = add(QStringLiteral("b"), 0);
    watcher = std::make_unique<ResourcesWatcher>();

    const QModelIndex preview = cell(model()->rowOf(b), ResourceModel::PreviewColumn);
    const QIcon icon = model()->data(preview, Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0, 128, 128));
    EXPECT_TRUE(model()->data(preview, Qt::ToolTipRole).toString().startsWith(QStringLiteral("<img")));

    // Attached after the icon and tooltip were read, so that only signals from the emit below are
    // counted.
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    // Emitted by hand with empty previews: the key alone decides which row is refreshed. No events
    // are run before the count is checked, so the model must react during the emit.
    emit previews.previewsUpdated(PreviewsKey::forResource(b), Previews());
    ASSERT_EQ(changed.size(), 1);
    // First and last index of the changed range are the same cell, so the refresh covers neither
    // the rest of the row nor other rows.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), preview);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), preview);
}

} // namespace
} // namespace Qvx

#include "ResourcesWatcherTest.moc"
