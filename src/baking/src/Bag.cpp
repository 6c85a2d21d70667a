/*
 * Keeps a baker's properties in a manager and ties them to their identifiers by a map in either
 * direction. A write goes to the manager, whose valueChanged signal comes back to onValueChanged_;
 * there the property is turned into its id, handleValueChanged reacts and the bag's own signal
 * follows. Defaults are kept beside the values, and resetToDefaults writes them back along that
 * same path. init is a separate step after construction because defineProperties is virtual and
 * the base constructor would not reach an override.
 */
#include "baking/src/Bag.h"

#include "baking/src/VariantManager.h"

#include <memory>

namespace Qvx::Properties {

struct Bag::Impl_
{
    // Deleted with the bag, and with it every property it made.
    std::unique_ptr<VariantManager> manager;
    // Made without an id, so property() cannot find it and its changes are not reported.
    QtVariantProperty* root = nullptr;
    QMap<PropertyID, QtVariantProperty*> byId;
    QMap<const QtProperty*, PropertyID> ids;
    // Each key is also in byId: setValue and setDefaultValue check the id before they write here.
    QMap<PropertyID, QVariant> defaults;
    bool defined = false;
};

Bag::Bag(const QString& name, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>())
{
    // The signal names the typedef; queued connections and signal spies look it up by that name.
    static const int registered = qRegisterMetaType<PropertyID>("Qvx::Properties::Bag::PropertyID");
    Q_UNUSED(registered);
    impl_->manager = std::make_unique<VariantManager>();
    impl_->root = impl_->manager->addProperty(QtVariantPropertyManager::groupTypeId(), name);
    connect(impl_->manager.get(), &QtVariantPropertyManager::valueChanged, this, &Bag::onValueChanged_);
}

Bag::~Bag()
{
    // The manager's own signals must not reach a half-destroyed bag.
    disconnect(impl_->manager.get(), nullptr, this, nullptr);
}

void Bag::init()
{
    if (impl_->defined)
        return;
    disconnect(impl_->manager.get(), &QtVariantPropertyManager::valueChanged, this, &Bag::onValueChanged_);
    defineProperties();
    connect(impl_->manager.get(), &QtVariantPropertyManager::valueChanged, this, &Bag::onValueChanged_);
    // Set after the definitions, so isDefined is still false while defineProperties runs.
    impl_->defined = true;
}

bool Bag::isDefined() const
{
    return impl_->defined;
}

QtVariantProperty* Bag::addProperty(int type, const PropertyID& id, QtProperty* parent, const QString& label)
{
    QtVariantProperty* created = impl_->manager->addProperty(type, label);
    if (!created)
        return nullptr;
    if (!id.isEmpty()) {
        impl_->byId.insert(id, created);
        // The reverse map lets onValueChanged_ name a property that the manager reports by pointer
        // alone.
        impl_->ids.insert(created, id);
    }
    if (parent)
        parent->addSubProperty(created);
    return created;
}

QtVariantProperty* Bag::rootProperty() const
{
    return impl_->root;
}

bool Bag::hasProperty(const PropertyID& id) const
{
    return impl_->byId.contains(id);
}

QList<Bag::PropertyID> Bag::propertyIds() const
{
    return impl_->byId.keys();
}

QtVariantProperty* Bag::property(const PropertyID& id) const
{
    return impl_->byId.value(id, nullptr);
}

Bag::PropertyID Bag::propertyId(const QtProperty* property) const
{
    return impl_->ids.value(property);
}

QVariant Bag::value(const PropertyID& id) const
{
    QtVariantProperty* found = property(id);
    return found ? impl_->manager->value(found) : QVariant();
}

void Bag::setValue(const PropertyID& id, const QVariant& value)
{
    QtVariantProperty* found = property(id);
    if (!found)
        return;
    impl_->manager->setValue(found, value);
    // The default is the value as passed, recorded after the manager's signal: a reaction to this
    // change still sees the earlier default.
    impl_->defaults.insert(id, value);
}

void Bag::setPropertyValue(const PropertyID& id, const QVariant& value)
{
    if (QtVariantProperty* found = property(id))
        impl_->manager->setValue(found, value);
}

QVariant Bag::defaultValue(const PropertyID& id) const
{
    return impl_->defaults.value(id);
}

void Bag::setDefaultValue(const PropertyID& id, const QVariant& value)
{
    if (hasProperty(id))
        impl_->defaults.insert(id, value);
}

void Bag::resetToDefaults()
{
    // A copy: a reaction may record defaults while this walks.
    const QMap<PropertyID, QVariant> defaults = impl_->defaults;
    // Each write can set off a reaction. If resetting "a" makes a reaction change "b", the walk
    // reaches "b" later and its default wins.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        setPropertyValue(it.key(), it.value());
}

QVariant Bag::attributeValue(const PropertyID& id, const QString& attribute) const
{
    QtVariantProperty* found = property(id);
    return found ? impl_->manager->attributeValue(found, attribute) : QVariant();
}

void Bag::setAttribute(const PropertyID& id, const QString& attribute, const QVariant& value)
{
    if (QtVariantProperty* found = property(id))
        impl_->manager->setAttribute(found, attribute, value);
}

QtVariantPropertyManager* Bag::manager() const
{
    return impl_->manager.get();
}

VariantManager* Bag::propertyManager() const
{
    return impl_->manager.get();
}

void Bag::defineProperties() { }

void Bag::handleValueChanged(const PropertyID&, const QVariant&) { }

void Bag::onValueChanged_(QtProperty* property, const QVariant& value)
{
    const PropertyID id = propertyId(property);
    if (id.isEmpty())
        return;
    // A reaction may set other properties; their signals go out from inside this call, before the
    // one for this change.
    handleValueChanged(id, value);
    emit valueChanged(id, value);
}

} // namespace Qvx::Properties
