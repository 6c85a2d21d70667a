/*
 * Holds the one shared record of panel factories, built on first use.
 */
#include "painteditor/src/DisplaySettingsServices.h"

namespace Qvx {

DisplaySettingsServices& DisplaySettingsServices::installed()
{
    static DisplaySettingsServices services;
    return services;
}

} // namespace Qvx
