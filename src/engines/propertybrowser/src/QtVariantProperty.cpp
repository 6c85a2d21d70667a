#include "engines/propertybrowser/src/QtVariantProperty.h"

#include "engines/propertybrowser/src/QtPropertyManager.h"

#include <QSize>

namespace {

const QString kMinimum = QStringLiteral("minimum");
const QString kMaximum = QStringLiteral("maximum");

} // namespace

QtVariantProperty::QtVariantProperty(QtVariantPropertyManager* manager)
    : QtProperty(manager)
    , variantManager_(manager)
{
}

QVariant QtVariantProperty::value() const
{
    return variantManager_->value(this);
}

void QtVariantProperty::setValue(const QVariant& value)
{
    variantManager_->setValue(this, value);
}

QVariant QtVariantProperty::attributeValue(const QString& attribute) const
{
    return variantManager_->attributeValue(this, attribute);
}

void QtVariantProperty::setAttribute(const QString& attribute, const QVariant& value)
{
    variantManager_->setAttribute(this, attribute, value);
}

int QtVariantProperty::valueType() const
{
    return variantManager_->valueType(this);
}

int QtVariantProperty::propertyType() const
{
    return variantManager_->propertyType(this);
}

QtVariantPropertyManager::QtVariantPropertyManager(QObject* parent)
    : QtAbstractPropertyManager(parent)
    , intManager_(new QtIntPropertyManager(this))
    , sizeManager_(new QtSizePropertyManager(this))
{
    auto forward = [this](QtProperty* internal, const QVariant& value) {
        if (QtVariantProperty* property = toVariant_.value(internal))
            emit valueChanged(property, value);
    };
    auto changed = [this](QtProperty* internal) {
        if (QtVariantProperty* property = toVariant_.value(internal))
            emit propertyChanged(property);
    };
    auto ranged = [this](QtProperty* internal, const QVariant& minimum, const QVariant& maximum) {
        if (QtVariantProperty* property = toVariant_.value(internal)) {
            emit attributeChanged(property, kMinimum, minimum);
            emit attributeChanged(property, kMaximum, maximum);
        }
    };
    for (QtIntPropertyManager* ints : { intManager_, sizeManager_->subIntPropertyManager() }) {
        connect(ints, &QtIntPropertyManager::valueChanged, this, [forward](QtProperty* p, int v) { forward(p, v); });
        connect(ints, &QtIntPropertyManager::rangeChanged, this,
            [ranged](QtProperty* p, int low, int high) { ranged(p, low, high); });
        connect(ints, &QtAbstractPropertyManager::propertyChanged, this, changed);
    }
    connect(sizeManager_, &QtSizePropertyManager::valueChanged, this,
        [forward](QtProperty* p, const QSize& v) { forward(p, v); });
    connect(sizeManager_, &QtSizePropertyManager::rangeChanged, this,
        [ranged](QtProperty* p, const QSize& low, const QSize& high) { ranged(p, low, high); });
    connect(sizeManager_, &QtAbstractPropertyManager::propertyChanged, this, changed);
}

QtVariantPropertyManager::~QtVariantPropertyManager()
{
    clear();
}

bool QtVariantPropertyManager::isPropertyTypeSupported(int propertyType) const
{
    return propertyType == QVariant::Int || propertyType == QVariant::Size;
}

QtVariantProperty* QtVariantPropertyManager::addProperty(int propertyType, const QString& name)
{
    if (!isPropertyTypeSupported(propertyType))
        return nullptr;
    QtProperty* internal
        = propertyType == QVariant::Int ? intManager_->addProperty(name) : sizeManager_->addProperty(name);
    QtVariantProperty* property = wrap(internal, propertyType);
    property->setPropertyName(name);
    // The size's width and height appear as int sub-properties of their own.
    for (QtProperty* sub : internal->subProperties()) {
        QtVariantProperty* wrapper = wrap(sub, QVariant::Int);
        subWrappers_.insert(wrapper);
        property->addSubProperty(wrapper);
    }
    return property;
}

QtVariantProperty* QtVariantPropertyManager::wrap(QtProperty* internal, int type)
{
    pendingType_ = type;
    pendingInternal_ = internal;
    auto* property = static_cast<QtVariantProperty*>(QtAbstractPropertyManager::addProperty(internal->propertyName()));
    pendingInternal_ = nullptr;
    return property;
}

void QtVariantPropertyManager::initializeProperty(QtProperty* property)
{
    toInternal_.insert(property, pendingInternal_);
    toVariant_.insert(pendingInternal_, static_cast<QtVariantProperty*>(property));
    types_.insert(property, pendingType_);
}

void QtVariantPropertyManager::uninitializeProperty(QtProperty* property)
{
    QtProperty* internal = toInternal_.take(property);
    toVariant_.remove(internal);
    types_.remove(property);
    // The size's internal property owns its width and height: their wrappers go first and only forget them.
    if (subWrappers_.remove(property))
        return;
    for (QtProperty* sub : property->subProperties())
        if (subWrappers_.contains(sub))
            delete sub;
    delete internal;
}

QtProperty* QtVariantPropertyManager::createProperty()
{
    return new QtVariantProperty(this);
}

QtVariantProperty* QtVariantPropertyManager::variantProperty(const QtProperty* property) const
{
    return toInternal_.contains(property) ? static_cast<QtVariantProperty*>(const_cast<QtProperty*>(property))
                                          : nullptr;
}

int QtVariantPropertyManager::propertyType(const QtProperty* property) const
{
    return types_.value(property, QVariant::Invalid);
}

QtProperty* QtVariantPropertyManager::internalProperty(const QtProperty* property) const
{
    return toInternal_.value(property);
}

QVariant QtVariantPropertyManager::value(const QtProperty* property) const
{
    QtProperty* internal = internalProperty(property);
    if (!internal)
        return QVariant();
    if (auto* ints = qobject_cast<QtIntPropertyManager*>(internal->propertyManager()))
        return ints->value(internal);
    return sizeManager_->value(internal);
}

QVariant QtVariantPropertyManager::attributeValue(const QtProperty* property, const QString& attribute) const
{
    QtProperty* internal = internalProperty(property);
    if (!internal || (attribute != kMinimum && attribute != kMaximum))
        return QVariant();
    const bool low = attribute == kMinimum;
    if (auto* ints = qobject_cast<QtIntPropertyManager*>(internal->propertyManager()))
        return low ? ints->minimum(internal) : ints->maximum(internal);
    return low ? sizeManager_->minimum(internal) : sizeManager_->maximum(internal);
}

QString QtVariantPropertyManager::valueText(const QtProperty* property) const
{
    QtProperty* internal = internalProperty(property);
    return internal ? internal->valueText() : QString();
}

void QtVariantPropertyManager::setValue(QtProperty* property, const QVariant& value)
{
    QtProperty* internal = internalProperty(property);
    if (!internal)
        return;
    if (auto* ints = qobject_cast<QtIntPropertyManager*>(internal->propertyManager()))
        ints->setValue(internal, value.toInt());
    else
        sizeManager_->setValue(internal, value.toSize());
}

void QtVariantPropertyManager::setAttribute(QtProperty* property, const QString& attribute, const QVariant& value)
{
    QtProperty* internal = internalProperty(property);
    if (!internal || (attribute != kMinimum && attribute != kMaximum))
        return;
    const bool low = attribute == kMinimum;
    if (auto* ints = qobject_cast<QtIntPropertyManager*>(internal->propertyManager())) {
        const int bound = value.toInt();
        ints->setRange(internal, low ? bound : std::min(bound, ints->minimum(internal)),
            low ? std::max(bound, ints->maximum(internal)) : bound);
    } else {
        const QSize bound = value.toSize();
        sizeManager_->setRange(internal, low ? bound : sizeManager_->minimum(internal).boundedTo(bound),
            low ? sizeManager_->maximum(internal).expandedTo(bound) : bound);
    }
}
