#pragma once

// The parameter set of one baker: a tree of typed, labelled properties under a root group, each reachable by
// an identifier, with a recorded default value, attributes and change reports.
//
// A bag belongs to the thread that made it and has no lock: a bake reads its values while nothing edits it.
// Every property is made by, and owned by, the bag's own manager, which the bag deletes with itself; property
// pointers taken from a bag are invalid once it is gone.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QVariant>
#include <memory>

class QtProperty;
class QtVariantProperty;
class QtVariantPropertyManager;

namespace Qvx::Properties {

class VariantManager;

class Bag : public QObject
{
    Q_OBJECT

public:
    // A byte string; the empty one means "no identifier".
    using PropertyID = QByteArray;

    explicit Bag(const QString& name, QObject* parent = nullptr);
    ~Bag() override;

    // Runs defineProperties once, with change handling cut: the definitions set their values without
    // reactions or signals. Later calls do nothing.
    void init();
    void initialize() { init(); }
    bool isDefined() const;

    // A property of the type labelled `label`; a non-empty id names it (an id given again names the newer
    // one); a non-null parent gets it as its last sub-property. Null for a type the manager does not support.
    QtVariantProperty* addProperty(int type, const PropertyID& id, QtProperty* parent, const QString& label);
    QtVariantProperty* rootProperty() const;

    bool hasProperty(const PropertyID& id) const;
    bool contains(const PropertyID& id) const { return hasProperty(id); }
    // Every registered id in byte order, also of properties outside the tree.
    QList<PropertyID> propertyIds() const;
    QtVariantProperty* property(const PropertyID& id) const;
    PropertyID propertyId(const QtProperty* property) const;

    // Invalid for an unregistered id.
    QVariant value(const PropertyID& id) const;
    // Sets the value and records it as the id's default; an unregistered id is ignored.
    void setValue(const PropertyID& id, const QVariant& value);
    // Sets the value only; the default stays.
    void setPropertyValue(const PropertyID& id, const QVariant& value);
    QVariant defaultValue(const PropertyID& id) const;
    // Records the default only; the property keeps its value.
    void setDefaultValue(const PropertyID& id, const QVariant& value);
    // Every id with a default and a property gets its default again, in byte order of the ids.
    void resetToDefaults();

    QVariant attributeValue(const PropertyID& id, const QString& attribute) const;
    void setAttribute(const PropertyID& id, const QString& attribute, const QVariant& value);

    QtVariantPropertyManager* manager() const;
    // The same manager, with the file-path types and free attributes.
    VariantManager* propertyManager() const;

signals:
    void valueChanged(Qvx::Properties::Bag::PropertyID id, QVariant value);

protected:
    // Declares the properties; overrides call their base's version first.
    virtual void defineProperties();
    // The reaction to a changed value, run before valueChanged; overrides call their base's version first.
    virtual void handleValueChanged(const PropertyID& id, const QVariant& value);
    void updateProperties(const PropertyID& id, const QVariant& value) { handleValueChanged(id, value); }

private slots:
    void onValueChanged_(QtProperty* property, const QVariant& value);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::Properties
