#pragma once

// Which references to anchor points leave a part of a material stack, which references of the whole stack
// point into it, and which are unbound. The layer stack panel takes them around its edits, detaches them and
// binds them again afterwards; the answers point into the document and are valid while it is unchanged.

#include "paintdata/src/AnalysisHandle.h"

#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <functional>
#include <vector>

namespace Qvx {
namespace PaintData {

class DataActionBase;
class DataProcedural;
class DataSourceBase;
class DataLayerBase;
class DataMaterialStack;
class DataReference;
class DataStackActions;
class DataStackLayers;

// Every reference of one material stack, in walk order, kept across queries on the same, unchanged stack.
struct ReferencesInfoState_
{
    boost::container::small_vector<const DataReference*, 10> references;
    uint64_t stackUid = 0;
};
using ReferencesInfoState = AnalysisHandle<ReferencesInfoState_>;

struct ReferencesInfo
{
    std::vector<const DataReference*> outgoing; // inside the object, bound to an anchor outside it
    std::vector<const DataReference*> incoming; // anywhere in the stack, bound to an anchor inside the object
    // Unbound references: those of the stack once the handle holds a record, else those inside the object.
    std::vector<const DataReference*> unbound;
};

// `stack` is the material stack the object belongs to. The stack-wide list is collected into `state` when the
// object holds an anchor and the handle is empty or was filled from a stack with another uid.
ReferencesInfo referencesInfo(const DataActionBase& action, const DataMaterialStack& stack, ReferencesInfoState& state);
ReferencesInfo referencesInfo(const DataLayerBase& layer, const DataMaterialStack& stack, ReferencesInfoState& state);
ReferencesInfo referencesInfo(
    const DataStackActions& actions, const DataMaterialStack& stack, ReferencesInfoState& state);
// The same with an empty stack and a handle of their own.
ReferencesInfo referencesInfo(const DataActionBase& action);
ReferencesInfo referencesInfo(const DataLayerBase& layer);
ReferencesInfo referencesInfo(const DataStackActions& actions);

// Every reference below the object, in walk order: the items of a list from the last to the first, a layer's
// mask before its content.
std::vector<const DataReference*> collectReferences(const DataLayerBase& layer);
std::vector<const DataReference*> collectReferences(const DataMaterialStack& stack);
std::vector<const DataReference*> collectReferences(const DataStackLayers& layers);

// Every reference a source reads: its own, or those of the image inputs of a procedural source (recursively),
// first to last.
void forEachReference(const DataSourceBase& source, const std::function<void(const DataReference&)>& callback);
// Those of the sources of a procedural's image inputs.
void forEachReference(const DataProcedural& procedural, const std::function<void(const DataReference&)>& callback);

} // namespace PaintData
} // namespace Qvx
