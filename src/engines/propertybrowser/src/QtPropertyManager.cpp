/*
 * Stores int and size values per property, clamps them into their ranges and signals only when the
 * stored value or range differs. A size property has two int sub-properties held by an inner int
 * manager: setValue on the size pushes both components down, and an edit of one component comes
 * back up through onSubValueChanged. The new value is stored before anything is signalled, which
 * is what ends this loop. Setters ignore a property the manager does not hold.
 */
#include "engines/propertybrowser/src/QtPropertyManager.h"

QtIntPropertyManager::QtIntPropertyManager(QObject* parent)
    : QtAbstractPropertyManager(parent)
{
}

QtIntPropertyManager::~QtIntPropertyManager()
{
    // Has to run here, while this class's uninitializeProperty can still be reached; the base
    // destructor's own clear() then finds nothing left.
    clear();
}

int QtIntPropertyManager::value(const QtProperty* property) const
{
    return values_.value(property).value;
}

int QtIntPropertyManager::minimum(const QtProperty* property) const
{
    return values_.value(property).minimum;
}

int QtIntPropertyManager::maximum(const QtProperty* property) const
{
    return values_.value(property).maximum;
}

QString QtIntPropertyManager::valueText(const QtProperty* property) const
{
    return values_.contains(property) ? QString::number(value(property)) : QString();
}

void QtIntPropertyManager::setValue(QtProperty* property, int value)
{
    auto it = values_.find(property);
    if (it == values_.end())
        return;
    // In a range of 0 to 10, 15 becomes 10; if 10 is already stored, the call ends without a
    // signal.
    value = qBound(it->minimum, value, it->maximum);
    if (value == it->value)
        return;
    it->value = value;
    emit propertyChanged(property);
    emit valueChanged(property, value);
}

void QtIntPropertyManager::setRange(QtProperty* property, int minimum, int maximum)
{
    auto it = values_.find(property);
    if (it == values_.end())
        return;
    if (maximum < minimum)
        std::swap(minimum, maximum);
    if (minimum == it->minimum && maximum == it->maximum)
        return;
    it->minimum = minimum;
    it->maximum = maximum;
    emit rangeChanged(property, minimum, maximum);
    // The stored value may lie outside the new range: 8 under a range of 0 to 5 becomes 5, and
    // valueChanged follows rangeChanged.
    setValue(property, it->value);
}

void QtIntPropertyManager::initializeProperty(QtProperty* property)
{
    values_.insert(property, Data());
}

void QtIntPropertyManager::uninitializeProperty(QtProperty* property)
{
    values_.remove(property);
}

namespace {

// Clamps each component by itself: 12 x 1 between 2 x 2 and 8 x 8 gives 8 x 2. No minimum may
// exceed its maximum, which setRange ensures by sorting them.
QSize bounded(const QSize& value, const QSize& minimum, const QSize& maximum)
{
    return QSize(qBound(minimum.width(), value.width(), maximum.width()),
        qBound(minimum.height(), value.height(), maximum.height()));
}

} // namespace

QtSizePropertyManager::QtSizePropertyManager(QObject* parent)
    : QtAbstractPropertyManager(parent)
    , intManager_(new QtIntPropertyManager(this))
{
    connect(intManager_, &QtIntPropertyManager::valueChanged, this, &QtSizePropertyManager::onSubValueChanged);
}

QtSizePropertyManager::~QtSizePropertyManager()
{
    // The inner int manager still exists at this point, so the sub-properties can leave it
    // properly as they are deleted.
    clear();
}

QSize QtSizePropertyManager::value(const QtProperty* property) const
{
    return values_.value(property).value;
}

QSize QtSizePropertyManager::minimum(const QtProperty* property) const
{
    return values_.value(property).minimum;
}

QSize QtSizePropertyManager::maximum(const QtProperty* property) const
{
    return values_.value(property).maximum;
}

QString QtSizePropertyManager::valueText(const QtProperty* property) const
{
    if (!values_.contains(property))
        return QString();
    const QSize size = value(property);
    return tr("%1 x %2").arg(size.width()).arg(size.height());
}

void QtSizePropertyManager::setValue(QtProperty* property, const QSize& value)
{
    auto it = values_.find(property);
    if (it == values_.end())
        return;
    const QSize clamped = bounded(value, it->minimum, it->maximum);
    if (clamped == it->value)
        return;
    it->value = clamped;
    // The sub-properties follow; their echo finds the value already stored.
    QtProperty* width = it->width;
    QtProperty* height = it->height;
    intManager_->setValue(width, clamped.width());
    intManager_->setValue(height, clamped.height());
    emit propertyChanged(property);
    emit valueChanged(property, clamped);
}

void QtSizePropertyManager::setRange(QtProperty* property, const QSize& minimum, const QSize& maximum)
{
    auto it = values_.find(property);
    if (it == values_.end())
        return;
    // Sorted per component: limits of 8 x 0 and 2 x 5 give a range from 2 x 0 to 8 x 5.
    const QSize low(std::min(minimum.width(), maximum.width()), std::min(minimum.height(), maximum.height()));
    const QSize high(std::max(minimum.width(), maximum.width()), std::max(minimum.height(), maximum.height()));
    if (low == it->minimum && high == it->maximum)
        return;
    it->minimum = low;
    it->maximum = high;
    // The new limits must be stored by now, because a sub-property that gets clamped calls back
    // into setValue. With 8 x 8 and a new maximum of 5 x 5, the width drops to 5, the echo carries
    // 5 x 8, and setValue stores 5 x 5. So valueChanged can come before rangeChanged here.
    intManager_->setRange(it->width, low.width(), high.width());
    intManager_->setRange(it->height, low.height(), high.height());
    emit rangeChanged(property, low, high);
    setValue(property, it->value);
}

void QtSizePropertyManager::initializeProperty(QtProperty* property)
{
    Data data;
    data.width = intManager_->addProperty(tr("Width"));
    data.height = intManager_->addProperty(tr("Height"));
    intManager_->setRange(data.width, data.minimum.width(), data.maximum.width());
    intManager_->setRange(data.height, data.minimum.height(), data.maximum.height());
    property->addSubProperty(data.width);
    property->addSubProperty(data.height);
    // Until these entries exist, onSubValueChanged finds no parent for the sub-properties and
    // returns.
    parentOfSub_.insert(data.width, property);
    parentOfSub_.insert(data.height, property);
    values_.insert(property, data);
}

void QtSizePropertyManager::uninitializeProperty(QtProperty* property)
{
    const Data data = values_.take(property);
    parentOfSub_.remove(data.width);
    parentOfSub_.remove(data.height);
    // The size property is still alive here, so each sub-property can take itself out of its list
    // of children.
    delete data.width;
    delete data.height;
}

void QtSizePropertyManager::onSubValueChanged(QtProperty* sub, int value)
{
    QtProperty* property = parentOfSub_.value(sub);
    if (!property)
        return;
    const Data& data = values_[property];
    // Starts from the stored size so the other component survives: 4 x 3 with the height edited to
    // 7 becomes 4 x 7.
    QSize size = data.value;
    if (sub == data.width)
        size.setWidth(value);
    else
        size.setHeight(value);
    setValue(property, size);
}
