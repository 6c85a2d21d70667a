/*
 * Returns the text it is given, unchanged.
 */
#include "k7settings/src/PackageText.h"

namespace Qvx {

QString translatePackageText(const QString& text)
{
    return text;
}

} // namespace Qvx
