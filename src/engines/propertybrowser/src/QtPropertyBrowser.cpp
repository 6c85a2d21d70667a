/*
 * Links properties into a tree and reports their changes: a setter on a property speaks through
 * the signals of the manager that created it, and parent and child each hold the link. addProperty
 * makes a property, registers it and lets the subclass initialise it; deletion undoes this through
 * uninitializeProperty. Since that is a virtual call, a subclass that overrides it has to call
 * clear() in its own destructor, before its part of the object is gone.
 */
#include "engines/propertybrowser/src/QtPropertyBrowser.h"

QtProperty::QtProperty(QtAbstractPropertyManager* manager)
    : manager_(manager)
{
}

QtProperty::~QtProperty()
{
    // Deleting a property takes it out of its manager.
    if (manager_->properties_.remove(this)) {
        // Sent before uninitializeProperty and the unlinking below, so a listener can still walk
        // the sub-properties.
        emit manager_->propertyDestroyed(this);
        manager_->uninitializeProperty(this);
    }
    for (QtProperty* parent : parents_)
        parent->subProperties_.removeAll(this);
    for (QtProperty* sub : subProperties_)
        sub->parents_.removeAll(this);
}

void QtProperty::setPropertyName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    propertyChanged();
}

void QtProperty::setToolTip(const QString& toolTip)
{
    if (toolTip == toolTip_)
        return;
    toolTip_ = toolTip;
    propertyChanged();
}

void QtProperty::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    propertyChanged();
}

void QtProperty::addSubProperty(QtProperty* property)
{
    if (!property || property == this || subProperties_.contains(property))
        return;
    // The sibling the new property follows, null when it is the first child.
    QtProperty* after = subProperties_.isEmpty() ? nullptr : subProperties_.back();
    subProperties_.append(property);
    property->parents_.append(this);
    emit manager_->propertyInserted(property, this, after);
}

void QtProperty::removeSubProperty(QtProperty* property)
{
    if (!subProperties_.removeOne(property))
        return;
    property->parents_.removeAll(this);
    emit manager_->propertyRemoved(property, this);
}

QString QtProperty::valueText() const
{
    return manager_->valueText(this);
}

void QtProperty::propertyChanged()
{
    emit manager_->propertyChanged(this);
}

QtAbstractPropertyManager::QtAbstractPropertyManager(QObject* parent)
    : QObject(parent)
{
    // Queued connections and signal spies carry the managers' signals.
    static const int registered = qRegisterMetaType<QtProperty*>("QtProperty*");
    (void)registered;
}

QtAbstractPropertyManager::~QtAbstractPropertyManager()
{
    clear();
}

QSet<QtProperty*> QtAbstractPropertyManager::properties() const
{
    return properties_;
}

void QtAbstractPropertyManager::clear()
{
    // Each deleted property takes itself out of the set, so the loop asks for begin() afresh
    // instead of keeping an iterator.
    while (!properties_.isEmpty())
        delete *properties_.begin();
}

QtProperty* QtAbstractPropertyManager::addProperty(const QString& name)
{
    QtProperty* property = createProperty();
    // Set directly, since setPropertyName would announce a change before the subclass has set up a
    // value.
    property->name_ = name;
    properties_.insert(property);
    initializeProperty(property);
    return property;
}

QString QtAbstractPropertyManager::valueText(const QtProperty*) const
{
    return QString();
}

void QtAbstractPropertyManager::uninitializeProperty(QtProperty*) { }

QtProperty* QtAbstractPropertyManager::createProperty()
{
    return new QtProperty(this);
}
