#pragma once

#include "data/src/Object.h"
#include "log/src/LogManager.h"

#include <QPointer>

class QToolButton;
class QWidget;

namespace Qvx {

class AbstractDataView;
class PrimitiveEditor;
class PrimitiveView;

namespace detail {

// The geometry fill's controls, shared by the geometry mask panel and the tool bar's strip: the four exclusive
// mode buttons and the "color" view of the action's first hit, whose editor is a colour button or, in a mask, a
// grey-level slider.
class DecalControls
{
public:
    QToolButton* triangle = nullptr;
    QToolButton* polygon = nullptr;
    QToolButton* element = nullptr;
    QToolButton* uvchunk = nullptr;
    PrimitiveView* color = nullptr;

    // Makes the buttons ("triangle", "polygon", "element", "uvchunk": checkable, auto-exclusive, no text, their
    // tool tips in `context`) and the colour view editing "color" (no editor yet), whose requests leave `view` as
    // its own.
    void setup(AbstractDataView* view, const char* context);

    // Element 0 of the action's "hits"; null, after a line on `channel`, when there is none.
    static Object firstHit(const Object& action, const LogChannel& channel);

    // Replaces the colour editor only when there is none or the edition target's in-mask answer changed, so an
    // open colour dialog survives ordinary refreshes; then shows the hit and checks the button of its
    // granularity with that button's signals blocked (another value leaves the buttons as they are).
    void refresh(const Object& hit);

    // One "granularity" request for a button switched on, with a hit to name; nothing otherwise.
    static void requestGranularity(AbstractDataView* view, bool checked, int granularity, const LogChannel& channel);

    PrimitiveEditor* editor() const;

private:
    QPointer<QObject> editor_;
    bool editorInMask_ = false;
};

} // namespace detail
} // namespace Qvx
