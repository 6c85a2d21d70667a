#pragma once

#include "data/src/Struct.h"
#include "k7widgets/src/Slider.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

class QAction;
class QToolButton;

namespace Qvx {

// Drives the two small buttons at the right end of a layer or effect row: "blendingMode" shows the mode's
// four-letter code and pops up every mode, "opacity" shows the percentage and pops up a 0-100 slider. It edits one
// per-channel blending entry by having the row (`view`, an AbstractDataView) emit struct edit requests, without
// a macro: consecutive slider changes merge in the undo framework. The arrow keys and the wheel step through the
// modes on the focused blending button. The row owns the editor; GUI thread only.
class BlendingEditionGUI : public QObject
{
    Q_OBJECT

public:
    BlendingEditionGUI(QToolButton* blendingButton, QToolButton* opacityButton, QObject* view);
    ~BlendingEditionGUI() override;

    // Shows a valid entry on both buttons, or hides and disables them for a null one. A malformed entry raises
    // the data exception to the caller, the buttons keeping what was set before.
    void setBlending(const Struct& entry);
    // Moves the shown mode by one menu entry, +1 down the menu, -1 up; no wrap, nothing for an unknown mode.
    void stepBlendingMode(int step);

    QMenu* blendingMenu() const { return blendingMenu_; }
    QMenu* opacityMenu() const { return opacityMenu_; }
    Slider* slider() const { return slider_; }

private slots:
    void onBlendModeChanged(QAction* action);
    void onOpacityChanged(double opacity);

private:
    Struct entry_;
    // Guarded: their Qt parents are the buttons, which a row may delete first.
    QPointer<QMenu> blendingMenu_;
    QPointer<QMenu> opacityMenu_;
    QToolButton* blendingButton_ = nullptr;
    QToolButton* opacityButton_ = nullptr;
    QPointer<Slider> slider_;
    QObject* view_ = nullptr;
};

} // namespace Qvx
