/*
 * Supplies the product title as a fixed literal, without translation lookup.
 */
#include "k7applicationstate/src/ProductName.h"

namespace Qvx {

QString productDisplayName()
{
    return QStringLiteral("Tavrel Limnex");
}

} // namespace Qvx
