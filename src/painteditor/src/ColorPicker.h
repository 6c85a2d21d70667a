#pragma once

// The viewport's answer to a panel that asks the user to click a point of the mesh: a PickColorEvent posted
// through the application state starts picking, the next press in a viewer is taken, and the first frame drawn
// after it posts a ColorPickedEvent with the texture coordinates under the cursor (their fractional parts) and
// the texture set there; Escape cancels with an event that is not valid. The picker reads no pixel: the
// requester samples what it shows at the coordinates. One per paint viewer core.
//
// Threads: the GUI thread only; events are posted and delivered synchronously.
#include <QObject>

namespace Qvx {

class K7Event;
struct MeshHit;

class ColorPicker : public QObject
{
    Q_OBJECT

public:
    ColorPicker();
    ~ColorPicker() override;

    bool isActive() const { return active_; }
    // True when the press belongs to the picker: it goes no further.
    bool onMousePress();
    // A key press that is not an auto-repeat.
    void onKeyPress(int key);
    // Once per drawn frame with the cursor in a viewer: the mesh under the cursor.
    void onFrame(const MeshHit& hit);

    // The fractional part in [0, 1); a tiny negative value whose fraction rounds up to 1 gives 0.
    static float wrapCoordinate(float value);

public slots:
    void onEventPosted(const Qvx::K7Event* event);

signals:
    void colorPickerEnter();
    void colorPickerExit();

private:
    bool active_ = false;
    bool pressed_ = false;
};

} // namespace Qvx
