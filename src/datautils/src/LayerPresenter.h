#pragma once

#include "data/src/Object.h"
#include "datautils/src/ObjectSlot.h"

#include <QString>

namespace Qvx {

// The presenter of one layer of a stack: which kind it is (by exact class, and for a paint layer by its first
// action only), its flags, label and colour tags, its runtime selection marks, and the slots of its content,
// mask and folder stacks. The getters catch the data framework's failures and log them on "Layer Presenter";
// the three runtime marks let "Null object access" through. GUI thread only.
class LayerPresenter
{
public:
    enum LayerType
    {
        Paint = 0,
        Fill = 1,
        Folder = 2,
        Instance = 3,
        Unknown = 4,
    };

    explicit LayerPresenter(const Object& layer);

    LayerType layerType() const;
    bool isValid() const;
    const Object& object() const { return layer_; }

    QString label() const;
    bool enabled() const;
    bool maskEnabled() const;
    int colorTag() const;
    bool hasMask() const;
    // A folder's stored flag; false for any other kind, without reading.
    bool collapsedState() const;
    bool isInstantiated() const;
    bool isSelected() const;
    bool isMaskSelected() const;

    ObjectSlot actionsSlot() const;
    ObjectSlot actionItemsSlot() const;
    ObjectSlot::ObjectRange actions() const;
    ObjectSlot maskActionsSlot() const;
    ObjectSlot maskItemsSlot() const;
    ObjectSlot::ObjectRange maskActions() const;
    ObjectSlot subStackSlot() const;

    // The layer or its nearest parent that is exactly a DataMaterial; an invalid handle when none.
    Object material() const;
    // The tag of the nearest tagged folder above the layer (its own tag is not counted); 0 when none.
    int inheritedColorTag() const;

private:
    ObjectSlot itemsOf(const ObjectSlot& stack) const;
    bool runtimeMark(const char* key) const;

    Object layer_;
};

} // namespace Qvx
