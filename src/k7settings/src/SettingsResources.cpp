#include "k7settings/src/SettingsResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initSettingsResourcesOnce()
{
    Q_INIT_RESOURCE(k7settings);
}

namespace Qvx {

void initSettingsResources()
{
    static std::once_flag once;
    std::call_once(once, initSettingsResourcesOnce);
}

} // namespace Qvx
