#pragma once

#include "data/src/Object.h"
#include "data/src/Primitive.h"

class QObject;
class QString;

namespace Qvx {

class AbstractDataView;
class Slider;
class ToolButtonMenu;

namespace detail {

// The normal rows of a brush, shared by the Brush page and the context tool bar's strip so that both show and
// store the same values: size, flow, stroke opacity and spacing, with the pen-pressure buttons of size and flow.
struct BrushRows
{
    Slider* size = nullptr;
    ToolButtonMenu* sizeBinding = nullptr;
    Slider* flow = nullptr;
    ToolButtonMenu* flowBinding = nullptr;
    Slider* opacity = nullptr;
    Slider* spacing = nullptr;
};

// Ranges, precisions and editor bounds of the rows, and each button's own pair of pressure actions ("No
// pressure" first, so it is a new button's default) parented to `actionsParent`. The texts are the caller's,
// translated in its own context.
void setupBrushRows(const BrushRows& rows, QObject* actionsParent);

// Fills the rows from a brush tool with every widget's signals blocked (selecting a pressure action emits
// triggered) and shows the stroke-only rows exactly for a stroke emitter, which it answers. Raises the
// DataException of a null or other Object, or of a tool without brush.
bool refreshBrushRows(const BrushRows& rows, const Object& tool);

// The brush and the stroke emitter of `tool` at the time of an edit.
Object brushOf(const Object& tool);
Object emitterOf(const Object& tool);

// set_object_primitive_requested(target, member, value) from `view`, unless the view shows no valid Object.
void requestEdit(AbstractDataView* view, const Object& target, const char* member, const Primitive& value);

// A slider's whole number shown as a percentage, stored as a fraction, in single precision.
inline float fromPercent(double value)
{
    return static_cast<float>(value) / 100.f;
}

} // namespace detail
} // namespace Qvx
