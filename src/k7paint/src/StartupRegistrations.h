#pragma once

#include "utils/src/ValueTypes.h"

#include <QString>
#include <QStringList>

// What the start-up sequence registers itself rather than through a service. Main thread, once per
// process (each is idempotent).
namespace Qvx {

// The three places of the "style" file search path, in order of precedence: the user's style folder in the
// user data folder, the installation's one beside the executable, the built-in resources.
QStringList styleSearchPaths();
void registerStyleSearchPaths();

} // namespace Qvx
