#pragma once

// The operations on the effects of one effect stack (a layer's "actions" or "maskActions", or a selection
// node's stack): adding an effect where the panel's selection points, moving it among the stack's effects and
// removing it, each one named undo step through the panel's requests. Moves take the anchor links crossing the
// effect apart and put back what the dependency graph still allows, in the same step. Creators' data errors
// reach the caller with every macro closed; moves and removals log theirs on "Layer actions". GUI thread only.

#include "data/src/Object.h"

#include <QIcon>
#include <QString>

namespace Qvx {

class LayersStackView;

// Where a new effect goes in `stack`'s "items": directly above the panel's first selected item when it is an
// effect of that stack, else -1 (on top).
int effectInsertionIndex(const Object& stack, const LayersStackView* panel);
// The stack lies in a layer's mask or under a selection node: its effects are made for a mask.
bool acceptsMaskEffects(const Object& stack);
// The icon of an effect kind (ToolPresenter::ToolType 6 to 13); null for any other kind.
QIcon effectIcon(int kind);
// "label" of a detached anchor: its stack's layer's label ("Anchor point" when empty), " mask" appended in a mask.
void anchorLabel(Object anchor, const Object& stack);

void addFillEffect(const Object& stack, LayersStackView* panel, bool generator);
void addFilterEffect(const Object& stack, LayersStackView* panel);
void addLevelsEffect(const Object& stack, LayersStackView* panel, int channel);
void addPaintEffect(const Object& stack, LayersStackView* panel);
Object addColorSelectionEffect(const Object& stack, LayersStackView* panel);
void addCompareMaskEffect(const Object& stack, LayersStackView* panel);
void addAnchorPoint(const Object& stack, LayersStackView* panel);

// `effect` takes the index `target` has now: above a target that was above it, below one that was below.
void moveEffect(
    const Object& stack, LayersStackView* panel, const Object& effect, const Object& target, const QString& text);
// A drop of an effect row onto `target` (null: onto empty space, to the top): the effect lands below it.
void dropEffect(const Object& stack, LayersStackView* panel, const Object& effect, const Object& target);
void moveEffectUp(const Object& stack, LayersStackView* panel, const Object& effect);
void moveEffectDown(const Object& stack, LayersStackView* panel, const Object& effect);
void moveEffectToTop(const Object& stack, LayersStackView* panel, const Object& effect);
void moveEffectToBottom(const Object& stack, LayersStackView* panel, const Object& effect);
// The links crossing the effect stay broken (the anchor's label kept); undo brings back effect and links.
void removeEffect(const Object& stack, LayersStackView* panel, const Object& effect);

} // namespace Qvx
