/*
 * Carries one pick from request to answer with two flags: active_ is set while a request waits for
 * its click, pressed_ from the taken press until the next frame. The press only marks the pick;
 * onFrame supplies the mesh hit and posts the result. A press beside the mesh also ends the pick,
 * with an event that is not valid.
 */
#include "painteditor/src/ColorPicker.h"

#include "datautils/src/DocumentPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "renderer/src/MeshHit.h"

#include <QtGlobal>
#include <cmath>
#include <typeinfo>

namespace Qvx {

ColorPicker::ColorPicker()
{
    if (K7AppState* state = K7AppState::instance())
        connect(state, &K7AppState::eventPosted, this, &ColorPicker::onEventPosted);
}

ColorPicker::~ColorPicker() = default;

float ColorPicker::wrapCoordinate(float value)
{
    // 1.25 gives 0.25 and -0.25 gives 0.75; for -1e-9 the floor is -1 and the difference rounds to
    // 1, which becomes 0.
    const float fraction = value - std::floor(value);
    return fraction >= 1.f ? 0.f : fraction;
}

void ColorPicker::onEventPosted(const K7Event* event)
{
    // Requests of derived classes are someone else's.
    if (!event || typeid(*event) != typeid(PickColorEvent) || active_)
        return;
    active_ = true;
    emit colorPickerEnter();
}

bool ColorPicker::onMousePress()
{
    if (!active_)
        return false;
    pressed_ = true;
    return true;
}

void ColorPicker::onKeyPress(int key)
{
    if (key != Qt::Key_Escape || !active_)
        return;
    active_ = false;
    emit colorPickerExit();
    const ColorPickedEvent cancelled;
    if (K7AppState* state = K7AppState::instance())
        state->postEvent(&cancelled);
}

void ColorPicker::onFrame(const MeshHit& hit)
{
    if (!pressed_)
        return;
    ColorPickedEvent picked;
    if (hit.valid) {
        picked.u = wrapCoordinate(hit.u);
        picked.v = wrapCoordinate(hit.v);
        // The texture set of the picked triangle, as the document knows it.
        if (K7AppState* state = K7AppState::instance(); state && state->hasDocument())
            picked.picked = DocumentPresenter(state->document()).materialByUid(hit.sceneMaterialUid);
        picked.valid = true;
    }
    if (K7AppState* state = K7AppState::instance())
        state->postEvent(&picked);
    // The result is posted first: a PickColorEvent sent while it is being delivered finds active_
    // still set and is ignored.
    if (active_) {
        active_ = false;
        emit colorPickerExit();
    }
    pressed_ = false;
}

} // namespace Qvx
