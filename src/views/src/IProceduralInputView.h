#pragma once

#include "data/src/DataType.h"
#include "dataviews/src/AbstractDataView.h"

#include <optional>

namespace Qvx {

class ITweaksDelegate;

// What the procedural view asks of the panel of one image input of a procedural (one "DataProceduralInputsSource"
// element; a null Object disables it). GUI thread only.
class IProceduralInputView : public AbstractDataView
{
    Q_OBJECT

public:
    using AbstractDataView::AbstractDataView;

    // Guarded by the caller: null when the delegate is gone. The panel reconnects to its tweakUpdated.
    virtual void setTweaksDelegate(ITweaksDelegate* delegate) = 0;
    // The panel's label and what its source picker offers.
    virtual void setInput(const QString& label, bool colourImage, std::optional<PaintData::Float3> defaultColour) = 0;

signals:
    void visibilityChanged(bool visible);
};

} // namespace Qvx
