#pragma once

#include "dataviews/src/AbstractDataView.h"

namespace Qvx {

// What the procedural view asks of the dynamic-stroke options panel it is given: whether the shown graph has
// dynamic-stroke inputs, and whether a stroke wire drives the random seed. GUI thread only.
class IDynamicStrokeView : public AbstractDataView
{
    Q_OBJECT

public:
    using AbstractDataView::AbstractDataView;

    // The graph exposes "$randomseed", "$time", "stampIndex", or "stampCycleCount" with "stampIndex".
    virtual bool hasDynamicInputs() const = 0;
    // The panel's Object is valid and bit 4 of its "strokeWires" is set.
    virtual bool isRandomSeedWired() const = 0;

signals:
    // A stroke wire was switched on or off.
    void strokeWireChanged();
};

} // namespace Qvx
