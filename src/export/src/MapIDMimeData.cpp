/*
 * Stores a copy of the identifier for the drop target to read.
 */
#include "export/src/MapIDMimeData.h"

namespace Qvx {

MapIDMimeData::MapIDMimeData(const MapID& mapId)
    : mapId_(mapId)
{
}

} // namespace Qvx
