#pragma once

#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/OutputFormat.h"
#include "tavrelair/src/RenderToken.h"

#include <deque>

namespace TavrelAir {

class GraphInstance;
struct OutputDesc;

// One output of one graph instance: switched on or off by the host, marked dirty by input changes, and the
// queue of render tokens through which its results arrive, oldest first. No lock: hosts serialise their calls
// with the renderer's.
class OutputInstance
{
public:
    OutputInstance(const OutputDesc* description, GraphInstance* graphInstance, bool isDynamic);
    OutputInstance(const OutputInstance&) = delete;
    OutputInstance& operator=(const OutputInstance&) = delete;
    virtual ~OutputInstance();

    // Marks this output and, one level deep, the outputs whose override takes a component from it.
    void flagAsDirty();
    bool takeDirty();
    void queueRenderToken(Details::RenderToken::SPtr token);
    // The oldest result available (the caller owns it), or null; later tokens keep theirs.
    RenderResultBase* grabResult();
    // Drops every token whose image result was made by the engine binding of this uid.
    void discardEngineResults(std::int32_t engineUid);
    // Image outputs only.
    void applyFormatOverride(const OutputFormat& override);

    const OutputDesc* desc;
    GraphInstance* parentGraph;
    bool enabled = true;
    bool dirty = true;
    std::deque<Details::RenderToken::SPtr, aligned_allocator<Details::RenderToken::SPtr, 16>> renderTokens;
    OutputFormat formatOverride;
    bool formatOverrideSet = false;
    bool dynamicOutput;
    vector<OutputInstance*> dependents;
};

} // namespace TavrelAir
