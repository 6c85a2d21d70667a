/*
 * Builds four debug views in docks and keeps them in step with the application state. K7AppState's
 * signals drive it: a document change drops the texture-set editors and refills the combo box, a
 * stack change shows the editor of the stack's parent, and an action change replaces the tool
 * view. A choice in the combo box ends in the same showMaterial as a stack change. The slots share
 * the widgets, the document and the edit controllers held in Impl_.
 */
#include "k7paint/src/DataExplorer.h"

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "datautils/src/MaterialPresenter.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataController.h"
#include "dataviews/src/DataViewFactory.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7paint/src/ShellHost.h"
#include "k7paint/src/UIModes.h"
#include "utils/src/SignalConnections.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Qvx {

namespace {

constexpr int kBothModes = EDITION_MODE | VISUALISATION_MODE;

// Without a shell host this returns null and `content` stays a parentless widget, which the
// explorer's destructor still deletes.
QDockWidget* dock(QWidget* content, int modes)
{
    ShellHost* host = ShellHost::current();
    return host ? host->addDockWidget(content, Qt::LeftDockWidgetArea, modes, QString(), 0) : nullptr;
}

// Marks the kind around the type name: for Foo an object array gives "[Foo*]", a struct array
// "[Foo]", a single object "Foo*", other kinds plain "Foo". onDblClickConcreteItem strips these
// same characters, so a new mark must be added there too.
QString memberTypeText(const DataMemberType& member)
{
    const QString type = QString::fromStdString(member.typeName);
    switch (member.kind) {
    case MemberKind_ObjectArray:
        return QStringLiteral("[%1*]").arg(type);
    case MemberKind_StructArray:
        return QStringLiteral("[%1]").arg(type);
    case MemberKind_Object:
        return QStringLiteral("%1*").arg(type);
    default:
        return type;
    }
}

// Under `parent` (the invisible root for the implicit root class): each class derived from `type` with its own
// subtree, then the members of `type`.
void fillClassTree(const DataTypeRegistry& registry, const DataClassType& type, QTreeWidgetItem* parent)
{
    for (const std::string& name : registry.derivedClasses(type.name())) {
        const DataClassType* derived = registry.findClass(name);
        if (!derived)
            continue;
        auto* item = new QTreeWidgetItem(QStringList { QString::fromStdString(name) });
        if (derived->isStructClass())
            item->setForeground(0, QBrush(Qt::gray));
        parent->addChild(item);
        fillClassTree(registry, *derived, item);
    }
    for (const auto& [name, member] : type.members())
        parent->addChild(new QTreeWidgetItem(QStringList { QString::fromStdString(name), memberTypeText(member) }));
}

} // namespace

EntityTreeSource::~EntityTreeSource() = default;

struct DataExplorer::Impl_
{
    explicit Impl_(EntityTreeSource* source)
        : entities(source)
    {
    }

    // Not owned and may be null; refreshEntities calls it each time, so it must live as long as
    // the explorer.
    EntityTreeSource* entities;
    // Each one deleted with the explorer; a dock that went first already took its content with it.
    QPointer<QTreeWidget> classTree;
    QPointer<QWidget> documentExplorer;
    QPointer<QFrame> entitiesExplorer;
    QPointer<AbstractDataView> toolView;
    // This box and subLayout belong to documentExplorer, entitiesView to entitiesExplorer; the
    // plain pointers hold only while those widgets live.
    QComboBox* comboBox = nullptr;
    QVBoxLayout* subLayout = nullptr;
    QTreeView* entitiesView = nullptr;
    // One editor per texture set of the open document, children of the document explorer.
    QMap<quint64, QPointer<AbstractDataView>> materialViews;
    QPointer<AbstractDataView> currentMaterialView;
    // Replaced on each showMaterial, because a controller is made for one undo stack;
    // toolController is made once.
    std::unique_ptr<DataController> materialController;
    std::unique_ptr<DataController> toolController;
    Object document;

    void buildDocumentExplorer()
    {
        documentExplorer = new QWidget();
        documentExplorer->resize(302, 287);
        auto* layout = new QVBoxLayout(documentExplorer);
        layout->setObjectName(QStringLiteral("verticalLayout_2"));
        layout->setSpacing(4);
        layout->setContentsMargins(4, 4, 4, 4);
        comboBox = new QComboBox(documentExplorer);
        comboBox->setObjectName(QStringLiteral("materialComboBox"));
        layout->addWidget(comboBox);
        subLayout = new QVBoxLayout();
        subLayout->setObjectName(QStringLiteral("subLayout"));
        layout->addLayout(subLayout);
        documentExplorer->setObjectName(QStringLiteral("DocumentExplorer"));
        documentExplorer->setWindowTitle(QStringLiteral("Document Explorer"));
    }

    void buildEntitiesExplorer(DataExplorer* explorer)
    {
        entitiesExplorer = new QFrame();
        entitiesExplorer->setObjectName(QStringLiteral("PaintEntitiesExplorer"));
        entitiesExplorer->setWindowTitle(QStringLiteral("Paint Entities Explorer"));
        auto* layout = new QVBoxLayout(entitiesExplorer);
        auto* refresh = new QPushButton(QStringLiteral("Refresh"), entitiesExplorer);
        entitiesView = new QTreeView(entitiesExplorer);
        entitiesView->header()->hide();
        layout->addWidget(refresh);
        layout->addWidget(entitiesView);
        QObject::connect(refresh, &QPushButton::clicked, explorer, &DataExplorer::refreshEntities);
    }

    void refreshMaterialList()
    {
        // clear() and the first addItem() change the current index. Unblocked, that would call
        // onMaterialSelected and open an editor in the middle of the refill.
        const QSignalBlocker blocker(comboBox);
        comboBox->clear();
        if (document.isNull())
            return;
        const Object edited = K7AppState::instance()->editedMaterial();
        const auto [begin, end] = document.objects("materials");
        for (auto it = begin; it != end; ++it) {
            const Object material = *it;
            QString text = MaterialPresenter(material).sceneMaterialName();
            if (!edited.isNull() && edited.uid() == material.uid())
                text += DataExplorer::tr(" (current material)");
            // The uid is stored as user data: onMaterialSelected reads it back to find the object,
            // and showMaterial searches for it, so both sides must keep the type quint64.
            comboBox->addItem(QIcon(), text, QVariant::fromValue<quint64>(material.uid()));
        }
    }

    // Shows the editor of one texture set, creating it on first use. Editors stay in materialViews
    // until the document changes, so going back to a set reuses its widget.
    void showMaterial(const Object& material)
    {
        const quint64 uid = material.uid();
        // operator[] adds a null entry for a new uid, and the reference stores the created view
        // straight into the map. A view deleted elsewhere also reads as null and is built again.
        QPointer<AbstractDataView>& view = materialViews[uid];
        if (!view) {
            view = DataViewFactory::instance().create(material, nullptr, true);
            subLayout->addWidget(view);
        }
        if (currentMaterialView && currentMaterialView != view)
            currentMaterialView->hide();
        view->show();
        currentMaterialView = view;
        // The assignment destroys the previous controller, so even a reused view has to be
        // connected again.
        materialController = std::make_unique<DataController>(K7AppState::instance()->undoStackFor(material));
        connectSlotsByName(view, materialController.get());
        // Moving the index must not call onMaterialSelected, which would enter showMaterial again
        // for the same set. A uid missing from the list gives -1, which leaves no entry selected.
        const QSignalBlocker blocker(comboBox);
        comboBox->setCurrentIndex(comboBox->findData(QVariant::fromValue<quint64>(uid), Qt::UserRole));
    }
};

DataExplorer::DataExplorer(EntityTreeSource* entities, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>(entities))
{
    impl_->classTree = new QTreeWidget();
    impl_->classTree->setColumnCount(2);
    impl_->classTree->setHeaderLabels({ tr("Name"), tr("Type") });
    connect(impl_->classTree.data(), &QTreeWidget::itemDoubleClicked, this, &DataExplorer::onDblClickConcreteItem);

    K7AppState* state = K7AppState::instance();
    connect(state, &K7AppState::documentChanged, this, &DataExplorer::onDocumentChanged);
    connect(state, &K7AppState::editedStackChanged, this, &DataExplorer::onEditedStackChanged);
    connect(state, &K7AppState::editedActionChanged, this, &DataExplorer::onEditedActionChanged);

    impl_->buildDocumentExplorer();
    dock(impl_->documentExplorer, kBothModes);
    connect(impl_->comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &DataExplorer::onMaterialSelected);

    // Tool views edit without undo: an action's editor is a developer's probe, not a document edit.
    impl_->toolController = std::make_unique<DataController>(nullptr);

    const DataTypeRegistry& registry = DataTypeRegistry::instance();
    fillClassTree(registry, DataClassType::contentBase(), impl_->classTree->invisibleRootItem());
    // Done after the fill, since the width is measured from the items present.
    impl_->classTree->resizeColumnToContents(0);
    impl_->classTree->setObjectName(QStringLiteral("ConcreteDataExplorer"));
    impl_->classTree->setWindowTitle(tr("Concrete Data Explorer"));
    if (ShellHost* host = ShellHost::current())
        host->addDockWidget(impl_->classTree, Qt::RightDockWidgetArea, kBothModes, QString(), 0);

    impl_->buildEntitiesExplorer(this);
    dock(impl_->entitiesExplorer, kBothModes);

    // A document opened before the explorer is shown at once.
    if (state->hasDocument())
        onDocumentChanged();
}

// The widgets go while impl_ and its controllers still exist, as impl_ is destroyed after this
// body. The texture-set editors are children of documentExplorer and go with it.
DataExplorer::~DataExplorer()
{
    delete impl_->toolView.data();
    delete impl_->documentExplorer.data();
    delete impl_->entitiesExplorer.data();
    delete impl_->classTree.data();
}

QTreeWidget* DataExplorer::classTree() const
{
    return impl_->classTree;
}

QComboBox* DataExplorer::materialComboBox() const
{
    return impl_->comboBox;
}

AbstractDataView* DataExplorer::currentMaterialView() const
{
    return impl_->currentMaterialView;
}

AbstractDataView* DataExplorer::toolView() const
{
    return impl_->toolView;
}

QTreeView* DataExplorer::entitiesView() const
{
    return impl_->entitiesView;
}

// Installs the new model before deleting the old one, so the view never points at a deleted model.
// This relies on buildModel() returning a fresh model: the same one twice would be deleted while
// shown. Without a source, or with a null model, the tree becomes empty.
void DataExplorer::refreshEntities()
{
    QAbstractItemModel* previous = impl_->entitiesView->model();
    QAbstractItemModel* model = impl_->entities ? impl_->entities->buildModel() : nullptr;
    // setModel() does not take ownership, so the view is made the parent and deletes the last
    // model with itself.
    if (model)
        model->setParent(impl_->entitiesView);
    impl_->entitiesView->setModel(model);
    delete previous;
    impl_->entitiesView->expandAll();
}

// Editors of the previous document go before the controller they were connected to. None is opened
// here: the next stack change or combo box choice does that.
void DataExplorer::onDocumentChanged()
{
    impl_->document = K7AppState::instance()->document();
    for (const QPointer<AbstractDataView>& view : std::as_const(impl_->materialViews))
        delete view.data();
    impl_->materialViews.clear();
    impl_->currentMaterialView = nullptr;
    impl_->materialController.reset();
    impl_->refreshMaterialList();
}

// The list is refilled first, because the "(current material)" mark may have moved and
// showMaterial looks up its entry there. A null stack leaves the shown editor as it is.
void DataExplorer::onEditedStackChanged(const Object& stack)
{
    impl_->refreshMaterialList();
    if (!stack.isNull())
        impl_->showMaterial(stack.parent());
}

void DataExplorer::onEditedActionChanged(const Object& object)
{
    // The old view goes first, so that its dock is free for the new one.
    delete impl_->toolView.data();
    if (object.isNull())
        return;
    AbstractDataView* view = DataViewFactory::instance().create(object, nullptr, true);
    view->setObjectName(QStringLiteral("ToolExplorer"));
    view->setWindowTitle(QStringLiteral("Tool Explorer"));
    impl_->toolView = view;
    dock(view, EDITION_MODE);
    connectSlotsByName(view, impl_->toolController.get());
}

void DataExplorer::onDblClickConcreteItem(QTreeWidgetItem* item, int column)
{
    if (!item || column != 1)
        return;
    // Strips the marks that memberTypeText added, so "[Foo*]" becomes "Foo" and can be compared
    // with class names in column 0.
    QString type = item->text(1);
    type.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('*'));
    const QList<QTreeWidgetItem*> found
        = impl_->classTree->findItems(type, Qt::MatchExactly | Qt::MatchCaseSensitive, 0);
    if (found.isEmpty())
        return;
    impl_->classTree->setCurrentItem(found.first());
    found.first()->setExpanded(true);
}

// Shows the chosen texture set without changing which one the application edits. Index -1, which
// an emptied box reports, is ignored, and so is a uid that the document's context does not find.
void DataExplorer::onMaterialSelected(int index)
{
    if (index < 0 || impl_->document.isNull())
        return;
    const quint64 uid = impl_->comboBox->itemData(index, Qt::UserRole).toULongLong();
    DataContext* context = impl_->document.context();
    const Object material = context ? context->findObject(uid) : Object();
    if (!material.isNull())
        impl_->showMaterial(material);
}

} // namespace Qvx
