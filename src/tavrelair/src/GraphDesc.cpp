/*
 * Holds one graph's description and answers uid lookups on it. The build methods turn the outputs
 * and inputs into lists of (uid, position) pairs sorted by uid, the position methods search these
 * lists, and the find methods turn a position into a pointer. An index must be rebuilt whenever
 * its vector changes, because a lookup trusts the stored positions and reports a miss as the index
 * size.
 */
#include "tavrelair/src/GraphDesc.h"

#include <algorithm>

namespace TavrelAir {
namespace {

// Pairing the uid with 0 makes the search stop at the lowest position of a repeated uid. With
// {(5,2), (9,0), (9,3)}, uid 9 gives 0, while uid 7 also stops at (9,0), fails the uid test and
// gives 3.
std::uint32_t indexLookup(const GraphDesc::UidIndex& index, std::uint32_t uid)
{
    auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(uid, std::uint32_t(0)));
    if (it == index.end() || it->first != uid)
        return static_cast<std::uint32_t>(index.size());
    return it->second;
}

} // namespace

// The copied indexes stay valid because they hold positions, not pointers. A null input stays
// null, so later positions do not shift.
GraphDesc::GraphDesc(const GraphDesc& other)
    : packageUrl(other.packageUrl)
    , label(other.label)
    , description(other.description)
    , category(other.category)
    , keywords(other.keywords)
    , author(other.author)
    , authorUrl(other.authorUrl)
    , userTag(other.userTag)
    , outputs(other.outputs)
    , presets(other.presets)
    , iconData(other.iconData)
    , parent(other.parent)
    , outputUidIndex(other.outputUidIndex)
    , inputUidIndex(other.inputUidIndex)
{
    std::copy(std::begin(other.physicalSize), std::end(other.physicalSize), physicalSize);
    inputs.reserve(other.inputs.size());
    for (const auto& input : other.inputs)
        inputs.emplace_back(input ? input->clone() : nullptr);
}

GraphDesc& GraphDesc::operator=(const GraphDesc& other)
{
    // The copy is complete before anything here is replaced, so a throwing clone leaves this
    // object as it was.
    if (this != &other) {
        GraphDesc copy(other);
        *this = std::move(copy);
    }
    return *this;
}

GraphDesc::~GraphDesc() = default;

void GraphDesc::buildOutputIndex()
{
    outputUidIndex.clear();
    outputUidIndex.reserve(outputs.size());
    for (std::uint32_t i = 0; i < outputs.size(); ++i)
        outputUidIndex.emplace_back(outputs[i].uid, i);
    std::sort(outputUidIndex.begin(), outputUidIndex.end());
}

void GraphDesc::buildInputIndex()
{
    inputUidIndex.clear();
    inputUidIndex.reserve(inputs.size());
    for (std::uint32_t i = 0; i < inputs.size(); ++i)
        inputUidIndex.emplace_back(inputs[i]->uid, i);
    std::sort(inputUidIndex.begin(), inputUidIndex.end());
}

std::uint32_t GraphDesc::outputPosition(std::uint32_t uid) const
{
    return indexLookup(outputUidIndex, uid);
}

std::uint32_t GraphDesc::inputPosition(std::uint32_t uid) const
{
    return indexLookup(inputUidIndex, uid);
}

OutputDesc* GraphDesc::findOutput(std::uint32_t uid)
{
    std::uint32_t position = outputPosition(uid);
    return position < outputs.size() ? &outputs[position] : nullptr;
}

const OutputDesc* GraphDesc::findOutput(std::uint32_t uid) const
{
    return const_cast<GraphDesc*>(this)->findOutput(uid);
}

const InputDescBase* GraphDesc::findInput(std::uint32_t uid) const
{
    std::uint32_t position = inputPosition(uid);
    return position < inputs.size() ? inputs[position].get() : nullptr;
}

} // namespace TavrelAir
