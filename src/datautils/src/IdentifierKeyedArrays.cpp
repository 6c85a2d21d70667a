/*
 * Turns the list form of an object array into a map keyed by element identifier and back, and
 * enumeration numbers into labels and back, in the caller's own variant. Both array directions
 * walk the live object array beside the variant, because the key may depend on the element, and
 * both build keys through keyOf. A round trip therefore needs the same key function and value
 * member both ways.
 */
#include "datautils/src/IdentifierKeyedArrays.h"

#include <QStringList>
#include <QVariantMap>

namespace Qvx {

namespace {

QString keyOf(const QString& identifier, const Object& element, const IdentifierKeyFunction& key)
{
    return key ? key(identifier, element) : identifier;
}

} // namespace

QString identifierMapFromArray(QVariant& value, const QString& identifierMember, const ObjectSlot& array,
    const IdentifierKeyFunction& key, const QString& valueMember)
{
    if (!value.isValid())
        return QString();
    if (!value.canConvert<QVariantList>()) {
        value = QVariant();
        return QStringLiteral("Input should be an array");
    }
    const QVariantList items = value.toList();
    QVariantMap result;
    // Counts list items, not elements: for elements A, null, B and items a, b, A takes item 0 and
    // B takes item 1.
    int next = 0;
    for (auto [it, end] = array.objectArray(); it != end; ++it) {
        // The list holds no item for a null element; and no item is read past its end.
        if (!it->isValid())
            continue;
        if (next >= items.size())
            break;
        const QVariant& item = items.at(next++);
        if (!item.canConvert<QVariantMap>()) {
            value = QVariant();
            return QStringLiteral("Array elements should be objects");
        }
        QVariantMap map = item.toMap();
        const auto identifier = map.constFind(identifierMember);
        // The counter has already moved on, so a dropped item does not shift the ones after it.
        if (identifier == map.constEnd() || !identifier->canConvert<QString>())
            continue;
        if (!valueMember.isEmpty() && !map.contains(valueMember))
            continue;
        const QString mapKey = keyOf(identifier->toString(), *it, key);
        map.remove(identifierMember);
        // Of two elements with the same key, the later replaces the earlier.
        result.insert(mapKey, valueMember.isEmpty() ? QVariant(map) : map.value(valueMember));
    }
    value = result;
    return QString();
}

QString identifierMapToArray(QVariant& value, const QString& identifierMember, const ObjectSlot& array,
    const IdentifierKeyFunction& key, const QString& valueMember)
{
    if (!value.isValid())
        return QString();
    if (!value.canConvert<QVariantMap>()) {
        value = QVariant();
        return QStringLiteral("Input should be a map");
    }
    // Each matched key is taken out of this copy, so what remains at the end names no element. A
    // second element with the same key finds nothing and keeps its invalid item.
    QVariantMap pending = value.toMap();
    QVariantList out;
    const std::string member = identifierMember.toStdString();
    for (auto [it, end] = array.objectArray(); it != end; ++it) {
        // The placeholder goes in before any test, so the list stays aligned: elements a, b, c
        // with a map naming only c give invalid, invalid, c.
        out.append(QVariant());
        const QString identifier = QString::fromStdString(it->getPrimitive(member).stringValue());
        const QString mapKey = keyOf(identifier, *it, key);
        const auto found = pending.find(mapKey);
        if (found == pending.end())
            continue;
        const QVariant taken = found.value();
        pending.erase(found);
        QVariantMap element;
        if (!valueMember.isEmpty()) {
            element.insert(valueMember, taken);
        } else if (taken.userType() == QMetaType::QVariantMap) {
            element = taken.toMap();
        } else {
            value = QVariant();
            return QStringLiteral("Elements should be objects");
        }
        // Inserted last, so the element's own identifier wins over an entry of that name in the
        // map.
        element.insert(identifierMember, identifier);
        out.last() = element;
    }
    if (!pending.isEmpty()) {
        // QVariantMap keys come in ascending order already.
        value = QVariant();
        return QStringLiteral("Unknown identifiers: %1").arg(QStringList(pending.keys()).join(QStringLiteral(", ")));
    }
    value = out;
    return QString();
}

// Text that reads as an integer, such as "2", is looked up as a number too; on false the variant
// is unchanged.
bool enumValueToLabel(QVariant& value, const EnumLabelTable& table)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        return false;
    for (const EnumValue& entry : table) {
        if (entry.value == number) {
            value = entry.label;
            return true;
        }
    }
    return false;
}

bool enumLabelToValue(QVariant& value, const EnumLabelTable& table)
{
    if (!value.canConvert<QString>())
        return false;
    const QString label = value.toString();
    for (const EnumValue& entry : table) {
        if (entry.label == label) {
            value = QVariant(entry.value);
            return true;
        }
    }
    return false;
}

} // namespace Qvx
