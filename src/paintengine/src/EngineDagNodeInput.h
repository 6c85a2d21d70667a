#pragma once

#include "paintengine/src/EngineDagLink.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// Input number `index` of a node.
class EngineDagNodeInput : public EngineDagLink
{
public:
    EngineDagNodeInput(EngineDagNodeBase* node, uint32_t index)
        : EngineDagLink(LinkKind::NodeInput)
        , node_(node)
        , index_(index)
    {
    }
    ~EngineDagNodeInput() override;

    EngineDagNodeBase* node() const { return node_; }
    uint32_t index() const { return index_; }

private:
    EngineDagNodeBase* node_;
    uint32_t index_;
};

} // namespace Qvx::PaintEngine
