/*
 * Gives properties of several types one QVariant interface by two routes. An int or size property
 * is a wrapper around an internal property in a typed child manager: setters pass the new value
 * down, and the child's signals come back through the connections made in the constructor, which
 * look up the wrapper in toVariant_ and re-emit for it. The other types keep value and attributes
 * in plain_, where setPlainValue and setPlainAttribute check, store and signal. addProperty leaves
 * the type and internal property in the pending members just before the base class creates the
 * object, and initializeProperty files them in the maps.
 */
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include "engines/propertybrowser/src/QtPropertyManager.h"

#include <QSize>
#include <cfloat>

// The type ids of enum and group properties: meta types of their own, as no QVariant type stands for them.
struct QtEnumPropertyType
{
};
struct QtGroupPropertyType
{
};
// qMetaTypeId in enumTypeId() and groupTypeId() compiles only for types declared this way.
Q_DECLARE_METATYPE(QtEnumPropertyType)
Q_DECLARE_METATYPE(QtGroupPropertyType)

namespace {

// Attribute names are compared exactly, so these spellings are part of the interface that callers
// use.
const QString kMinimum = QStringLiteral("minimum");
const QString kMaximum = QStringLiteral("maximum");
const QString kSingleStep = QStringLiteral("singleStep");
const QString kDecimals = QStringLiteral("decimals");
const QString kEnumNames = QStringLiteral("enumNames");

// A size bound given as an int n is the size n x n.
QSize sizeBound(const QVariant& value)
{
    // The int 13 gives QSize(13, 13), and a LongLong is narrowed to int on the way. Any other type
    // is left to toSize().
    return value.type() == QVariant::Int || value.type() == QVariant::UInt || value.type() == QVariant::LongLong
        ? QSize(value.toInt(), value.toInt())
        : value.toSize();
}

} // namespace

QtVariantProperty::QtVariantProperty(QtVariantPropertyManager* manager)
    : QtProperty(manager)
    , variantManager_(manager)
{
}

// The property holds no value of its own: this accessor and the ones below pass the property to
// the manager as the key into its maps.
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
    // An internal property without a wrapper is passed over. That is its state while the typed
    // manager is still creating it, before wrap() runs, and again once uninitializeProperty has
    // dropped it from toVariant_.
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
    // The size manager keeps widths and heights in an int manager of its own. Connecting both int
    // managers in the same way lets a change of a component be announced for the component's
    // wrapper, beside the signal for the size itself.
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
    // Must run here: in the base destructor a virtual call no longer reaches this class's
    // uninitializeProperty, and the maps it works on are already destroyed.
    clear();
}

int QtVariantPropertyManager::enumTypeId()
{
    // The id is handed out by Qt's meta type system at run time. It is therefore compared with ==
    // instead of serving as a case label, and must not be stored between runs.
    return qMetaTypeId<QtEnumPropertyType>();
}

int QtVariantPropertyManager::groupTypeId()
{
    return qMetaTypeId<QtGroupPropertyType>();
}

bool QtVariantPropertyManager::isPropertyTypeSupported(int propertyType) const
{
    // addProperty returns null for whatever is rejected here, such as QVariant::Color. A further
    // type accepted by an override takes the plain_ route and starts with an invalid value.
    return propertyType == QVariant::Int || propertyType == QVariant::Size || propertyType == QVariant::Bool
        || propertyType == QVariant::Double || propertyType == QVariant::String || propertyType == enumTypeId()
        || propertyType == groupTypeId();
}

int QtVariantPropertyManager::valueType(int propertyType) const
{
    if (propertyType == enumTypeId())
        return QVariant::Int;
    if (propertyType == groupTypeId() || !isPropertyTypeSupported(propertyType))
        return QVariant::Invalid;
    return propertyType;
}

QStringList QtVariantPropertyManager::attributes(int propertyType) const
{
    if (propertyType == QVariant::Int)
        return { kMinimum, kMaximum, kSingleStep };
    if (propertyType == QVariant::Double)
        return { kMinimum, kMaximum, kSingleStep, kDecimals };
    if (propertyType == QVariant::Size)
        return { kMinimum, kMaximum };
    if (propertyType == enumTypeId())
        return { kEnumNames };
    return {};
}

int QtVariantPropertyManager::attributeType(int propertyType, const QString& attribute) const
{
    // attributes() settles first which names exist, so the tests below need not check them again.
    // In this class, what reaches the last line is an attribute of an int or the decimals of a
    // double.
    if (!attributes(propertyType).contains(attribute))
        return QVariant::Invalid;
    if (propertyType == QVariant::Size)
        return QVariant::Size;
    if (propertyType == enumTypeId())
        return QVariant::StringList;
    if (propertyType == QVariant::Double && attribute != kDecimals)
        return QVariant::Double;
    return QVariant::Int;
}

QtVariantProperty* QtVariantPropertyManager::addProperty(int propertyType, const QString& name)
{
    if (!isPropertyTypeSupported(propertyType))
        return nullptr;
    if (propertyType != QVariant::Int && propertyType != QVariant::Size) {
        pendingType_ = propertyType;
        pendingInternal_ = nullptr;
        return static_cast<QtVariantProperty*>(QtAbstractPropertyManager::addProperty(name));
    }
    // The internal property comes first, as wrap() needs it to name the wrapper and to link the
    // two.
    QtProperty* internal
        = propertyType == QVariant::Int ? intManager_->addProperty(name) : sizeManager_->addProperty(name);
    QtVariantProperty* property = wrap(internal, propertyType);
    property->setPropertyName(name);
    // The size's width and height appear as int sub-properties of their own.
    for (QtProperty* sub : internal->subProperties()) {
        QtVariantProperty* wrapper = wrap(sub, QVariant::Int);
        // Marks the wrapper so that uninitializeProperty leaves its internal property alone.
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
    // Reset so that a property created later without wrap() does not take over this link.
    pendingInternal_ = nullptr;
    return property;
}

void QtVariantPropertyManager::initializeProperty(QtProperty* property)
{
    // Plain properties are entered too, with a null internal property, because variantProperty()
    // takes a key in this map as the sign that the property belongs to this manager.
    toInternal_.insert(property, pendingInternal_);
    types_.insert(property, pendingType_);
    if (pendingInternal_) {
        toVariant_.insert(pendingInternal_, static_cast<QtVariantProperty*>(property));
        return;
    }
    // A group matches none of the cases and keeps an invalid value. It still gets an entry in
    // plain_, since finding one there is how the other methods tell the two routes apart.
    Plain plain;
    if (pendingType_ == QVariant::Bool) {
        plain.value = false;
    } else if (pendingType_ == QVariant::Double) {
        plain.value = 0.0;
        // The full range of a double, so no finite value is clamped until a bound is set.
        plain.attributes = { { kMinimum, -DBL_MAX }, { kMaximum, DBL_MAX }, { kSingleStep, 1.0 }, { kDecimals, 2 } };
    } else if (pendingType_ == QVariant::String) {
        plain.value = QString();
    } else if (pendingType_ == enumTypeId()) {
        plain.value = -1;
        plain.attributes = { { kEnumNames, QStringList() } };
    }
    plain_.insert(property, plain);
}

void QtVariantPropertyManager::uninitializeProperty(QtProperty* property)
{
    types_.remove(property);
    intSteps_.remove(property);
    // remove() returns the number of entries taken out, so this branch is for the types kept in
    // plain_, which have no internal property to delete.
    if (plain_.remove(property)) {
        toInternal_.remove(property);
        return;
    }
    QtProperty* internal = toInternal_.take(property);
    // Unlinked before the deletion below, so a signal from the typed manager while the internal
    // property goes finds no wrapper.
    toVariant_.remove(internal);
    // The size's internal property owns its width and height: their wrappers go first and only forget them.
    if (subWrappers_.remove(property))
        return;
    // Sub-properties that a caller added to the size are not in subWrappers_ and are not deleted
    // here.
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
    // A property of another manager has no key here and yields null, so the cast is made only for
    // properties this manager initialized.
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
    const auto plain = plain_.constFind(property);
    if (plain != plain_.constEnd())
        return plain->value;
    QtProperty* internal = internalProperty(property);
    if (!internal)
        return QVariant();
    // The manager is told by its type, not by comparing with intManager_, because the internal
    // property of a width or height belongs to the size manager's own int manager. What is not an
    // int here is a size.
    if (auto* ints = qobject_cast<QtIntPropertyManager*>(internal->propertyManager()))
        return ints->value(internal);
    return sizeManager_->value(internal);
}

QVariant QtVariantPropertyManager::attributeValue(const QtProperty* property, const QString& attribute) const
{
    const auto plain = plain_.constFind(property);
    if (plain != plain_.constEnd())
        return plain->attributes.value(attribute);
    QtProperty* internal = internalProperty(property);
    if (!internal)
        return QVariant();
    const bool isInt = qobject_cast<QtIntPropertyManager*>(internal->propertyManager()) != nullptr;
    // Only steps that were changed are stored, hence the default of 1, which setAttribute assumes
    // as well.
    if (isInt && attribute == kSingleStep)
        return intSteps_.value(property, 1);
    if (attribute != kMinimum && attribute != kMaximum)
        return QVariant();
    const bool low = attribute == kMinimum;
    if (auto* ints = qobject_cast<QtIntPropertyManager*>(internal->propertyManager()))
        return low ? ints->minimum(internal) : ints->maximum(internal);
    return low ? sizeManager_->minimum(internal) : sizeManager_->maximum(internal);
}

QString QtVariantPropertyManager::valueText(const QtProperty* property) const
{
    const auto plain = plain_.constFind(property);
    if (plain == plain_.constEnd()) {
        QtProperty* internal = internalProperty(property);
        return internal ? internal->valueText() : QString();
    }
    const int type = propertyType(property);
    if (type == QVariant::Bool)
        return plain->value.toBool() ? tr("True") : tr("False");
    // With decimals at 4, 0.25 is shown as 0.2500; the stored value is not rounded.
    if (type == QVariant::Double)
        return QString::number(plain->value.toDouble(), 'f', plain->attributes.value(kDecimals).toInt());
    if (type == QVariant::String)
        return plain->value.toString();
    // QStringList::value() returns an empty string for an index out of range, so -1 without names
    // shows as blank.
    if (type == enumTypeId())
        return plain->attributes.value(kEnumNames).toStringList().value(plain->value.toInt());
    return QString();
}

void QtVariantPropertyManager::setValue(QtProperty* property, const QVariant& value)
{
    const auto plain = plain_.find(property);
    if (plain != plain_.end()) {
        setPlainValue(property, *plain, propertyType(property), value);
        return;
    }
    QtProperty* internal = internalProperty(property);
    if (!internal)
        return;
    // Nothing is emitted on this route: the typed manager's own signals come back through the
    // constructor's connections, and emitting here as well would announce a change twice.
    if (auto* ints = qobject_cast<QtIntPropertyManager*>(internal->propertyManager()))
        ints->setValue(internal, value.toInt());
    else
        sizeManager_->setValue(internal, value.toSize());
}

void QtVariantPropertyManager::setPlainValue(QtProperty* property, Plain& plain, int type, QVariant value)
{
    if (type == groupTypeId())
        return;
    if (type == QVariant::Double) {
        // qBound needs a minimum no greater than the maximum, which setPlainAttribute maintains.
        // With a maximum of 0.25, a value of 0.5 becomes 0.25.
        value = qBound(
            plain.attributes.value(kMinimum).toDouble(), value.toDouble(), plain.attributes.value(kMaximum).toDouble());
    } else if (type == enumTypeId()) {
        // An index outside the names is refused, as an editor could not show it.
        const int index = value.toInt();
        if (index < 0 || index >= plain.attributes.value(kEnumNames).toStringList().size())
            return;
        value = index;
    } else if (!value.convert(type)) {
        return;
    }
    // Compared after clamping and conversion: setting 0.5 again while 0.25 is held at the maximum
    // stays silent.
    if (value == plain.value)
        return;
    // Stored before the signals, so that a slot reading the property back gets the new value.
    plain.value = value;
    emit propertyChanged(property);
    emit valueChanged(property, value);
}

void QtVariantPropertyManager::setAttribute(QtProperty* property, const QString& attribute, const QVariant& value)
{
    const auto plain = plain_.find(property);
    if (plain != plain_.end()) {
        setPlainAttribute(property, *plain, propertyType(property), attribute, value);
        return;
    }
    QtProperty* internal = internalProperty(property);
    if (!internal)
        return;
    auto* ints = qobject_cast<QtIntPropertyManager*>(internal->propertyManager());
    // The step is the one int attribute stored and signalled here; the bounds below go to the
    // typed manager.
    if (ints && attribute == kSingleStep) {
        const int step = value.toInt();
        if (intSteps_.value(property, 1) == step)
            return;
        intSteps_.insert(property, step);
        emit propertyChanged(property);
        emit attributeChanged(property, attribute, step);
        return;
    }
    if (attribute != kMinimum && attribute != kMaximum)
        return;
    const bool low = attribute == kMinimum;
    // A bound that crosses the other one takes it along. In a range of 0 to 8, a minimum of 10
    // gives 10 to 10; in a range of 5 to 8, a maximum of 3 gives 3 to 3.
    if (ints) {
        const int bound = value.toInt();
        ints->setRange(internal, low ? bound : std::min(bound, ints->minimum(internal)),
            low ? std::max(bound, ints->maximum(internal)) : bound);
    } else {
        // The same rule for each component: with 5 x 5 to 12 x 12, a minimum of 14 x 3 gives the
        // range 14 x 3 to 14 x 12.
        const QSize bound = sizeBound(value);
        sizeManager_->setRange(internal, low ? bound : sizeManager_->minimum(internal).boundedTo(bound),
            low ? sizeManager_->maximum(internal).expandedTo(bound) : bound);
    }
}

void QtVariantPropertyManager::setPlainAttribute(
    QtProperty* property, Plain& plain, int type, const QString& attribute, QVariant value)
{
    // Bool, string and group have no attributes, so theirs end here, as does a value that cannot
    // be converted. The conversion also lets the comparison below see two values of one type.
    const int attributeKind = attributeType(type, attribute);
    if (attributeKind == QVariant::Invalid || !value.convert(attributeKind))
        return;
    if (plain.attributes.value(attribute) == value)
        return;
    if (type == QVariant::Double && (attribute == kMinimum || attribute == kMaximum)) {
        // The other bound follows a crossing one, then the value is clamped into the new range.
        double minimum = plain.attributes.value(kMinimum).toDouble();
        double maximum = plain.attributes.value(kMaximum).toDouble();
        if (attribute == kMinimum) {
            minimum = value.toDouble();
            maximum = std::max(minimum, maximum);
        } else {
            maximum = value.toDouble();
            minimum = std::min(minimum, maximum);
        }
        // Worked out before the inserts overwrite the old bounds; each flag decides whether its
        // bound is announced.
        const bool minimumMoved = plain.attributes.value(kMinimum).toDouble() != minimum;
        const bool maximumMoved = plain.attributes.value(kMaximum).toDouble() != maximum;
        // Both bounds are stored before the first signal, so a slot does not read a new minimum
        // beside an old, smaller maximum.
        plain.attributes.insert(kMinimum, minimum);
        plain.attributes.insert(kMaximum, maximum);
        emit propertyChanged(property);
        if (minimumMoved)
            emit attributeChanged(property, kMinimum, minimum);
        if (maximumMoved)
            emit attributeChanged(property, kMaximum, maximum);
        // Passing the held value again reruns the clamp: 0.5 under a new maximum of 0.25 becomes
        // 0.25 and is signalled, while a value still in range ends at the equality check.
        setPlainValue(property, plain, type, plain.value);
        return;
    }
    plain.attributes.insert(attribute, value);
    emit propertyChanged(property);
    emit attributeChanged(property, attribute, value);
    if (type == enumTypeId()) {
        // New names: the index starts again at the first of them, or at none.
        const QVariant index = value.toStringList().isEmpty() ? -1 : 0;
        // Written directly because setPlainValue would refuse -1, and would stay silent if the
        // index was already 0 although 0 now stands for another name.
        plain.value = index;
        emit propertyChanged(property);
        emit valueChanged(property, index);
    }
}
