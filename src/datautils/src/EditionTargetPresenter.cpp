/*
 * Classifies the object being edited and answers questions about its surroundings by walking up
 * its parents. The presenter holds only the target and computes each answer anew, so moving or
 * disabling something above the target shows in the next call. Most questions about place go to
 * shared helper functions, while the enabled state is worked out here with the layer and tool
 * presenters.
 */
#include "datautils/src/EditionTargetPresenter.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataTypeTests.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/KindOf.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/StackActionsPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"

namespace Qvx {

using namespace PaintData;

namespace {

const LogChannel& channel()
{
    return DataUtilsChannel::EditionTargetPresenter;
}

bool isAction(const Object& object)
{
    return isKindOf<DataActionBase>(object);
}

bool isLayer(const Object& object)
{
    return isKindOf<DataLayerBase>(object);
}

// The type alone does not tell a mask from other action stacks, so the name of the member that
// holds the stack decides.
bool isMaskStack(const Object& object)
{
    return isStackActions(object) && object.memberName() == "maskActions";
}

} // namespace

EditionTargetPresenter::EditionTargetPresenter(const Object& target)
    : target_(target)
{
}

bool EditionTargetPresenter::isValid() const
{
    if (targetKind() == OtherTarget)
        return false;
    // A layer or action that is built but not yet inserted has no document above it, and is
    // therefore not valid.
    return findAncestor(target_, [](const Object& o) { return isKindOf<DataDocument>(o); }).isValid();
}

int EditionTargetPresenter::targetKind() const
{
    if (isAction(target_))
        return ActionTarget;
    if (isLayer(target_))
        return LayerTarget;
    return OtherTarget;
}

bool EditionTargetPresenter::isActionGroup() const
{
    // The qualifier is needed: inside the class the plain name finds the member function, which
    // hides the free function.
    return Qvx::isActionGroup(target_);
}

bool EditionTargetPresenter::isLeafAction() const
{
    return isAction(target_) && !Qvx::isActionGroup(target_);
}

bool EditionTargetPresenter::isSeparator() const
{
    return Qvx::isSeparator(target_);
}

int EditionTargetPresenter::location() const
{
    return editionLocation(target_);
}

bool EditionTargetPresenter::isInMask() const
{
    return Qvx::isInMask(target_);
}

// The walk starts at the target itself, so its own switch counts as well as those above it. For an
// action in the mask of a layer inside a disabled folder it passes the action, the mask stack, the
// layer and the layer list, then returns false at the folder.
bool EditionTargetPresenter::isEnabledInHierarchy() const
{
    for (Object current = target_; current.isValid(); current = current.parent()) {
        // Objects without a switch, such as layer lists, keep this value and do not affect the
        // result.
        bool enabled = true;
        if (isAction(current))
            enabled = ToolPresenter(current).enabled();
        else if (isMaskStack(current))
            enabled = LayerPresenter(current.parent()).maskEnabled();
        else if (isLayer(current))
            enabled = LayerPresenter(current).enabled();
        if (!enabled)
            return false;
    }
    return true;
}

Object EditionTargetPresenter::enclosingLayer() const
{
    return Qvx::enclosingLayer(target_);
}

Object EditionTargetPresenter::enclosingMaterial() const
{
    return Qvx::enclosingMaterial(target_);
}

Object EditionTargetPresenter::enclosingSelectionNode() const
{
    return Qvx::enclosingSelectionNode(target_);
}

Object EditionTargetPresenter::subStack() const
{
    // Checked first so that other targets give null without a failed member read being logged.
    if (!Qvx::isActionGroup(target_))
        return Object();
    return QVX_READ_OR(channel(), Object(), target_.getObject("subStack"));
}

Object EditionTargetPresenter::ownerStack() const
{
    if (!isAction(target_))
        return Object();
    // An action lies directly in the array of its stack, so its parent is that stack.
    return QVX_READ_OR(channel(), Object(), target_.parent());
}

} // namespace Qvx
