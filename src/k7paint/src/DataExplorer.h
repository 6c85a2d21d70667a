#pragma once

#include "data/src/Object.h"

#include <QObject>
#include <memory>

class QAbstractItemModel;
class QComboBox;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace Qvx {

class AbstractDataView;

// What the paint entities explorer lists: a fresh item model of the paint editor's entities on each call
// (the caller takes it). Null until the paint editor has an entity inspector.
class EntityTreeSource
{
public:
    virtual ~EntityTreeSource();
    virtual QAbstractItemModel* buildModel() = 0;
};

// The developer's raw views of the application's reflected data ("--debug" only), each in a dock: the open
// document's texture sets in the generic tree editor, the registered data classes with their members, the
// paint editor's entities, and the edited action (edition mode only). Main thread only.
class DataExplorer : public QObject
{
    Q_OBJECT

public:
    explicit DataExplorer(EntityTreeSource* entities = nullptr, QObject* parent = nullptr);
    ~DataExplorer() override;

    QTreeWidget* classTree() const;
    QComboBox* materialComboBox() const;
    // The texture-set editor shown now, or null.
    AbstractDataView* currentMaterialView() const;
    // The edited action's editor, or null.
    AbstractDataView* toolView() const;
    QTreeView* entitiesView() const;
    // Rebuilds the entities tree, fully expanded ("Refresh").
    void refreshEntities();

private slots:
    void onDocumentChanged();
    void onEditedStackChanged(const Qvx::Object& stack);
    void onEditedActionChanged(const Qvx::Object& object);
    void onDblClickConcreteItem(QTreeWidgetItem* item, int column);
    void onMaterialSelected(int index);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
