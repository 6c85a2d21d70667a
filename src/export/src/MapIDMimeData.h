#pragma once

#include "export/src/MapID.h"

#include <QMimeData>

namespace Qvx {

// The drag payload of one map identifier, from the input-map lists to the channel slots of output maps. It
// declares no MIME format and carries no bytes, so it never leaves the running application: a drop target
// recognises it by its class.
class MapIDMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit MapIDMimeData(const MapID& mapId);
    const MapID& mapId() const { return mapId_; }

private:
    MapID mapId_;
};

} // namespace Qvx
