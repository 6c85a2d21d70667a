#pragma once

#include "data/src/Object.h"

#include <QList>
#include <QString>

namespace Qvx {

// The presenter of an actions stack (a layer's content or mask stack, or the stack of a selection node), held
// either as the stack itself or as any action in it. It lists the separators the layer-stack panel shows as
// effects (never the stack's first separator), finds the separator before or after an item, and builds the
// label of an effect's row. Nothing here catches: a failing read reaches the caller. GUI thread only.
class StackActionsPresenter
{
public:
    explicit StackActionsPresenter(const Object& item);

    const Object& object() const { return item_; }
    Object stack() const;
    // -1 when the item is not in the stack, in particular for a presenter over the stack itself.
    int indexOf() const;
    Object firstSeparator() const;
    // firstSeparator() == object() for an action in a stack, read on the typed stack without a handle per item;
    // false for the stack itself and for a null handle.
    bool isFirstSeparator() const;
    // ... of `item` in `stack`, its parent, when the caller already holds it; false when `stack` is no stack.
    static bool isFirstSeparatorIn(const Object& stack, const Object& item);
    QList<Object> separators() const;
    Object nextSeparator() const;
    // Null when the nearest separator before the item is the stack's first one, and for the stack itself.
    Object previousSeparator() const;
    bool isSeparatorOrStack() const;
    int editionLocation() const;
    bool isInMask() const;

    // The text of an effect's row: the user's label, else one made from the tool type. `materialStack` (a
    // DataMaterialStack, may be null) gives the user names of the channels.
    static QString itemLabel(const Object& action, const Object& materialStack = Object());
    // The name of the procedural material of the tool's first source; empty for any other first source.
    static QString materialName(const Object& tool);
    // The display label of a procedural's resource; empty when its URL is not a valid resource URL.
    static QString proceduralName(const Object& procedural);

private:
    Object item_;
};

// The runtime mark "selected" (false when absent).
bool isSelected(const Object& object);
// A DataActionSeparator or a class derived from it (fills, filters, groups, anchors).
bool isSeparator(const Object& object);
// The object itself or its nearest parent that is a layer (kind-of); null when none.
Object enclosingLayer(const Object& object);
// ... that is exactly a texture set (DataMaterial).
Object enclosingMaterial(const Object& object);
// ... that is exactly a selection node.
Object enclosingSelectionNode(const Object& object);

} // namespace Qvx
