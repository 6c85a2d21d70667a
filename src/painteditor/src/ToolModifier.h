#pragma once

#include "data/src/Object.h"

#include <QList>
#include <QObject>
#include <QPoint>

class QAction;
class QMouseEvent;
class QWidget;

namespace Qvx {

// Changes the current brush tool without a panel: "Increase tool size" (]), "Decrease tool size" ([) and
// "Invert grayscale tool" (X, inside a mask), and the drag adjustments of the bindings "TOOL_SIZE_HARDNESS"
// (size horizontally, hardness vertically) and "TOOL_FLOW_ROTATION" (flow horizontally, stamp rotation
// vertically). The viewer routes its presses, moves and releases here; the release puts the system cursor back
// where the drag started. Every change is written straight into the tool's objects: no undo command. Data
// failures are logged on "Tool Modifier" and leave the data as it was. Main thread only.
class ToolModifier : public QObject
{
    Q_OBJECT

public:
    enum AdjustMode : int
    {
        SizeOrHardness = 0,
        FlowOrRotation = 1,
        BrushSize = 2,
        Hardness = 3,
        Flow = 4,
        Rotation = 5,
        Idle = 6,
    };

    ToolModifier();
    ~ToolModifier() override;

    // The viewer calls it for each of its widgets so that the shortcuts work there.
    void addActionsTo(QWidget* widget) const;
    void setTool(const Object& tool);
    const Object& tool() const { return tool_; }

    // True when the press starts (or continues) an adjustment; `heldKey` is the key the viewer sees held.
    bool mousePress(const QMouseEvent* event, int heldKey);
    void mouseMove(const QMouseEvent* event);
    void mouseRelease();
    bool isAdjusting() const { return mode_ != Idle; }
    AdjustMode mode() const { return mode_; }
    // Global coordinates.
    QPoint pressPosition() const { return pressPosition_; }
    void changeBrushSize(float amount);

    QAction* increaseAction() const { return increaseAction_; }
    QAction* decreaseAction() const { return decreaseAction_; }
    QAction* invertAction() const { return invertAction_; }

    // The value `mode` gives `value` for `amount` (single precision, in the order the users' files expect).
    static float adjustedValue(AdjustMode mode, float value, float amount);

public slots:
    void onIncreaseToolSize();
    void onDecreaseToolSize();
    void onInvertToolColor();

private:
    bool toolQualifies() const;
    void adjust(AdjustMode mode, float amount);

    Object tool_;
    QPoint pressPosition_;
    QList<QPoint> history_;
    AdjustMode mode_ = Idle;
    QAction* increaseAction_ = nullptr;
    QAction* decreaseAction_ = nullptr;
    QAction* invertAction_ = nullptr;
};

} // namespace Qvx
