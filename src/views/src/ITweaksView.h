#pragma once

#include "dataviews/src/AbstractDataView.h"

namespace Qvx {

class ITweaksDelegate;

// What the procedural view asks of the generic parameter panel: which Object-array member holds the tweaks,
// whether there is anything to show, where the tweak descriptions come from, and switching the editors of one
// tweak on or off. GUI thread only.
class ITweaksView : public AbstractDataView
{
    Q_OBJECT

public:
    using AbstractDataView::AbstractDataView;

    // Reloads.
    virtual void setDataPath(const QString& member) = 0;
    // The Object is invalid, lacks the member, or its array is empty.
    virtual bool isEmpty() const = 0;
    // Guarded by the caller; the view connects its tweakUpdated.
    virtual void setDelegate(ITweaksDelegate* delegate) = 0;
    // Every child widget whose object name is `tweakId`.
    virtual void setTweakEnabled(const QString& tweakId, bool enabled) = 0;
};

} // namespace Qvx
