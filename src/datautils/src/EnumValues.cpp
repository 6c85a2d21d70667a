/*
 * Converts label and number pairs to plain variant maps and back, checking each entry on the way
 * in.
 */
#include "datautils/src/EnumValues.h"

#include <QVariantMap>

namespace Qvx {

QVariant enumValuesToVariant(const EnumValues& values)
{
    QVariantList list;
    for (const EnumValue& entry : values)
        list.append(QVariantMap { { QStringLiteral("label"), entry.label }, { QStringLiteral("value"), entry.value } });
    return list;
}

bool enumValuesFromVariant(const QVariant& variant, EnumValues& values)
{
    if (!variant.canConvert<QVariantList>())
        return false;
    // Cleared only once the variant is known to be a list; a later failure leaves the pairs read
    // so far.
    values.clear();
    for (const QVariant& element : variant.toList()) {
        if (!element.canConvert<QVariantMap>())
            return false;
        const QVariantMap map = element.toMap();
        const auto value = map.constFind(QStringLiteral("value"));
        const auto label = map.constFind(QStringLiteral("label"));
        // Both iterators are compared with the end before the label is dereferenced.
        if (value == map.constEnd() || label == map.constEnd() || !label->canConvert<QString>())
            return false;
        bool ok = false;
        const int number = value->toInt(&ok);
        // The flag tells a real 0 from a failed conversion: the string "7" gives 7, while "x" ends
        // the reading.
        if (!ok)
            return false;
        values.append({ label->toString(), number });
    }
    return true;
}

void registerEnumValuesMetaType()
{
    static const int id = qRegisterMetaType<EnumValues>("Qvx::EnumValues");
    (void)id;
}

} // namespace Qvx
