#pragma once

// The named values of an enumeration, in display order: the values of an enumeration tweak (carried inside
// variants as the meta type "Qvx::EnumValues") and the label tables through which scripts see enumeration
// members.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Qvx {

struct EnumValue
{
    QString label;
    int value = 0;
    bool operator==(const EnumValue& other) const { return label == other.label && value == other.value; }
};
using EnumValues = QList<EnumValue>;

// A list of maps {"label": string, "value": int}, in order.
QVariant enumValuesToVariant(const EnumValues& values);
// The inverse: false when the variant is no list (the output left alone) or at the first element that is no map
// with a "value" convertible to int and a "label" convertible to a string (the pairs before it kept).
bool enumValuesFromVariant(const QVariant& variant, EnumValues& values);

// Registers "Qvx::EnumValues"; any number of calls.
void registerEnumValuesMetaType();

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::EnumValues)
