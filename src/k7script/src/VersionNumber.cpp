/*
 * Reads dotted version text into integers, which alone decide the order; the text itself is kept
 * as given.
 */
#include "k7script/src/VersionNumber.h"

#include <QStringList>
#include <algorithm>

namespace Qvx {

VersionNumber::VersionNumber(const QString& value)
    : text(value)
{
    // "1.x.3" stops at "x" and keeps {1}; an empty part fails too, so "1..3" also gives {1}.
    for (const QString& part : value.split(QLatin1Char('.'))) {
        bool ok = false;
        const int number = part.toInt(&ok, 10);
        if (!ok)
            break;
        numbers.append(number);
    }
}

bool VersionNumber::operator<(const VersionNumber& other) const
{
    return std::lexicographical_compare(numbers.begin(), numbers.end(), other.numbers.begin(), other.numbers.end());
}

const VersionNumber& scriptingApiVersion()
{
    static const VersionNumber version(
        QStringLiteral("%1.%2.%3").arg(kScriptingMajorVersion).arg(kScriptingMinorVersion).arg(kScriptingPatchVersion));
    return version;
}

} // namespace Qvx
