#pragma once

#include <QCursor>

namespace Qvx {

// The picker cursor over the whole application for as long as the scope lives: constructing it pushes the
// cursor as the override cursor, destroying it pops it. GUI thread only.
class PickerCursorScope
{
public:
    PickerCursorScope();
    ~PickerCursorScope();
    PickerCursorScope(const PickerCursorScope&) = delete;
    PickerCursorScope& operator=(const PickerCursorScope&) = delete;

    // "style:k7widgets/cursors/picker.svg" at 32 x 32, picking at (3, 25); made once per process.
    static const QCursor& cursor();
};

} // namespace Qvx
