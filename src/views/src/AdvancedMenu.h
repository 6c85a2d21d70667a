#pragma once

#include <QPoint>

namespace Qvx {

class AbstractDataView;
class Object;

// The colour-space quick menu of procedural effects and sources: one colour-space selector per object or struct
// of the tree with a member "colorSpace", each choice emitted at once as an edit request of `view` while the
// menu stays open. The source feeding a procedural input is left out.
//
// GUI thread only. Both raise the data framework's DataException for a broken tree; callers catch and log it.

// Whether `object`'s tree holds a member "colorSpace" anywhere; false for an invalid Object.
bool hasAdvancedOptions(const Object& object);

// Builds the menu, runs it at `position` (the null point: at the mouse cursor) and destroys it.
void showAdvancedMenu(AbstractDataView* view, const Object& object, const QPoint& position);

} // namespace Qvx
