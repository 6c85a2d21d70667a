#pragma once

#include "data/src/IDataVisitor.h"
#include "data/src/Object.h"

#include <set>

namespace Qvx {

// Collects, over a walk of a layer stack, the objects whose rendered previews the layer thumbnails show: every
// layer's mask stack, and by layer kind its content stack (paint and fill layers), its sub-stack (folders,
// whose layers are collected too) or the layer itself (instance layers). The walk enters only the members
// "stacks", "stack", "subStack" and "items" and no struct, so a layer's actions, effects and parameters are
// never entered. GUI thread only, like the document.
class LayerPreviewVisitor : public IDataVisitor
{
public:
    ~LayerPreviewVisitor() override = default;

    bool beginMember(const DataMemberType& member) override;
    bool beginObject(const Object& object) override;
    bool beginStruct(const Struct& value) override;

    // Distinct, never null, ordered by object identity.
    const std::set<Object>& collected() const { return collected_; }

private:
    void add(const Object& object);

    std::set<Object> collected_;
};

} // namespace Qvx
