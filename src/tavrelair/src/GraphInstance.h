#pragma once

#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/GraphInstanceObserver.h"
#include "tavrelair/src/OutputDesc.h"
#include "tavrelair/src/OutputFormat.h"
#include "tavrelair/src/OutputInvalidation.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace TavrelAir {

class GraphDesc;
class InputInstanceBase;
class OutputInstance;

// A graph description made renderable: one value holder per input and one output instance per output.
// Shared; renderers that keep state for an instance register with it so that it can detach them when it goes.
// Instances and derived outputs are created from one thread at a time (their uid counters are plain).
class GraphInstance : public OutputInvalidation
{
public:
    using SPtr = std::shared_ptr<GraphInstance>;

    explicit GraphInstance(const GraphDesc* description);
    GraphInstance(const GraphInstance&) = delete;
    GraphInstance& operator=(const GraphInstance&) = delete;
    ~GraphInstance() override;

    // Made with its reference count in the same framework block.
    static SPtr create(const GraphDesc* description);

    void addRenderer(Details::GraphInstanceObserver* renderer);
    void removeRenderer(Details::GraphInstanceObserver* renderer);

    // By uid through the description's sorted indexes; outputs made by createOutput are not found.
    InputInstanceBase* findInput(std::uint32_t uid) const;
    OutputInstance* findOutput(std::uint32_t uid) const;
    InputInstanceBase* findInputByIdentifier(const string& identifier) const;

    // A derived output from a template description and an override; it gets a uid above every output's.
    OutputInstance* createOutput(const OutputFormat& override, const OutputDesc& templateDesc);

    void flagOutputDirty(std::uint32_t outputUid) override;
    InputInstanceBase* inputByIdentifier(const string& identifier) const override
    {
        return findInputByIdentifier(identifier);
    }

    const GraphDesc* desc;
    std::uint32_t instanceUid;
    vector<OutputInstance*> outputs;
    vector<OutputInstance*> imageOutputs;
    vector<OutputInstance*> numericalOutputs;
    vector<InputInstanceBase*> inputs;
    vector<Details::GraphInstanceObserver*> renderers;
    std::deque<OutputDesc, aligned_allocator<OutputDesc, 16>> dynamicOutputDescs;

private:
    OutputInstance* addOutput(const OutputDesc* description, bool isDynamic);
};

} // namespace TavrelAir
