#pragma once

// "Instantiate across texture sets...": instance layers of one layer appended to the stacks of other texture
// sets (or other stacks of its own), chosen in the StacksSelector dialog. The edit goes through a modifier of
// its own on the project's undo stack, since its targets lie outside the panel's stack: one immediate
// "Instantiate layer" step. GUI thread only.

#include "data/src/Object.h"

#include <QList>
#include <QSet>
#include <memory>

namespace Qvx {

namespace PaintData {
class InstancesInfo;
}
class StacksSelectorModel;

// The document's instances information brought up to date, for the paint document above `anywhere`; null when
// none is.
PaintData::InstancesInfo* updatedInstancesInfo(const Object& anywhere);
// The texture-set stacks (DataMaterialStack) that already hold an instance of the layer.
QSet<Object> stacksHoldingInstances(const Object& layer, const PaintData::InstancesInfo& info);
// The selector's rows for `textureSets` in order: the layer's own stack marked " (source)" when it is the edited
// one, a stack lacking some of the source's channels marked with a warning, and pre-checked the stacks that
// are neither the source, nor instanced already, nor mismatched.
std::unique_ptr<StacksSelectorModel> stacksSelectorModelFor(const QList<Object>& textureSets, const Object& layer);
// Runs the selector (through the ModalRunner) over the used texture sets captured by the caller and adds one
// instance per chosen stack. A first instancing breaks the layer's links to anchors outside it (they keep
// their labels) and relinks what the stack's graph still allows. The panel's selection stays.
void instantiateAcrossTextureSets(const QList<Object>& textureSets, const Object& layer);

} // namespace Qvx
