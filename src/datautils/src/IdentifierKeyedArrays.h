#pragma once

// Friendlier variant forms for scripts: an object array whose elements carry a string identifier becomes one map
// keyed by the identifier (and back), and an enumeration value becomes its label (and back). Each works in place
// on the value a variant walk hands to its modifier, so the walk goes on with the converted value; an error
// leaves the value invalid, so that the walk skips the member.

#include "datautils/src/EnumValues.h"
#include "datautils/src/ObjectSlot.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace Qvx {

// Derives the map key of an element from its identifier and the element; none: the identifier itself.
using IdentifierKeyFunction = std::function<QString(const QString& identifier, const Object& element)>;

using EnumLabelTable = EnumValues;

// The list of element maps of the array at `array` becomes a map from key to the element map without its
// identifier (or to its `valueMember` entry alone). Empty on success, else the error text.
QString identifierMapFromArray(QVariant& value, const QString& identifierMember, const ObjectSlot& array,
    const IdentifierKeyFunction& key = {}, const QString& valueMember = QString());
// The identifier-keyed map becomes a list aligned with the array's elements: an invalid item for an element the
// map does not name. A key naming no element cancels the whole array ("Unknown identifiers: %1"). Reading an
// element's identifier lets the data framework's exception through.
QString identifierMapToArray(QVariant& value, const QString& identifierMember, const ObjectSlot& array,
    const IdentifierKeyFunction& key = {}, const QString& valueMember = QString());

// An integer becomes the label of its first entry; false (the value must not be used) when there is none.
bool enumValueToLabel(QVariant& value, const EnumLabelTable& table);
// A label (case-sensitive) becomes its entry's value as an int.
bool enumLabelToValue(QVariant& value, const EnumLabelTable& table);

} // namespace Qvx
