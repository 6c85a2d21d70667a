/*
 * Turns a press, its moves and its release into one recorded stroke. beginEdition keeps the stack
 * and camera, then addStroke prepares a copy of the tool, lets the camera create the stroke,
 * decides whether it joins the last action, and hands the stroke with its undo command to a
 * builder. Later moves, ticks and queries go to that builder, which outlives the release so that
 * animation and settling can still be followed. The duplication, lazy distance and clone
 * translation are read during the press, so setting them later affects only the next stroke.
 */
#include "paintedition/src/StrokeEditionDelegate.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/AddObject.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/DataStrokes.h"
#include "paintedition/src/ActionSources.h"
#include "paintedition/src/ILiveParticleCount.h"
#include "paintedition/src/PhysicsStrokeBuilder.h"
#include "paintedition/src/StandardStrokeBuilder.h"
#include "paintedition/src/Stroke2DCamera.h"
#include "paintedition/src/StrokeCamera.h"
#include "paintedition/src/StrokeModifier.h"
#include "paintedition/src/StrokeStatistics.h"

#include <QCoreApplication>
#include <QUndoStack>
#include <cmath>
#include <tuple>
#include <utility>

namespace Qvx {

namespace {

// Made once: every pointer move runs under it.
const LogChannel kChannel = QStringLiteral("StrokeEditionDelegate");

QString addStrokeText()
{
    return QCoreApplication::translate("StrokeEditionDelegate", "Add stroke");
}

// A standalone copy of the context's default T, cloned from `prototype` (made on first use) so that no class is
// looked up by name for every pointer move, and its fields, written directly: nothing holds the copy yet.
template <typename T> std::pair<Struct, T*> freshKey(Struct& prototype, DataContext& context)
{
    if (!prototype.isValid())
        prototype = context.createStruct(T::staticDescriptor()->name);
    Struct key = prototype.clone();
    if (key.isNull())
        throw DataException("Null struct access");
    // The cast holds because the prototype is created under the name in T's own descriptor. The
    // pointer leads into the instance of the returned Struct, so callers keep the two together.
    auto* fields = static_cast<T*>(key.instance());
    return { std::move(key), fields };
}

bool sameMember(const Object& a, const Object& b, const char* member)
{
    return a.getPrimitive(member) == b.getPrimitive(member);
}

} // namespace

// Mixes what lasts from press to press (tool, context, undo stack, modifier, setter values) with
// what belongs to the latest stroke (stack, camera, builder, action).
struct StrokeEditionDelegate::Impl_
{
    Object tool;
    Object stack;
    std::shared_ptr<StrokeCamera> camera;
    DataContext* context = nullptr;
    QUndoStack* undoStack = nullptr;
    // Null until a stroke has been started, and kept after the release. The forwarding methods
    // test it first.
    std::unique_ptr<IStrokeBuilder> builder;
    Object action;
    StrokeModifier* strokeModifier = nullptr;
    // Taken from the modifier once per press, so a mode change during the gesture cannot alter how
    // moves and release are treated.
    bool straightLine = false;
    bool is2D = false;
    uint32_t duplicateCount = 0;
    PaintData::Matrix4 duplicateMatrix = PaintData::Matrix4::Identity();
    float lazyDistance = 0.f;
    float cloneTranslation[2] = { 0.f, 0.f };
    // Default stroke and pressure keys of this delegate's context, made on first use.
    Struct pointPrototype;
    Struct pressurePrototype;

    // A stroke with a stencil joins the last action only when painted from the very same view.
    bool viewCompatible(const Object& last, const Object& stroke) const
    {
        if (!ToolPresenter(last).isBrushTool())
            throw DataException("Bad typed access : invalid type");
        // An action without strokes has no earlier view to disagree with.
        if (last.arraySize("strokes") == 0)
            return true;
        const Object previous = last.getObjectAt("strokes", -1);
        // Compared with this delegate's own count and not with the new stroke's member, because
        // addStroke writes that member only after the merge decision.
        return previous.getPrimitive("duplicateCount").uint32Value() == duplicateCount
            && sameMember(previous, stroke, "viewType") && sameMember(previous, stroke, "viewMatrix")
            && sameMember(previous, stroke, "projectionMatrix");
    }

    // Returns false when the sources cannot be prepared, before any stroke or command exists. The
    // merge decision must come before the command is made, and the builder must exist before the
    // first addPoint.
    bool addStroke(QPointF position, float pressure, const Object& selectionNode)
    {
        // The copy is needed even if the stroke ends up in the last action: the settings are
        // compared on the prepared copy, which is then simply dropped.
        Object newAction = tool.clone(context);
        if (selectionNode.isValid())
            newAction.setPrimitive("selection", Primitive(PaintData::DataWeakRefBase(selectionNode.uid())));
        const ToolPresenter toolPresenter(tool);
        if (toolPresenter.sourceStencilDisabled())
            newAction.setObject("sourceStencil", Object());
        const int location = editionLocation(stack);
        // Painting under a selection has two effects: the sources are prepared as they are for a
        // mask, and the standard builder below gets no undo stack.
        const bool underSelection = (location & InSelection) != 0;
        if (!prepareActionSources(newAction, isInMask(location) || underSelection))
            return false;

        Object stroke = camera->createStroke(context);
        const uint32_t status = strokeModifier ? strokeModifier->status() : 0;
        const bool continueAction = (status & StrokeModifier::ContinueAction) != 0;
        const ToolPresenter newPresenter(newAction);
        const bool clone = newPresenter.toolType() == ToolPresenter::Clone;
        // A clone stroke may join only when the continue flag is held; other tools may also join
        // at full opacity. For example, an opacity of 0.5 without the flag starts a new action,
        // while 1.0 leaves the settings to decide.
        const bool candidate
            = (clone ? continueAction : (newAction.getPrimitive("opacity").floatValue() >= 1.f || continueAction))
            && stack.arraySize("items") > 0;
        Object last;
        bool merge = false;
        if (candidate) {
            last = stack.getObjectAt("items", -1);
            if (ToolPresenter(last).settingsHash() == newPresenter.settingsHash()) {
                // Without a stencil, equal settings are enough. With one, the flag and the same
                // view are needed too, and the flag is tested first so that viewCompatible, which
                // can throw, runs only when it matters.
                merge
                    = newAction.getObject("sourceStencil").isNull() || (continueAction && viewCompatible(last, stroke));
            }
        }
        const Object target = merge ? last : newAction;

        std::unique_ptr<QUndoCommand> command;
        if (!merge) {
            if (newPresenter.emitterType() == ToolPresenter::PhysicsEmitter) {
                // Only a new action has its emitter rewritten; a stroke that merges leaves the
                // emitter of the last action as it is.
                Object emitter = newPresenter.stampsEmitter();
                emitter.setPrimitive("time", Primitive(0.f));
                emitter.setPrimitive("source", Primitive(PaintData::EnumBase(1)));
            }
            command = std::make_unique<AddObject>(stack, QStringLiteral("items"), -1, newAction, addStrokeText());
            strokeStatistics().newStrokeAction(newPresenter);
        }
        // With a count of zero neither member is written, so the stroke keeps what the camera gave
        // it.
        if (duplicateCount != 0) {
            stroke.setPrimitive("duplicateCount", Primitive(duplicateCount));
            stroke.setPrimitive("duplicateMatrix", Primitive(duplicateMatrix));
        }
        stroke.setPrimitive("lazyDistance", Primitive(straightLine ? 0.f : lazyDistance));
        // A component counts as zero up to 0.00001, and one that exceeds it is enough: (0, 0.5) is
        // written, (0.000001, 0) is not.
        if (std::fabs(cloneTranslation[0]) > 0.00001f || std::fabs(cloneTranslation[1]) > 0.00001f) {
            stroke.setPrimitive(
                "cloneTranslation", Primitive(PaintData::Float2(cloneTranslation[0], cloneTranslation[1])));
        }
        // A merged stroke needs a command of its own on the last action. A new action carries its
        // first stroke with it, so the command made above covers both and the press stays a single
        // undo step.
        if (merge)
            command = std::make_unique<AddObject>(last, QStringLiteral("strokes"), -1, stroke, addStrokeText());
        else
            newAction.appendObject("strokes", stroke);
        strokeStatistics().saveCounters();

        // Destroys the previous stroke's builder before the next one is constructed; assignment
        // alone would let the two overlap.
        builder.reset();
        // The target picks the builder, so a merged stroke follows the emitter of the action it
        // joins and not that of the dropped copy.
        const ToolPresenter targetPresenter(target);
        if (targetPresenter.emitterType() != ToolPresenter::PhysicsEmitter) {
            builder = std::make_unique<StandardStrokeBuilder>(
                stroke, std::move(command), underSelection ? nullptr : undoStack);
        } else {
            builder = std::make_unique<PhysicsStrokeBuilder>(
                targetPresenter.stampsEmitter(), stroke, std::move(command), undoStack);
        }
        action = target;

        // The flag is set only when a modifier exists, hence no null check here. The line starts
        // at the reference, if there is one, and ends at the snapped press. Adding the first point
        // stores the same reference again, so snap still measures from the line's start; the
        // second makes the line's end the reference for the next line.
        if (straightLine) {
            if (strokeModifier->hasReferencePosition())
                addPoint(strokeModifier->referencePosition(), pressure);
            addPoint(strokeModifier->snap(position.toPoint()), pressure);
            // Ended at once, since moves and release both skip a straight line.
            builder->end();
        } else {
            addPoint(position, pressure);
        }
        return true;
    }

    // Needs a builder and a camera, so it may run only once addStroke has made the builder. The
    // position arrives in widget pixels and is converted for the key alone.
    void addPoint(QPointF position, float pressure)
    {
        QVX_RUN_LOGGED(kChannel, {
            auto [key, point] = freshKey<PaintData::DataStrokeKey>(pointPrototype, *context);
            const std::array<float, 2> at = camera->toStrokePosition(position);
            point->position = PaintData::Float2(at[0], at[1]);
            point->type = PaintData::DataKeyType_Vertex;
            Struct pressureKey;
            if (pressure > 0.0001f) {
                PaintData::DataTimelineKey* sample = nullptr;
                // std::tie assigns to the variables declared outside, so the pressure key outlives
                // this block. At a pressure of 0.0001 or less the builder receives a
                // default-constructed Struct instead.
                std::tie(pressureKey, sample) = freshKey<PaintData::DataTimelineKey>(pressurePrototype, *context);
                sample->value = pressure;
                sample->type = PaintData::DataKeyType_Vertex;
            }
            builder->addPoint(key, pressureKey);
        });
        // The reference stays in widget pixels, rounded to whole ones: (10.6, 4.2) is kept as (11,
        // 4). Freehand points update it too, which is how a later straight line starts where the
        // last stroke ended.
        if (strokeModifier)
            strokeModifier->setReferencePosition(position.toPoint());
    }
};

StrokeEditionDelegate::StrokeEditionDelegate(
    const Object& tool, DataContext* context, QUndoStack* undoStack, StrokeModifier* strokeModifier, bool is2D)
    : d_(std::make_unique<Impl_>())
{
    d_->tool = tool;
    d_->context = context;
    d_->undoStack = undoStack;
    d_->strokeModifier = strokeModifier;
    d_->is2D = is2D;
}

bool StrokeEditionDelegate::is2DView() const
{
    return d_->is2D;
}

StrokeEditionDelegate::~StrokeEditionDelegate() = default;

void StrokeEditionDelegate::frameProcessed()
{
    if (d_->builder)
        d_->builder->frameProcessed();
}

void StrokeEditionDelegate::resultsArrived() { }

// A default-constructed Object until a stroke has started; afterwards the action that received the
// latest stroke, even once it has ended.
Object StrokeEditionDelegate::editedAction() const
{
    return d_->action;
}

void StrokeEditionDelegate::setDuplication(uint32_t count, const PaintData::Matrix4& matrix)
{
    d_->duplicateCount = count;
    d_->duplicateMatrix = matrix;
}

void StrokeEditionDelegate::setLazyDistance(float distance)
{
    d_->lazyDistance = distance;
}

void StrokeEditionDelegate::setCloneTranslation(float x, float y)
{
    d_->cloneTranslation[0] = x;
    d_->cloneTranslation[1] = y;
}

bool StrokeEditionDelegate::beginEdition(QPointF position, float pressure, const Object& stack,
    const Object& selectionNode, const std::shared_ptr<StrokeCamera>& camera)
{
    d_->straightLine = d_->strokeModifier && d_->strokeModifier->isStraightLineMode();
    if (!ToolPresenter(d_->tool).isValid() || !stack.isValid() || !camera || !d_->context)
        return false;
    // True when the camera's kind and the delegate's view differ: a 3D camera gives false against
    // an is2D of true, and the press is refused.
    if ((dynamic_cast<const Stroke2DCamera*>(camera.get()) != nullptr) != d_->is2D) {
        logDebugError(kChannel) << __FILE__ << __LINE__ << "a stroke camera of the other view";
        return false;
    }
    d_->stack = stack;
    d_->camera = camera;
    // Stays false unless addStroke returns true, so an exception on the way also counts as a
    // stroke that did not start.
    bool started = false;
    QVX_RUN_LOGGED(kChannel, { started = d_->addStroke(position, pressure, selectionNode); });
    return started;
}

void StrokeEditionDelegate::continueEdition(QPointF position, float pressure)
{
    if (!d_->straightLine && d_->builder)
        d_->addPoint(position, pressure);
}

// The release position is not recorded; the last point is the one from the press or the latest
// move.
void StrokeEditionDelegate::endEdition(QPointF)
{
    if (!d_->straightLine && d_->builder)
        d_->builder->end();
}

bool StrokeEditionDelegate::isAnimated() const
{
    return d_->builder && d_->builder->animationInterval() > 0;
}

int StrokeEditionDelegate::animationInterval() const
{
    // The -1 fails the above-zero test in isAnimated, so having no builder also means not
    // animated.
    return d_->builder ? d_->builder->animationInterval() : -1;
}

float StrokeEditionDelegate::animationTime() const
{
    return d_->builder ? d_->builder->animationTime() : 0.f;
}

void StrokeEditionDelegate::animate(float seconds)
{
    if (d_->builder)
        d_->builder->animate(seconds);
}

// A particle stroke settles once its particles have died out, and not before its last point is recorded: an
// emitter that has not emitted yet has no live particle either, and stopping the ticks then would drop the
// points of a stroke still being painted. Without an engine nothing says the particles are gone.
bool StrokeEditionDelegate::isSettled(const ILiveParticleCount* engine) const
{
    if (!d_->builder)
        return true;
    // A null engine object means there are no particles to wait for, so such a stroke is settled
    // at once.
    const Object emitter = d_->builder->engineObject();
    if (emitter.isNull())
        return true;
    return !d_->builder->isRecording() && engine && engine->liveParticleCount(emitter.uid()) == 0;
}

} // namespace Qvx
