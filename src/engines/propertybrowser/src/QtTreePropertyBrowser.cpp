/*
 * Shows properties as rows of a two-column tree, with the name on the left and either an editor or
 * the value text on the right. Adding a property inserts its row and, recursively, those of its
 * sub-properties, and watches each manager met on the way. From then on the managers' signals
 * drive the view: a change refreshes the row and a deletion removes it. Factories are looked up
 * while a row is inserted, so setFactory has to come before addProperty.
 */
#include "engines/propertybrowser/src/QtTreePropertyBrowser.h"

#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

struct QtTreePropertyBrowser::Impl_
{
    QtTreePropertyBrowser* browser = nullptr;
    QTreeWidget* tree = nullptr;
    QList<QtProperty*> topLevel;
    QMap<QtProperty*, QTreeWidgetItem*> items;
    // Guarded pointers, so an editor destroyed elsewhere reads as null instead of dangling.
    QMap<QtProperty*, QPointer<QWidget>> editors;
    QMap<QtAbstractPropertyManager*, QtAbstractEditorFactoryBase*> factories;
    // Managers already connected; several properties share one manager, and a second connection
    // would repeat each refresh.
    QSet<QtAbstractPropertyManager*> watched;

    void insert(QtProperty* property, QTreeWidgetItem* parent);
    void remove(QtProperty* property);
    void refresh(QtProperty* property)
    {
        QTreeWidgetItem* item = items.value(property);
        // A watched manager reports on all its properties, including those without a row here.
        if (!item)
            return;
        item->setText(0, property->propertyName());
        item->setToolTip(0, property->toolTip());
        item->setDisabled(!property->isEnabled());
        // An editor covers this column and shows the value itself, so text is written only for
        // rows without one.
        if (!editors.value(property))
            item->setText(1, property->valueText());
    }
    void watch(QtAbstractPropertyManager* manager);
};

void QtTreePropertyBrowser::Impl_::watch(QtAbstractPropertyManager* manager)
{
    if (watched.contains(manager))
        return;
    watched.insert(manager);
    QObject::connect(manager, &QtAbstractPropertyManager::propertyChanged, browser,
        [this](QtProperty* property) { refresh(property); });
    QObject::connect(manager, &QtAbstractPropertyManager::propertyDestroyed, browser,
        [this](QtProperty* property) { remove(property); });
    QObject::connect(manager, &QObject::destroyed, browser, [this, manager] { watched.remove(manager); });
}

void QtTreePropertyBrowser::Impl_::insert(QtProperty* property, QTreeWidgetItem* parent)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    items.insert(property, item);
    watch(property->propertyManager());
    // The sub-properties of a size belong to its inner int manager, so they get editors only if
    // that manager has a factory of its own here. Without a factory, or when it returns null, the
    // row shows text.
    if (QtAbstractEditorFactoryBase* factory = factories.value(property->propertyManager()))
        if (QWidget* editor = factory->createEditor(property, tree->viewport())) {
            editors.insert(property, editor);
            tree->setItemWidget(item, 1, editor);
        }
    // Comes after the editor is recorded, because refresh decides by it whether to write the value
    // text.
    refresh(property);
    for (QtProperty* sub : property->subProperties())
        insert(sub, item);
    item->setExpanded(true);
}

void QtTreePropertyBrowser::Impl_::remove(QtProperty* property)
{
    // Taken out first, so a later signal for the same property finds no row and returns.
    QTreeWidgetItem* item = items.take(property);
    if (!item)
        return;
    topLevel.removeAll(property);
    // Children go first, since deleting an item also deletes its child items and would leave their
    // entries in the map dangling.
    for (QtProperty* sub : property->subProperties())
        remove(sub);
    if (QWidget* editor = editors.take(property))
        delete editor;
    delete item;
}

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    // Needed before any property is added, as watch uses the browser as the context of its
    // connections.
    impl_->browser = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->tree = new QTreeWidget(this);
    impl_->tree->setColumnCount(2);
    impl_->tree->setHeaderLabels({ tr("Property"), tr("Value") });
    impl_->tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(impl_->tree);
}

// The connected lambdas use Impl_, which is freed before the QObject base drops its connections,
// so they are cut here first.
QtTreePropertyBrowser::~QtTreePropertyBrowser()
{
    // The editors belong to their factories' book-keeping; they go with the tree.
    for (QtAbstractPropertyManager* manager : impl_->watched)
        disconnect(manager, nullptr, this, nullptr);
}

void QtTreePropertyBrowser::addProperty(QtProperty* property)
{
    if (!property || impl_->items.contains(property))
        return;
    impl_->topLevel.append(property);
    impl_->insert(property, nullptr);
}

QList<QtProperty*> QtTreePropertyBrowser::properties() const
{
    return impl_->topLevel;
}

QTreeWidget* QtTreePropertyBrowser::treeWidget() const
{
    return impl_->tree;
}

QTreeWidgetItem* QtTreePropertyBrowser::itemOf(QtProperty* property) const
{
    return impl_->items.value(property);
}

QWidget* QtTreePropertyBrowser::editorOf(QtProperty* property) const
{
    return impl_->editors.value(property);
}

// Replaces an earlier factory for the manager; rows already shown keep the editors they have.
void QtTreePropertyBrowser::setFactory(QtAbstractPropertyManager* manager, QtAbstractEditorFactoryBase* factory)
{
    impl_->factories.insert(manager, factory);
}
