#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class QWidget;
class QtAbstractPropertyManager;

// One row of a property sheet: a name, a tool tip, an enabled state and sub-properties; its value lives in
// the manager that created it, which also deletes it. Deleting a property takes it out of its manager.
class QtProperty
{
public:
    virtual ~QtProperty();

    QtAbstractPropertyManager* propertyManager() const { return manager_; }
    QString propertyName() const { return name_; }
    void setPropertyName(const QString& name);
    QString toolTip() const { return toolTip_; }
    void setToolTip(const QString& toolTip);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    QList<QtProperty*> subProperties() const { return subProperties_; }
    void addSubProperty(QtProperty* property);
    void removeSubProperty(QtProperty* property);
    QString valueText() const;

protected:
    explicit QtProperty(QtAbstractPropertyManager* manager);
    // Tells the manager's observers that something shown of the property changed.
    void propertyChanged();

private:
    friend class QtAbstractPropertyManager;
    QtAbstractPropertyManager* manager_;
    QString name_;
    QString toolTip_;
    bool enabled_ = true;
    QList<QtProperty*> subProperties_;
    QList<QtProperty*> parents_;
};

// Creates, owns and values properties of one kind. Subclasses keep the values and initialise each property.
class QtAbstractPropertyManager : public QObject
{
    Q_OBJECT

public:
    explicit QtAbstractPropertyManager(QObject* parent = nullptr);
    ~QtAbstractPropertyManager() override;

    QSet<QtProperty*> properties() const;
    void clear();
    QtProperty* addProperty(const QString& name = QString());
    virtual QString valueText(const QtProperty* property) const;

signals:
    void propertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void propertyChanged(QtProperty* property);
    void propertyRemoved(QtProperty* property, QtProperty* parent);
    void propertyDestroyed(QtProperty* property);

protected:
    virtual void initializeProperty(QtProperty* property) = 0;
    virtual void uninitializeProperty(QtProperty* property);
    virtual QtProperty* createProperty();

private:
    friend class QtProperty;
    QSet<QtProperty*> properties_;
};

// The part of an editor factory the browser sees: an editor for any property of a known manager.
class QtAbstractEditorFactoryBase : public QObject
{
    Q_OBJECT

public:
    // Null when the property's manager is not one of this factory's.
    virtual QWidget* createEditor(QtProperty* property, QWidget* parent) = 0;

protected:
    explicit QtAbstractEditorFactoryBase(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    virtual void breakConnection(QtAbstractPropertyManager* manager) = 0;
};

// An editor factory for the properties of managers of type Manager.
template <class Manager> class QtAbstractEditorFactory : public QtAbstractEditorFactoryBase
{
public:
    explicit QtAbstractEditorFactory(QObject* parent = nullptr)
        : QtAbstractEditorFactoryBase(parent)
    {
    }

    QWidget* createEditor(QtProperty* property, QWidget* parent) override
    {
        Manager* manager = propertyManager(property);
        return manager ? createEditor(manager, property, parent) : nullptr;
    }
    void addPropertyManager(Manager* manager)
    {
        if (!manager || managers_.contains(manager))
            return;
        managers_.insert(manager);
        connectPropertyManager(manager);
        QObject::connect(manager, &QObject::destroyed, this, [this, manager] { managers_.remove(manager); });
    }
    void removePropertyManager(Manager* manager)
    {
        if (!managers_.remove(manager))
            return;
        QObject::disconnect(manager, &QObject::destroyed, this, nullptr);
        disconnectPropertyManager(manager);
    }
    QSet<Manager*> propertyManagers() const { return managers_; }
    Manager* propertyManager(QtProperty* property) const
    {
        auto* manager = static_cast<Manager*>(property ? property->propertyManager() : nullptr);
        return managers_.contains(manager) ? manager : nullptr;
    }

protected:
    virtual void connectPropertyManager(Manager* manager) = 0;
    virtual QWidget* createEditor(Manager* manager, QtProperty* property, QWidget* parent) = 0;
    virtual void disconnectPropertyManager(Manager* manager) = 0;
    void breakConnection(QtAbstractPropertyManager* manager) override
    {
        for (Manager* each : managers_)
            if (each == manager) {
                removePropertyManager(each);
                return;
            }
    }

private:
    QSet<Manager*> managers_;
};

// The book-keeping of a factory's editors: the editors of each property and the property of each editor.
template <class Editor> class EditorFactoryPrivate
{
public:
    using EditorList = QList<Editor*>;

    void initializeEditor(QtProperty* property, Editor* editor)
    {
        createdEditors[property].append(editor);
        editorToProperty.insert(editor, property);
    }
    void slotEditorDestroyed(QObject* object)
    {
        for (auto it = editorToProperty.begin(); it != editorToProperty.end(); ++it) {
            if (static_cast<QObject*>(it.key()) != object)
                continue;
            QtProperty* property = it.value();
            EditorList& editors = createdEditors[property];
            editors.removeAll(it.key());
            if (editors.isEmpty())
                createdEditors.remove(property);
            editorToProperty.erase(it);
            return;
        }
    }

    QMap<QtProperty*, EditorList> createdEditors;
    QMap<Editor*, QtProperty*> editorToProperty;
};

Q_DECLARE_METATYPE(QtProperty*)
