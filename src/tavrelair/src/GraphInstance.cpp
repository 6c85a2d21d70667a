/*
 * Turns a graph description into live input and output objects and keeps them findable by uid. The
 * constructor creates them in description order, because lookups take a position from the
 * description's index and apply it to the instance's own vectors. createOutput appends derived
 * outputs behind the described ones, with descriptions the instance stores itself. The description
 * is used until the destructor ends, so it must outlive the instance.
 */
#include "tavrelair/src/GraphInstance.h"

#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/InputInstanceBase.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/ValueTraits.h"

#include <algorithm>

namespace TavrelAir {
namespace {

std::uint32_t instanceCounter = 0;
std::uint32_t dynamicOutputCounter = 0;

} // namespace

// The high bit is set on every instance uid, so the first instance gets 0x80000001. The parent
// package's count rises here and falls in the destructor.
GraphInstance::GraphInstance(const GraphDesc* description)
    : desc(description)
    , instanceUid(++instanceCounter | 0x80000000u)
{
    if (desc->parent)
        ++desc->parent->instanceCount;
    outputs.reserve(desc->outputs.size());
    for (const OutputDesc& output : desc->outputs)
        addOutput(&output, false);
    // Each result is stored, even a null one, so that inputs[i] keeps matching desc->inputs[i] for
    // findInput.
    inputs.reserve(desc->inputs.size());
    for (const auto& input : desc->inputs)
        inputs.push_back(input->instantiate(this));
}

GraphInstance::~GraphInstance()
{
    if (desc->parent)
        --desc->parent->instanceCount;
    // A copy: a renderer forgetting the instance may remove itself from the list.
    const auto observers = renderers;
    // Observers are told while the outputs and inputs still exist; these are deleted only
    // afterwards.
    for (Details::GraphInstanceObserver* renderer : observers)
        renderer->forgetInstance(instanceUid);
    for (OutputInstance* output : outputs)
        frameworkDelete(output);
    for (InputInstanceBase* input : inputs)
        frameworkDelete(input);
}

GraphInstance::SPtr GraphInstance::create(const GraphDesc* description)
{
    return frameworkMakeShared<GraphInstance>(description);
}

OutputInstance* GraphInstance::addOutput(const OutputDesc* description, bool isDynamic)
{
    OutputInstance* output = frameworkNew<OutputInstance>(description, this, isDynamic);
    if (!output)
        return nullptr;
    outputs.push_back(output);
    (description->type == Image ? imageOutputs : numericalOutputs).push_back(output);
    return output;
}

void GraphInstance::addRenderer(Details::GraphInstanceObserver* renderer)
{
    renderers.push_back(renderer);
}

// Removes one registration only: a renderer added twice has to be removed twice. An unregistered
// renderer is ignored.
void GraphInstance::removeRenderer(Details::GraphInstanceObserver* renderer)
{
    auto it = std::find(renderers.begin(), renderers.end(), renderer);
    if (it != renderers.end())
        renderers.erase(it);
}

InputInstanceBase* GraphInstance::findInput(std::uint32_t uid) const
{
    const std::uint32_t position = desc->inputPosition(uid);
    return position < inputs.size() ? inputs[position] : nullptr;
}

OutputInstance* GraphInstance::findOutput(std::uint32_t uid) const
{
    const std::uint32_t position = desc->outputPosition(uid);
    // The test against desc->outputs keeps a miss from hitting a derived output. With three
    // described outputs and one derived, a miss gives position 3, which is a valid slot in outputs
    // but not in the description.
    return position < desc->outputs.size() && position < outputs.size() ? outputs[position] : nullptr;
}

InputInstanceBase* GraphInstance::findInputByIdentifier(const string& identifier) const
{
    for (InputInstanceBase* input : inputs) {
        if (input && input->desc->identifier == identifier)
            return input;
    }
    return nullptr;
}

void GraphInstance::flagOutputDirty(std::uint32_t outputUid)
{
    if (OutputInstance* output = findOutput(outputUid))
        output->flagAsDirty();
}

OutputInstance* GraphInstance::createOutput(const OutputFormat& override, const OutputDesc& templateDesc)
{
    // The uid ends one above the largest in use. If the described uids are 10 and 12, the first
    // call starts at 0x80000001 and yields 0x80000002; the second starts at 0x80000002, meets that
    // same uid and yields 0x80000003.
    std::uint32_t uid = ++dynamicOutputCounter | 0x80000000u;
    for (const OutputInstance* output : outputs)
        uid = std::max(uid, output->desc->uid);
    ++uid;

    // The output instance is given the address of this stored copy. A deque does not move its
    // elements on push_back, so earlier derived outputs keep valid descriptions.
    dynamicOutputDescs.push_back(templateDesc);
    OutputDesc& copy = dynamicOutputDescs.back();
    copy.uid = uid;
    OutputInstance* output = frameworkNew<OutputInstance>(&copy, this, true);
    if (!output)
        return nullptr;

    // Works on a copy, so the caller's override keeps its 0xFFFFFFFF entries while the search for
    // source outputs below sees real uids.
    OutputFormat format = override;
    for (auto& component : format.components) {
        if (component.sourceOutputUid == 0xFFFFFFFF)
            component.sourceOutputUid = templateDesc.uid;
    }
    output->applyFormatOverride(format);

    // A template without altering inputs takes those of the outputs its components read. Sources
    // with {3,7} and {3,5} give {3,5,7} after sorting and removing repeats. The new output joins
    // the list only afterwards, so it cannot be found as its own source.
    if (copy.alteringInputUids.empty()) {
        for (const auto& component : format.components) {
            auto source = std::find_if(outputs.begin(), outputs.end(),
                [&](const OutputInstance* o) { return o->desc->uid == component.sourceOutputUid; });
            if (source != outputs.end())
                copy.alteringInputUids.insert(copy.alteringInputUids.end(), (*source)->desc->alteringInputUids.begin(),
                    (*source)->desc->alteringInputUids.end());
        }
        std::sort(copy.alteringInputUids.begin(), copy.alteringInputUids.end());
        copy.alteringInputUids.erase(
            std::unique(copy.alteringInputUids.begin(), copy.alteringInputUids.end()), copy.alteringInputUids.end());
    }
    outputs.push_back(output);
    (copy.type == Image ? imageOutputs : numericalOutputs).push_back(output);
    return output;
}

} // namespace TavrelAir
