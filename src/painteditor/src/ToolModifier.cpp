/*
 * Turns shortcuts and mouse drags into changes of the current tool's brush size, flow, hardness,
 * stamp rotation and colour. A drag runs through mousePress, mouseMove and mouseRelease: the press
 * picks a pair of parameters, the moves settle on one and may swap it for its partner, and the
 * release returns to Idle. Numeric changes, from drags and shortcuts alike, go through adjust,
 * which finds the object and member and lets adjustedValue compute the result. Colour inversion
 * takes its own route and depends on the edition target. setTool must supply the tool first; mode_
 * and history_ carry a drag from one event to the next.
 */
#include "painteditor/src/ToolModifier.h"

#include "data/src/DataException.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7settings/src/ShortcutSettings.h"

#include <QAction>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>
#include <cstdlib>

namespace Qvx {

namespace {

const LogChannel kChannel = QStringLiteral("Tool Modifier");

constexpr float kTwoPi = 6.2831855f;
constexpr int kHistoryLength = 5;
constexpr int kSwitchDistance = 10;

bool bindingMatches(const char* identifier, const QMouseEvent* event, int heldKey)
{
    const ShortcutSettings_* registry = ShortcutSettings_::instance();
    return registry && registry->mouseBindingMatches(QString::fromLatin1(identifier), event, heldKey);
}

QAction* makeAction(ToolModifier* owner, const QString& text, const char* name, const QKeySequence& key)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    registerShortcutAction(action, key);
    return action;
}

// The "hardness" tweak of the tool's single transparency source; null when there is none.
Object hardnessTweakOf(const ToolPresenter& tool)
{
    return SourcePresenter(tool.sourceTransparent()).hardnessTweak();
}

// (0.2, 0.5, 1) becomes (0.8, 0.5, 0); a second inversion restores the colour, up to rounding.
void invertColor(Object object)
{
    const PaintData::Float3 c = object.getFloat3Member("color");
    object.setPrimitive("color", Primitive(PaintData::Float3(1.f - c[0], 1.f - c[1], 1.f - c[2])));
}

} // namespace

ToolModifier::ToolModifier()
{
    increaseAction_
        = makeAction(this, tr("Increase tool size"), "INCREASE_TOOL_SIZE", QKeySequence(Qt::Key_BracketRight));
    decreaseAction_
        = makeAction(this, tr("Decrease tool size"), "DECREASE_TOOL_SIZE", QKeySequence(Qt::Key_BracketLeft));
    invertAction_ = makeAction(this, tr("Invert grayscale tool"), "INVERT_TOOL_COLOR", QKeySequence(Qt::Key_X));
    connect(increaseAction_, &QAction::triggered, this, &ToolModifier::onIncreaseToolSize);
    connect(decreaseAction_, &QAction::triggered, this, &ToolModifier::onDecreaseToolSize);
    connect(invertAction_, &QAction::triggered, this, &ToolModifier::onInvertToolColor);
}

ToolModifier::~ToolModifier() = default;

void ToolModifier::addActionsTo(QWidget* widget) const
{
    widget->addAction(increaseAction_);
    widget->addAction(decreaseAction_);
    widget->addAction(invertAction_);
}

void ToolModifier::setTool(const Object& tool)
{
    tool_ = tool;
}

// Both a brush and a stamps emitter are required, even when only the size is to change.
bool ToolModifier::toolQualifies() const
{
    const ToolPresenter tool(tool_);
    return tool.isValid() && tool.brush().isValid() && tool.stampsEmitter().isValid();
}

bool ToolModifier::mousePress(const QMouseEvent* event, int heldKey)
{
    if (!toolQualifies())
        return false;
    // A further press during a drag is claimed but leaves the start position and the history as
    // they are.
    if (mode_ != Idle)
        return true;
    pressPosition_ = event->globalPos();
    history_ = { pressPosition_ };
    if (bindingMatches("TOOL_FLOW_ROTATION", event, heldKey)) {
        mode_ = FlowOrRotation;
        return true;
    }
    if (bindingMatches("TOOL_SIZE_HARDNESS", event, heldKey)) {
        mode_ = SizeOrHardness;
        return true;
    }
    mode_ = Idle;
    return false;
}

// The amount comes from the last step alone, while a switch of axis is judged over several recent
// positions. If the mode changes here, the same step already goes to the new parameter.
void ToolModifier::mouseMove(const QMouseEvent* event)
{
    const QPoint p = event->globalPos();
    const QPoint last = history_.isEmpty() ? p : history_.last();
    const int dx = p.x() - last.x();
    const int dy = p.y() - last.y();
    history_.append(p);

    // The first move chooses the axis; an exact diagonal takes the vertical parameter.
    const bool horizontal = std::abs(dx) > std::abs(dy);
    if (mode_ == FlowOrRotation)
        mode_ = horizontal ? Flow : Rotation;
    else if (mode_ == SizeOrHardness)
        mode_ = horizontal ? BrushSize : Hardness;

    // Five positions span the last four steps, so an old direction soon stops counting.
    while (history_.size() > kHistoryLength)
        history_.removeFirst();

    // A clear recent direction switches within the pair; between the two ratios the mode holds.
    const QPoint d = p - history_.first();
    // An offset of (9, 3) sums to 12 and 9 > 6, so Rotation becomes Flow; (8, 5) sums to 13 but
    // meets neither ratio, so the mode stays.
    if (std::abs(d.x()) + std::abs(d.y()) > kSwitchDistance) {
        if (std::abs(d.x()) > 2 * std::abs(d.y())) {
            if (mode_ == Rotation)
                mode_ = Flow;
            else if (mode_ == Hardness)
                mode_ = BrushSize;
        } else if (std::abs(d.y()) > 2 * std::abs(d.x())) {
            if (mode_ == Flow)
                mode_ = Rotation;
            else if (mode_ == BrushSize)
                mode_ = Hardness;
        }
    }

    // Has to follow both choices above, since either can arrive at Hardness. With no tweak to
    // change, the drag goes on as a size change driven by its horizontal part.
    if (mode_ == Hardness && !hardnessTweakOf(ToolPresenter(tool_)).isValid())
        mode_ = BrushSize;

    float amount = 0.f;
    if (mode_ == BrushSize || mode_ == Flow)
        amount = float(dx);
    else if (mode_ == Hardness || mode_ == Rotation)
        amount = float(-dy); // moving up increases
    adjust(mode_, amount);
}

// Needs an earlier mousePress: the cursor is moved to the last recorded press whatever the mode.
void ToolModifier::mouseRelease()
{
    mode_ = Idle;
    QCursor::setPos(pressPosition_);
}

void ToolModifier::changeBrushSize(float amount)
{
    adjust(BrushSize, amount);
}

void ToolModifier::onIncreaseToolSize()
{
    adjust(BrushSize, 10.f);
}

void ToolModifier::onDecreaseToolSize()
{
    adjust(BrushSize, -10.f);
}

float ToolModifier::adjustedValue(AdjustMode mode, float v, float amount)
{
    switch (mode) {
    // Amount 10 on size 0.25 gives 0.5 + 0.02 = 0.52, squared 0.2704.
    case BrushSize: {
        // Linear in the square root, so a motion changes small brushes by small amounts; four decimals.
        float t = std::sqrt(v) + amount * 0.002f;
        // The lower limit must come before the squaring: size 0.01 with amount -100 gives 0.1 -
        // 0.2 = -0.1, whose square would be 0.01 again.
        t = std::max(0.01f, t);
        t = std::min(1.f, t);
        t = t * t;
        t = std::floor(t * 10000.f + 0.5f) / 10000.f;
        t = std::max(0.001f, t);
        return std::min(1.f, t);
    }
    case Hardness:
        return std::min(1.f, std::max(0.f, v + amount * 0.005f));
    case Flow:
        // Flow bottoms out at 0.01, whereas hardness can reach 0.
        return std::min(1.f, std::max(0.01f, v + amount * 0.002f));
    case Rotation: {
        // Subtracting the floor wraps in both directions into one turn: 0.1 with amount -20 gives
        // -0.1, which becomes about 6.183.
        const float u = (v + amount * 0.01f) / kTwoPi;
        return (u - std::floor(u)) * kTwoPi;
    }
    default:
        return v;
    }
}

void ToolModifier::adjust(AdjustMode mode, float amount)
{
    if (!toolQualifies())
        return;
    try {
        const ToolPresenter tool(tool_);
        Object target;
        const char* member = nullptr;
        switch (mode) {
        case BrushSize:
            target = tool.brush();
            member = "brushSize";
            break;
        case Flow:
            target = tool.brush();
            member = "flow";
            break;
        case Hardness:
            target = hardnessTweakOf(tool);
            member = "value";
            break;
        case Rotation:
            target = tool.stampsEmitter();
            member = "rotation";
            break;
        default:
            return;
        }
        if (!target.isValid() || !target.findMember(member))
            return;
        const float v = getFloatPrimitive(target, member);
        const float next = adjustedValue(mode, v, amount);
        // A drag held against a limit writes nothing. A stored NaN size is replaced by 0.001,
        // because std::max keeps its first argument when the comparison is false.
        if (next != v || std::isnan(next) || std::isnan(v))
            target.setPrimitive(member, Primitive(next));
    } catch (const DataException& e) {
        // Stops the exception before it can leave through a Qt slot or event handler.
        logCaughtDataException(kChannel, __FILE__, __LINE__, e);
    }
}

void ToolModifier::onInvertToolColor()
{
    const K7AppState* state = K7AppState::instance();
    if (!state)
        return;
    const EditionTargetPresenter target(state->editionTarget());
    if (!target.isValid() || !target.isInMask())
        return;
    try {
        const ToolPresenter tool(tool_);
        switch (tool.toolType()) {
        case ToolPresenter::Paint:
        case ToolPresenter::Projection: {
            const ObjectSlot::ObjectRange sources = tool.sources();
            if (sources.first == sources.second)
                return;
            const Object source = *sources.first;
            // Only the first source is considered, and only when it is uniform; other source types
            // keep their data.
            if (SourcePresenter(source).sourceType() == SourcePresenter::UniformSource)
                invertColor(source);
            break;
        }
        case ToolPresenter::Decal:
            invertColor(tool_.getObjectAt("hits", 0));
            break;
        default:
            break;
        }
    } catch (const DataException& e) {
        logCaughtDataException(kChannel, __FILE__, __LINE__, e);
    }
}

} // namespace Qvx
