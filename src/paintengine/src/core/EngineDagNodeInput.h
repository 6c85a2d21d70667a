#pragma once

#include "paintengine/src/core/EngineDagLink.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// Input number `index` of a node.
class EngineDagNodeInput : public EngineDagLink
{
public:
    EngineDagNodeInput(EngineDagNodeBase* node, uint32_t index)
        : EngineDagLink(LinkKind::NodeInput)
        , index_(index)
        , node_(node)
    {
    }
    ~EngineDagNodeInput() override;
    void detach() override;

    EngineDagNodeBase* node() const { return node_; }
    uint32_t index() const { return index_; }

private:
    friend class EngineDagLink;
    // The link now reads another pin (connect and detach call this): the node's copy follows.
    void pinChanged();

    // The index first: it fits in the padding at the end of the link, and a node's inputs then take 40 bytes
    // each instead of 48, so that making a frame's job reads fewer cache lines of its node.
    uint32_t index_;
    EngineDagNodeBase* node_;
};

static_assert(sizeof(EngineDagNodeInput) <= 40, "the input index no longer shares the link's last word");

} // namespace Qvx::PaintEngine
