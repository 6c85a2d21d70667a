#pragma once

#include "engines/propertybrowser/src/QtPropertyBrowser.h"

#include <QWidget>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

// A two-column property sheet: each property's name, and its value as text or, where a factory is set for
// its manager, the factory's editor in the value cell. Sub-properties are child rows.
class QtTreePropertyBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit QtTreePropertyBrowser(QWidget* parent = nullptr);
    ~QtTreePropertyBrowser() override;

    template <class Manager> void setFactoryForManager(Manager* manager, QtAbstractEditorFactory<Manager>* factory)
    {
        factory->addPropertyManager(manager);
        setFactory(manager, factory);
    }
    void addProperty(QtProperty* property);
    QList<QtProperty*> properties() const;
    QTreeWidget* treeWidget() const;
    // The row of `property`, null when it is not shown.
    QTreeWidgetItem* itemOf(QtProperty* property) const;
    // The editor in the value cell of `property`, null without one.
    QWidget* editorOf(QtProperty* property) const;

private:
    void setFactory(QtAbstractPropertyManager* manager, QtAbstractEditorFactoryBase* factory);
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};
