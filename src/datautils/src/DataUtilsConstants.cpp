/*
 * Gives the key that the header declares its single definition.
 */
#include "datautils/src/DataUtilsConstants.h"

namespace Qvx {

const QString kSelectedKey = QStringLiteral("selected");

} // namespace Qvx
