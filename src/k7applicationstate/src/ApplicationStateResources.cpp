#include "k7applicationstate/src/ApplicationStateResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initApplicationStateResourcesOnce()
{
    Q_INIT_RESOURCE(k7applicationstate);
}

namespace Qvx {

void initApplicationStateResources()
{
    static std::once_flag once;
    std::call_once(once, initApplicationStateResourcesOnce);
}

} // namespace Qvx
