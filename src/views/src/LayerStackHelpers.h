#pragma once

#include "data/src/Object.h"
#include "paintdata/src/InstancesInfo.h"

#include <QVector>
#include <cstdint>
#include <functional>
#include <set>

namespace Qvx {

class AbstractDataView;

// One "colorTag" request of `view` per layer its presenter recognises, in list order; other objects are skipped.
// The caller wraps it in a macro so that one undo step covers every layer.
void setLayersColorTag(AbstractDataView* view, int32_t tag, const QVector<Object>& layers);

// The last element of the "items" of the stack held by `owner`'s `member`; null when that member holds no stack
// or an empty one. A data error is logged on "Layers stack view".
Object lastStackItem(const Object& owner, const char* member);
// The existing layer can take the candidate's identifier colours: its mask ends with a colour selection and the
// two are the same layer apart from uids and masks. A data error reaches the caller.
bool sameLayerWithColorSelection(const Object& candidate, const Object& existing);

// A walk over a layer and the layers below it by exact class: a folder gets the hook and then its sub-stack's
// layers in item order, depth first; an instance layer is not descended and goes to onInstance; any other layer
// gets the hook. The hooks belong to the gestures that start the walk.
struct LayerWalker
{
    virtual ~LayerWalker() = default;
    virtual void onInstance(const Object& layer) = 0;

    std::function<void(const Object&)> hook;
    const PaintData::InstancesInfo::CallGraph* callGraph = nullptr;
};

// Removal: records the models of the instance layers met (uid 0, no model, is left out).
struct RemoveLayersWalker : LayerWalker
{
    void onInstance(const Object& layer) override;
    std::set<uint64_t> models;
};

// Move: an instance layer gets the hook like any other.
struct MoveLayersWalker : LayerWalker
{
    void onInstance(const Object& layer) override;
};

// Walks `layer`, or each layer of a DataStackLayers in item order.
void walkLayers(const Object& layer, LayerWalker& walker);

} // namespace Qvx
