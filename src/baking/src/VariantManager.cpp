/*
 * Keeps file-path properties beside the base manager's own types. An entry in filePathValues_ is
 * what marks a property as a file path: initializeProperty adds it, the getters and setters look
 * there first, and a property without one falls through to the base manager. Attributes that the
 * base does not keep for its own properties go to extraAttributes_. Both maps are keyed by the
 * property's address, so uninitializeProperty has to empty them before that address can be reused.
 */
#include "baking/src/VariantManager.h"

namespace Qvx::Properties {

namespace {

const QString kFilter = QStringLiteral("filter");
const QString kDefaultFilter = QStringLiteral("defaultfilter");
const QString kDataType = QStringLiteral("datatype");

} // namespace

VariantManager::VariantManager(QObject* parent)
    : QtVariantPropertyManager(parent)
{
}

VariantManager::~VariantManager()
{
    // The base removes its properties while it is destroyed; by then this part's maps are gone.
    clear();
}

int VariantManager::filePathTypeId()
{
    // The id is assigned at run time, so it cannot be a case label; the callers compare with if
    // instead. The static keeps the registration to the first call.
    static const int id = qRegisterMetaType<FilePathPropertyType>("FilePathPropertyType");
    return id;
}

int VariantManager::filePathTableTypeId()
{
    static const int id = qRegisterMetaType<FilePathTablePropertyType>("FilePathTablePropertyType");
    return id;
}

bool VariantManager::isFilePathType(int propertyType)
{
    return propertyType == filePathTypeId() || propertyType == filePathTableTypeId();
}

bool VariantManager::isPropertyTypeSupported(int propertyType) const
{
    return isFilePathType(propertyType) || QtVariantPropertyManager::isPropertyTypeSupported(propertyType);
}

int VariantManager::valueType(int propertyType) const
{
    // The two marker types are only tags that select a kind of property; the values themselves are
    // an ordinary string or string list.
    if (propertyType == filePathTypeId())
        return QVariant::String;
    if (propertyType == filePathTableTypeId())
        return QVariant::StringList;
    return QtVariantPropertyManager::valueType(propertyType);
}

QStringList VariantManager::attributes(int propertyType) const
{
    if (isFilePathType(propertyType))
        return { kFilter, kDefaultFilter, kDataType };
    return QtVariantPropertyManager::attributes(propertyType);
}

int VariantManager::attributeType(int propertyType, const QString& attribute) const
{
    if (isFilePathType(propertyType))
        return attribute == kFilter || attribute == kDefaultFilter || attribute == kDataType ? QVariant::String
                                                                                             : QVariant::Invalid;
    return QtVariantPropertyManager::attributeType(propertyType, attribute);
}

void VariantManager::initializeProperty(QtProperty* property)
{
    QtVariantPropertyManager::initializeProperty(property);
    const int type = propertyType(property);
    if (!isFilePathType(type))
        return;
    // A new path starts as a null string, so its value already has the string type that valueText
    // tests for. A new table keeps an invalid variant, which valueText shows as empty text.
    FilePathData data;
    if (type == filePathTypeId())
        data.value = QString();
    filePathValues_.insert(property, data);
}

void VariantManager::uninitializeProperty(QtProperty* property)
{
    extraAttributes_.remove(property);
    filePathValues_.remove(property);
    QtVariantPropertyManager::uninitializeProperty(property);
}

QVariant VariantManager::value(const QtProperty* property) const
{
    const auto found = filePathValues_.constFind(property);
    if (found != filePathValues_.constEnd())
        return found->value;
    return QtVariantPropertyManager::value(property);
}

QVariant VariantManager::attributeValue(const QtProperty* property, const QString& attribute) const
{
    const auto found = filePathValues_.constFind(property);
    if (found != filePathValues_.constEnd()) {
        // filePathField returns a writable pointer because setAttribute shares it; here the field
        // is only read, so the cast changes nothing in the map. An attribute other than the three
        // yields an invalid variant.
        auto& data = const_cast<FilePathData&>(*found);
        const QString* field = filePathField(data, attribute);
        return field ? QVariant(*field) : QVariant();
    }
    const auto extra = extraAttributes_.constFind(property);
    if (extra != extraAttributes_.constEnd() && extra->contains(attribute))
        return extra->value(attribute);
    return QtVariantPropertyManager::attributeValue(property, attribute);
}

QString VariantManager::valueText(const QtProperty* property) const
{
    const auto found = filePathValues_.constFind(property);
    if (found == filePathValues_.constEnd())
        return QtVariantPropertyManager::valueText(property);
    if (found->value.type() == QVariant::String)
        return found->value.toString();
    if (found->value.type() == QVariant::StringList)
        return found->value.toStringList().join(QStringLiteral("<br>"));
    return QString();
}

void VariantManager::setValue(QtProperty* property, const QVariant& value)
{
    const auto found = filePathValues_.find(property);
    if (found == filePathValues_.end()) {
        QtVariantPropertyManager::setValue(property, value);
        return;
    }
    // An equal value ends here without a signal, which also stops a slot that sets the same value
    // again from looping. A new path set to "" counts as unchanged, since Qt compares null and
    // empty strings as equal.
    if (found->value == value)
        return;
    // The value is stored before the signals go out, so a slot that reads the property back sees
    // the new one.
    found->value = value;
    emit propertyChanged(property);
    emit valueChanged(property, value);
}

QString* VariantManager::filePathField(FilePathData& data, const QString& attribute) const
{
    if (attribute == kFilter)
        return &data.filter;
    if (attribute == kDefaultFilter)
        return &data.defaultFilter;
    if (attribute == kDataType)
        return &data.dataType;
    return nullptr;
}

void VariantManager::setAttribute(QtProperty* property, const QString& attribute, const QVariant& value)
{
    const auto found = filePathValues_.find(property);
    if (found != filePathValues_.end()) {
        // The browser's manager keeps nothing for these types: the three attributes live here.
        QString* field = filePathField(*found, attribute);
        // Works on a copy because convert changes the variant in place. The integer 3, for
        // instance, is stored and announced as the text "3"; an unknown attribute or a value with
        // no text form is ignored without a signal.
        QVariant text = value;
        if (!field || !text.canConvert(QMetaType::QString) || !text.convert(QMetaType::QString))
            return;
        if (*field == text.toString())
            return;
        *field = text.toString();
        emit attributeChanged(property, attribute, text);
        return;
    }
    // The base gets the first try. A non-null read-back means that it holds the attribute, so
    // nothing is kept here; a null one sends the value to the extras, where attributeValue looks
    // before asking the base.
    QtVariantPropertyManager::setAttribute(property, attribute, value);
    if (!QtVariantPropertyManager::attributeValue(property, attribute).isNull())
        return;
    // The lookup creates an empty map for a property without extras, even if the next test
    // returns. That is harmless to readers, as attributeValue checks for the attribute itself.
    QMap<QString, QVariant>& extras = extraAttributes_[property];
    if (extras.value(attribute) == value)
        return;
    extras.insert(attribute, value);
    emit attributeChanged(property, attribute, value);
}

} // namespace Qvx::Properties
