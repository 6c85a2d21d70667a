/*
 * Runs the meta-type registration once, through a static whose initialisation is thread-safe.
 */
#include "views/src/HistogramDataForSource.h"

namespace Qvx {

void registerHistogramDataForSource()
{
    static const int id = qRegisterMetaType<HistogramDataForSource>("Qvx::HistogramDataForSource");
    Q_UNUSED(id)
}

} // namespace Qvx
