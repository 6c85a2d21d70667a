#pragma once

#include "export/src/MapID.h"

#include <QColor>
#include <QObject>
#include <memory>

namespace Qvx {

// A colour per map identifier, the same for the whole run, so that an input map and the channels that use it
// show one colour. The first 27 distinct identifiers get the 27 colours whose red, green and blue are each 1,
// 0.5 or 0, in random order; later ones get random colours.
//
// GUI thread only; no lock.
class MapIDColor : public QObject
{
    Q_OBJECT
public:
    // The one the application uses.
    static MapIDColor* instance();
    // A fresh palette of its own.
    MapIDColor();
    ~MapIDColor() override;

    QColor colorFor(const MapID& mapId);
    // The colours not given yet, in palette order.
    QList<QColor> remainingPalette() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
