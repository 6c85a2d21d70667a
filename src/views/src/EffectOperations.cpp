/*
 * Adds, moves and removes effects in a stack by emitting requests on the layers panel, grouped in
 * macros. All adds go through addEffect, which opens the macro, creates the effect for content or
 * mask, finds its place and selects it. All moves end in moveEffect, and the other move functions
 * only choose the target whose index the effect takes. Index 0 of "items" is the bottom of the
 * stack and the last index its top. Scope guards close the macros, so an exception can't leave one
 * open.
 */
#include "views/src/EffectOperations.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/StackActionsPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "views/src/AnchorReferences.h"
#include "views/src/LayersStackView.h"
#include "views/src/MaskOperations.h"
#include "views/src/ViewsLogChannels.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace Qvx {

namespace {

const QString kItems = QStringLiteral("items");
const uint32_t kEveryChannel = 0xFFFFFFFFu;

// The common frame of the adds: one macro around the insertion, the new effect selected after it. The macro is
// opened before `make` runs, so a creator's failure leaves it closed on the way out.
template <typename Make> Object addEffect(const Object& stack, LayersStackView* panel, const QString& text, Make&& make)
{
    emit panel->startMacro(text);
    Object effect;
    {
        // The inner block exists so that the macro closes before selectItem runs below: requests
        // apply at the close, and only then is the effect in the stack to be selected.
        auto close = qScopeGuard([panel] { emit panel->endMacro(); });
        effect = make(acceptsMaskEffects(stack));
        const int position = effectInsertionIndex(stack, panel);
        emit panel->add_object_requested(stack, kItems, position, effect);
    }
    panel->selectItem(SelectionItem(effect, 0), 2);
    return effect;
}

// Gives -1 for an invalid stack, so callers can pass the parent of a detached object without
// checking it first.
int indexIn(const Object& stack, const Object& item)
{
    return stack.isValid() ? stack.indexOfObject("items", item) : -1;
}

bool isEffectOrStack(const Object& object)
{
    return object.isValid() && StackActionsPresenter(object).isSeparatorOrStack();
}

} // namespace

int effectInsertionIndex(const Object& stack, const LayersStackView* panel)
{
    const QVector<SelectionItem> items = panel->selectedItems();
    // Only the first selected item counts. With nothing selected, or something that is not a tool,
    // the effect goes on top through -1.
    if (items.isEmpty() || !ToolPresenter(items.front().object).isValid())
        return -1;
    const Object anchor = items.front().object;
    if (!isSeparator(anchor) || anchor.parent() != stack)
        return -1;
    // Items are stored bottom to top, so one index higher is directly above: an anchor at index 2
    // gives 3, and what was at 3 or higher moves up.
    return indexIn(stack, anchor) + 1;
}

bool acceptsMaskEffects(const Object& stack)
{
    return (editionLocation(stack) & (InMask | InSelection)) != 0;
}

QIcon effectIcon(int kind)
{
    // The order must follow the ToolType values from Fill to AnchorPoint, since the kind minus
    // Fill is the index. With Fill at 6, kind 10 picks entry 4 and gives effects_levels.svg. A
    // kind added to that range needs its name at the same place here.
    static const char* const names[]
        = { "fill", "generator", "tavrel", "colorselection", "levels", "comparemask", "paint", "anchor" };
    if (kind < ToolPresenter::Fill || kind > ToolPresenter::AnchorPoint)
        return QIcon();
    return QIcon(
        QStringLiteral("style:views/icons/effects_%1.svg").arg(QLatin1String(names[kind - ToolPresenter::Fill])));
}

// A layer labelled "Rust" gives "Rust" for its content stack and "Rust mask" for its mask stack;
// an unlabelled layer gives "Anchor point mask" for the latter. findMember comes before each read
// because the stack's parent need not have these members.
void anchorLabel(Object anchor, const Object& stack)
{
    const Object layer = stack.parent();
    std::string label = layer.isValid() && layer.findMember("label") ? layer.getByteArray("label") : std::string();
    if (label.empty())
        label = "Anchor point";
    if (layer.isValid() && layer.findMember("maskActions") && layer.getObject("maskActions") == stack)
        label += " mask";
    // Written directly, not requested, because the anchor is not in the document yet; the write
    // becomes part of its first state.
    anchor.setPrimitive("label", Primitive(label));
}

void addFillEffect(const Object& stack, LayersStackView* panel, bool generator)
{
    addEffect(stack, panel,
        generator ? QCoreApplication::translate("Qvx::LayerActions", "Add generator")
                  : QCoreApplication::translate("Qvx::LayerActions", "Add fill"),
        [&](bool mask) {
            // A mask has no channels of its own to choose from, so it gets 0; a content fill
            // starts with the channel types of the edited stack.
            const unsigned channels
                = mask ? 0u : unsigned(MaterialStackPresenter(K7AppState::instance()->editedStack()).channelTypes());
            return createFillAction(*stack.context(), channels, generator, {});
        });
}

void addFilterEffect(const Object& stack, LayersStackView* panel)
{
    addEffect(stack, panel, QCoreApplication::translate("Qvx::LayerActions", "Add filter"),
        [&](bool mask) { return createProceduralFilter(*stack.context(), mask); });
}

void addLevelsEffect(const Object& stack, LayersStackView* panel, int channel)
{
    // The chosen channel is ignored in a mask, where the effect is made with 0 instead.
    addEffect(stack, panel, QCoreApplication::translate("Qvx::LayerActions", "Add levels"),
        [&](bool mask) { return createLevelsFilter(*stack.context(), mask ? 0u : unsigned(channel)); });
}

void addPaintEffect(const Object& stack, LayersStackView* panel)
{
    addEffect(stack, panel, QCoreApplication::translate("Qvx::LayerActions", "Add Paint"),
        [&](bool mask) { return createActionGroup(*stack.context(), mask, false); });
}

Object addColorSelectionEffect(const Object& stack, LayersStackView* panel)
{
    return addEffect(stack, panel, QCoreApplication::translate("Qvx::LayerActions", "Add color selection"),
        [&](bool mask) { return createColorSelection(stack, K7AppState::instance()->editedMaterial(), mask); });
}

void addCompareMaskEffect(const Object& stack, LayersStackView* panel)
{
    addEffect(stack, panel, QCoreApplication::translate("Qvx::LayerActions", "Add Compare Mask"),
        [&](bool mask) { return createCompareFilter(*stack.context(), mask); });
}

void addAnchorPoint(const Object& stack, LayersStackView* panel)
{
    // The same anchor serves content and mask stacks: no mask option.
    addEffect(stack, panel, QCoreApplication::translate("Qvx::LayerActions", "Add Anchor point"), [&](bool) {
        Object anchor = stack.context()->createObject("DataActionAnchor");
        // All bits are set, so the anchor is not tied to the channels the stack has at the time of
        // the add.
        anchor.setPrimitive("channelTypes", Primitive(kEveryChannel));
        anchor.setPrimitive("enabled", Primitive(true));
        anchorLabel(anchor, stack);
        return anchor;
    });
}

// The target's index is read before the removal and used unchanged after it. With A, B, C, D from
// the bottom, moving A to C removes index 0 and inserts at 2, giving B, C, A, D. Moving D to B
// removes index 3 and inserts at 1, giving A, D, B, C.
void moveEffect(
    const Object& stack, LayersStackView* panel, const Object& effect, const Object& target, const QString& text)
{
    // Returns before any macro opens, so a move to itself or to a neighbour that doesn't exist
    // leaves no undo step.
    if (!isEffectOrStack(effect) || !isEffectOrStack(target) || effect == target)
        return;
    const int from = indexIn(effect.parent(), effect);
    const int to = indexIn(target.parent(), target);
    if (from < 0 || to < 0)
        return;
    // The outer macro joins the two inner ones into one undo step. Its guard stands outside the
    // try block, so the macro is closed after a data error has been logged as well.
    emit panel->startImmediateMacro(text, effect.context());
    auto closeMove = qScopeGuard([panel] { emit panel->endMacro(); });
    try {
        // Declared outside the batch so that the record outlives it. The batch has to close first,
        // because the links can be judged against the dependency graph only with the effect in its
        // new place.
        DetachedLinks links;
        {
            emit panel->startMacro(text);
            auto closeBatch = qScopeGuard([panel] { emit panel->endMacro(); });
            // Links are detached before the effect leaves the stack, while both of their ends are
            // still in place.
            links = detachEffectLinks(effect, panel);
            emit panel->remove_object_requested(stack, kItems, from);
            emit panel->add_object_requested(stack, kItems, to, effect);
        }
        emit panel->startMacro(QStringLiteral("restore links"));
        auto closeRestore = qScopeGuard([panel] { emit panel->endMacro(); });
        DataGraphHolder holder;
        restoreLinks(links, panel, holder, K7AppState::instance()->instancesInfo());
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
    }
}

void dropEffect(const Object& stack, LayersStackView* panel, const Object& effect, const Object& target)
{
    if (!target.isValid()) {
        moveEffectToTop(stack, panel, effect);
        return;
    }
    // The effect has to land directly below the target from either side. With A, B, C, D from the
    // bottom, dropping A on D uses C and gives B, C, A, D; dropping D on B uses B itself and gives
    // A, D, B, C. Dropping A on B picks A, and moveEffect ignores it.
    const Object destination
        = indexIn(stack, effect) < indexIn(stack, target) ? StackActionsPresenter(target).previousSeparator() : target;
    moveEffect(stack, panel, effect, destination, QCoreApplication::translate("Qvx::LayerActions", "Move effect"));
}

void moveEffectUp(const Object& stack, LayersStackView* panel, const Object& effect)
{
    moveEffect(stack, panel, effect, StackActionsPresenter(effect).nextSeparator(),
        QCoreApplication::translate("Qvx::LayerActions", "Move effect up"));
}

void moveEffectDown(const Object& stack, LayersStackView* panel, const Object& effect)
{
    moveEffect(stack, panel, effect, StackActionsPresenter(effect).previousSeparator(),
        QCoreApplication::translate("Qvx::LayerActions", "Move effect down"));
}

void moveEffectToTop(const Object& stack, LayersStackView* panel, const Object& effect)
{
    // The last of the separators is the topmost effect. If it is the moved effect itself,
    // moveEffect does nothing.
    const QList<Object> effects = StackActionsPresenter(stack).separators();
    if (!effects.isEmpty())
        moveEffect(stack, panel, effect, effects.last(),
            QCoreApplication::translate("Qvx::LayerActions", "Move effect to top"));
}

void moveEffectToBottom(const Object& stack, LayersStackView* panel, const Object& effect)
{
    const QList<Object> effects = StackActionsPresenter(stack).separators();
    if (!effects.isEmpty())
        moveEffect(stack, panel, effect, effects.first(),
            QCoreApplication::translate("Qvx::LayerActions", "Move effect to bottom"));
}

void removeEffect(const Object& stack, LayersStackView* panel, const Object& effect)
{
    // Looked up before the macro opens, so an effect that is not in this stack leaves no empty
    // undo step.
    const int index = indexIn(stack, effect);
    if (index < 0)
        return;
    emit panel->startMacro(QCoreApplication::translate("Qvx::LayerActions", "Remove effect"));
    // Placed outside the try block, so the macro is closed whether the removal is requested or a
    // data error is logged.
    auto close = qScopeGuard([panel] { emit panel->endMacro(); });
    try {
        // The record is dropped: a removed effect's links stay broken, their anchor's label kept.
        detachEffectLinks(effect, panel);
        emit panel->remove_object_requested(stack, kItems, index);
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
    }
}

} // namespace Qvx
