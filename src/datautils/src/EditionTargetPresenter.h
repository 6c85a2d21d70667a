#pragma once

#include "data/src/Object.h"

namespace Qvx {

// The presenter of the edition target, the object the user edits now: a layer (its properties) or an action
// inside a layer, in its content, in its mask or under a selection node. It tells what the target is, where it
// lies and whether everything above it is enabled (painting is refused otherwise), and hands out the layer,
// texture set, selection node and stacks around it. Only `subStack` and `ownerStack` read saved members through
// the framework's checks; they log on "Edition Target Presenter". GUI thread only.
class EditionTargetPresenter
{
public:
    enum TargetKind
    {
        OtherTarget = 0,
        ActionTarget = 1,
        LayerTarget = 2,
    };

    explicit EditionTargetPresenter(const Object& target);

    const Object& object() const { return target_; }
    // An action or a layer attached under a document.
    bool isValid() const;
    int targetKind() const;
    bool isActionGroup() const;
    bool isLeafAction() const;
    bool isSeparator() const;
    // Qvx::editionLocation of the target: 1 in a layer, 3 in a mask, 4 under a selection node.
    int location() const;
    bool isInMask() const;
    // No disabled action, action group, layer, folder, or (for a target in a mask) switched-off mask above it.
    bool isEnabledInHierarchy() const;
    Object enclosingLayer() const;
    Object enclosingMaterial() const;
    Object enclosingSelectionNode() const;
    // An action group's grouped actions; null for any other target.
    Object subStack() const;
    // The actions stack that holds an action; null for any other target.
    Object ownerStack() const;

private:
    Object target_;
};

} // namespace Qvx
