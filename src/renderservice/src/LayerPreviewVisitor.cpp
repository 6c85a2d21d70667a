/*
 * Picks preview objects while a data walk drives it: beginMember admits four member names, and
 * beginObject passes through stacks and hands the slots of layers to add, which drops null ones.
 * The returned bool decides whether the walk goes deeper.
 */
#include "renderservice/src/LayerPreviewVisitor.h"

#include "data/src/DataClassType.h"
#include "datautils/src/LayerPresenter.h"

namespace Qvx {

bool LayerPreviewVisitor::beginMember(const DataMemberType& member)
{
    return member.name == "stacks" || member.name == "stack" || member.name == "subStack" || member.name == "items";
}

bool LayerPreviewVisitor::beginObject(const Object& object)
{
    if (object.isNull())
        return false;
    const LayerPresenter layer(object);
    if (!layer.isValid())
        return true; // a stack: its layers are below
    // Done before the switch, so a layer of an unlisted kind still contributes its mask stack.
    add(layer.maskActionsSlot().object());
    switch (layer.layerType()) {
    case LayerPresenter::Paint:
    case LayerPresenter::Fill:
        add(layer.actionsSlot().object());
        return false;
    case LayerPresenter::Folder:
        add(layer.subStackSlot().object());
        return true;
    case LayerPresenter::Instance:
        add(object);
        return false;
    default:
        return false;
    }
}

bool LayerPreviewVisitor::beginStruct(const Struct&)
{
    return false;
}

void LayerPreviewVisitor::add(const Object& object)
{
    if (!object.isNull())
        collected_.insert(object);
}

} // namespace Qvx
