// The developer's data explorers: the registered classes with their members, the open document's texture
// sets in the generic editor, the edited action's editor in edition mode only, and the paint entities tree
// (from a fake source, and from the paint editor's records).

#include "k7paint/src/DataExplorer.h"

#include "FakeShellHost.h"
#include "data/src/DataClassType.h"
#include "datautils/tests/TextureSetDocument.h"
#include "dataviews/src/AbstractDataView.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7paint/src/PaintEntitiesTreeSource.h"
#include "painteditor/src/PaintEditorEntities.h"

#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using DataUtilsTest::TextureSetDocument;

// Two entities, one inside the other, in a new model on each call.
struct FakeEntityTree : EntityTreeSource
{
    // The model has no parent, so whoever receives it must take ownership. The child's text
    // carries the build count: the first call gives "mesh 1", the second "mesh 2", which lets a
    // test tell one build from the next.
    QAbstractItemModel* buildModel() override
    {
        ++builds;
        auto* model = new QStandardItemModel();
        auto* scene = new QStandardItem(QStringLiteral("scene"));
        scene->appendRow(new QStandardItem(QStringLiteral("mesh %1").arg(builds)));
        model->appendRow(scene);
        return model;
    }
    int builds = 0;
};

// The explorer is created by make() and not in SetUp, so a test can prepare the application state
// first or build an explorer over another source. The host is a member, so it is already the
// current shell host when an explorer adds its docks.
struct DataExplorerFixture : ::testing::Test
{
    // The application state is a singleton: without a reset, the document or edited action of a
    // former test would reach the next explorer.
    void SetUp() override { K7AppState::resetInstance(); }
    void TearDown() override
    {
        // The explorer goes before the state is reset and before the members it was built on
        // (host, entities) are destroyed.
        explorer.reset();
        K7AppState::resetInstance();
    }
    void make() { explorer = std::make_unique<DataExplorer>(&entities); }
    K7AppState& state() const { return *K7AppState::instance(); }
    QStringList comboTexts() const
    {
        QStringList texts;
        for (int i = 0; i < explorer->materialComboBox()->count(); ++i)
            texts << explorer->materialComboBox()->itemText(i);
        return texts;
    }
    // The first member of that kind among the registered classes, as (class, member).
    static std::pair<std::string, const DataMemberType*> memberOfKind(MemberKind kind)
    {
        // The search runs through the registry and not a fixed class name, so the tests need not
        // know which class has a member of that kind. With no such member the pointer is null, and
        // callers must check it before use.
        const DataTypeRegistry& registry = DataTypeRegistry::instance();
        for (const std::string& name : registry.derivedClasses("DataContentBase"))
            for (const auto& [memberName, member] : registry.findClass(name)->members())
                if (member.kind == kind)
                    return { name, &member };
        return { {}, nullptr };
    }
    QTreeWidgetItem* topLevel(const std::string& name) const
    {
        // Without Qt::MatchRecursive the search stays on the top level. That matters because a
        // class also appears nested under its bases, and a recursive search could return one of
        // those copies.
        const QList<QTreeWidgetItem*> found = explorer->classTree()->findItems(
            QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QTreeWidgetItem* child(QTreeWidgetItem* parent, const std::string& name)
    {
        // Direct children alone are compared, by the name column. The parent is dereferenced at
        // once, so it must not be null.
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == QString::fromStdString(name))
                return parent->child(i);
        return nullptr;
    }

    TextureSetDocument doc; // registers the paint data classes
    FakeShellHost host;
    FakeEntityTree entities;
    std::unique_ptr<DataExplorer> explorer;
};

TEST_F(DataExplorerFixture, FourDocksTheToolOneInEditionModeOnly)
{
    // A document open before the explorer is listed at once.
    state().setDocument(doc.document);
    make();
    EXPECT_EQ(explorer->materialComboBox()->count(), 2);
    // The whole map is compared, so this also proves that no "ToolExplorer" dock exists before an
    // action is edited.
    EXPECT_EQ(host.modesByDock,
        (QMap<QString, int> {
            { "DocumentExplorer", 3 }, { "ConcreteDataExplorer", 3 }, { "PaintEntitiesExplorer", 3 } }));
    EXPECT_EQ(host.window.findChild<QDockWidget*>(QStringLiteral("ConcreteDataExplorer"))->windowTitle(),
        QStringLiteral("Concrete Data Explorer"));
    EXPECT_EQ(host.window.dockWidgetArea(host.window.findChild<QDockWidget*>(QStringLiteral("ConcreteDataExplorer"))),
        Qt::RightDockWidgetArea);

    const Object first = doc.layers.getObjectAt("items", 0);
    // No events are processed between this call and the checks, so the editor and its dock must be
    // made within the state's change signal itself.
    state().setEditedAction(first);
    ASSERT_TRUE(explorer->toolView());
    EXPECT_EQ(host.modesByDock.value(QStringLiteral("ToolExplorer")), 1);
    auto* toolDock = host.window.findChild<QDockWidget*>(QStringLiteral("ToolExplorer"));
    ASSERT_TRUE(toolDock);
    EXPECT_EQ(toolDock->widget(), explorer->toolView());
    EXPECT_EQ(explorer->toolView()->data(), first);

    // Another action: a new editor in the same dock; none: the dock stays, empty.
    QPointer<AbstractDataView> previous = explorer->toolView();
    // The former editor must be deleted before the new one is docked: the fake host returns null
    // for a dock that still has a widget. The QPointer turning null right after the call shows
    // that the deletion was not left to the event loop.
    state().setEditedAction(doc.layers.getObjectAt("items", 1));
    EXPECT_TRUE(previous.isNull());
    EXPECT_EQ(host.window.findChildren<QDockWidget*>(QStringLiteral("ToolExplorer")).size(), 1);
    EXPECT_EQ(toolDock->widget(), explorer->toolView());
    // A null object means no edited action. The dock keeps its place and name, so the host can put
    // the next editor into it.
    state().setEditedAction(Object());
    EXPECT_FALSE(explorer->toolView());
    EXPECT_FALSE(toolDock->widget());
}

TEST_F(DataExplorerFixture, TheClassTreeListsEveryClassWithItsMembersAndADoubleClickOnATypeJumpsToIt)
{
    make();
    QTreeWidget* tree = explorer->classTree();
    const std::set<std::string> all = DataTypeRegistry::instance().derivedClasses("DataContentBase");
    // The cast avoids comparing a signed count with an unsigned one. The set is sorted, so its
    // first name must also be the tree's first row.
    ASSERT_EQ(size_t(tree->topLevelItemCount()), all.size());
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QString::fromStdString(*all.begin()));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const bool isStruct = DataTypeRegistry::instance().findClass(item->text(0).toStdString())->isStructClass();
        // Two booleans are compared, so the test fails both for a struct that is not gray and for
        // another class that is.
        EXPECT_EQ(item->foreground(0).color() == QColor(Qt::gray), isStruct) << item->text(0).toStdString();
    }

    // The expected text of the type column, with %1 standing for the member's type name. Brackets
    // mark an array and a star an object type, so an object array of DataMaterial reads
    // "[DataMaterial*]", while a lone struct shows its bare name.
    const std::vector<std::pair<MemberKind, const char*>> kinds = {
        { MemberKind_ObjectArray, "[%1*]" },
        { MemberKind_StructArray, "[%1]" },
        { MemberKind_Object, "%1*" },
        { MemberKind_Struct, "%1" },
        { MemberKind_Primitive, "%1" },
    };
    for (const auto& [kind, form] : kinds) {
        const auto [owner, member] = memberOfKind(kind);
        ASSERT_TRUE(member) << int(kind);
        QTreeWidgetItem* item = child(topLevel(owner), member->name);
        ASSERT_TRUE(item) << owner << "." << member->name;
        EXPECT_EQ(item->text(1), QString::fromLatin1(form).arg(QString::fromStdString(member->typeName)));
    }

    // "materials" of the document reads "[DataMaterial*]": a double click on it jumps to DataMaterial.
    QTreeWidgetItem* materials = child(topLevel("DataDocument"), "materials");
    ASSERT_TRUE(materials);
    ASSERT_EQ(materials->text(1), QStringLiteral("[DataMaterial*]"));
    // The member is made current first, so that a double click without effect can be told from one
    // that moves the selection. The signal is emitted directly, which needs no visible row to
    // click on.
    tree->setCurrentItem(materials);
    emit tree->itemDoubleClicked(materials, 0); // the name column: nothing
    EXPECT_EQ(tree->currentItem(), materials);
    emit tree->itemDoubleClicked(materials, 1);
    // The jump has to strip the brackets and the star from the text to find the class, and must
    // land on its top-level item, not on a copy nested under a base.
    EXPECT_EQ(tree->currentItem(), topLevel("DataMaterial"));
    EXPECT_TRUE(tree->currentItem()->isExpanded());
    // Each class is listed again under each of its registered ancestors.
    int nested = 0;
    for (const std::string& name : all)
        for (const std::string& base : DataTypeRegistry::instance().findClass(name)->bases())
            if (base != name && all.count(base)) {
                // Bases that are not listed themselves, and a class named as its own base, are
                // skipped. The count guards against a loop that passes because it compared
                // nothing.
                ++nested;
                EXPECT_TRUE(child(topLevel(base), name)) << base << " > " << name;
            }
    EXPECT_GT(nested, 0);
}

TEST_F(DataExplorerFixture, TheSelectorFollowsTheDocumentAndTheEditedTextureSet)
{
    make();
    EXPECT_EQ(explorer->materialComboBox()->count(), 0);
    state().setDocument(doc.document);
    EXPECT_EQ(comboTexts(), QStringList({ "Body", "Arm" }));
    // Opening a document fills the selector but shows no editor yet; that takes an edited stack or
    // a choice in the selector.
    EXPECT_FALSE(explorer->currentMaterialView());

    // A stack of the second texture set: its editor shows, its entry is marked and selected.
    state().setEditedStack(doc.otherStack);
    // The mark is part of the entry's text, so the row of the edited texture set is renamed while
    // the other keeps its plain name.
    EXPECT_EQ(comboTexts(), QStringList({ "Body", "Arm (current material)" }));
    EXPECT_EQ(explorer->materialComboBox()->currentIndex(), 1);
    QPointer<AbstractDataView> armView = explorer->currentMaterialView();
    ASSERT_TRUE(armView);
    EXPECT_EQ(armView->data(), doc.other);

    // Choosing the first entry by hand shows its editor; coming back to the second reuses the cached one.
    QTest::keyClick(explorer->materialComboBox(), Qt::Key_Up);
    ASSERT_TRUE(explorer->currentMaterialView());
    EXPECT_EQ(explorer->currentMaterialView()->data(), doc.material);
    // The second set's editor is hidden and not deleted; the same pointer coming back after
    // Key_Down proves the reuse.
    EXPECT_TRUE(armView->isHidden());
    QTest::keyClick(explorer->materialComboBox(), Qt::Key_Down);
    EXPECT_EQ(explorer->currentMaterialView(), armView.data());

    // Another project: every cached editor goes and the selector is refilled.
    TextureSetDocument another;
    // The name is changed before the document is set, so the refilled selector reads "Head" where
    // the former document had "Body".
    another.material.setPrimitive("sceneMaterialName", Primitive(std::string("Head")));
    state().setDocument(another.document);
    EXPECT_TRUE(armView.isNull());
    EXPECT_FALSE(explorer->currentMaterialView());
    EXPECT_EQ(comboTexts().first(), QStringLiteral("Head"));
    // A null document empties the selector, as when the project is closed.
    state().setDocument(Object());
    EXPECT_EQ(explorer->materialComboBox()->count(), 0);
}

TEST_F(DataExplorerFixture, TheEntitiesTreeIsEmptyUntilRefreshAndEachRefreshRebuildsItExpanded)
{
    make();
    // Building the explorer does not ask the source for a model; the first click on the button
    // does.
    EXPECT_FALSE(explorer->entitiesView()->model());
    auto* refresh
        = host.window.findChild<QDockWidget*>(QStringLiteral("PaintEntitiesExplorer"))->findChild<QPushButton*>();
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->text(), QStringLiteral("Refresh"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    QPointer<QAbstractItemModel> model = explorer->entitiesView()->model();
    ASSERT_TRUE(model);
    EXPECT_TRUE(explorer->entitiesView()->isExpanded(model->index(0, 0)));
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The view's former model is deleted by the refresh and does not pile up behind the new one.
    EXPECT_TRUE(model.isNull());
    const QModelIndex scene = explorer->entitiesView()->model()->index(0, 0);
    EXPECT_TRUE(explorer->entitiesView()->isExpanded(scene));
    // "mesh 2" shows that the source built a second model, since the fake counts its builds from
    // 1.
    EXPECT_EQ(scene.model()->index(0, 0, scene).data().toString(), QStringLiteral("mesh 2"));
}

TEST_F(DataExplorerFixture, TheEntitiesTreeListsThePaintEditorsRecordsOnceThereAreSome)
{
    // Locals are destroyed in reverse order, so the world outlives the records made in it. The
    // source's lambda captures the pointer by reference and reads it at each refresh, so records
    // created later are found without a new source.
    ecs::World world;
    std::unique_ptr<ApplicationEntity> application;
    PaintEntitiesTreeSource source([&] { return application.get(); });
    DataExplorer records(&source);
    records.refreshEntities();
    EXPECT_FALSE(records.entitiesView()->model()) << "no records yet";

    application = std::make_unique<ApplicationEntity>(world);
    application->project = std::make_unique<ProjectEntity>(world, application.get());
    records.refreshEntities();
    const QAbstractItemModel* model = records.entitiesView()->model();
    ASSERT_TRUE(model);
    // QTreeView::setModel does not take ownership, so the parent is what ties the model's lifetime
    // to the view.
    EXPECT_EQ(model->parent(), records.entitiesView()) << "the view owns the model";
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(root.data().toString(), QStringLiteral("application"));
    // Under a record, row 0 is its id and the project is found at row 2.
    EXPECT_EQ(model->index(0, 0, root).data().toString(), QStringLiteral("id: %1").arg(application->entity.entity()));
    const QModelIndex project = model->index(2, 0, root);
    EXPECT_EQ(project.data().toString(), QStringLiteral("project"));
    // The project lies one level below the root, so this checks that the expansion reaches past
    // the top level.
    EXPECT_TRUE(records.entitiesView()->isExpanded(project));
}

} // namespace
} // namespace Qvx
