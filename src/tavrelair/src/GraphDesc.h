#pragma once

#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/OutputDesc.h"
#include "tavrelair/src/Preset.h"

#include <cstdint>
#include <utility>

namespace TavrelAir {

class PackageDesc;

// One graph of a package: its outputs, inputs and presets as the package description gives them.
class GraphDesc
{
public:
    using UidIndex = vector<std::pair<std::uint32_t, std::uint32_t>>;

    GraphDesc() = default;
    // Copies every record and clones every input description.
    GraphDesc(const GraphDesc& other);
    GraphDesc& operator=(const GraphDesc& other);
    GraphDesc(GraphDesc&&) noexcept = default;
    GraphDesc& operator=(GraphDesc&&) noexcept = default;
    ~GraphDesc();

    // Sort the indexes by uid, then position; call once the outputs (inputs) are read.
    void buildOutputIndex();
    void buildInputIndex();
    // Position of the output (input) with this uid, the smaller one when the uid occurs twice; the size of
    // the index when there is none.
    std::uint32_t outputPosition(std::uint32_t uid) const;
    std::uint32_t inputPosition(std::uint32_t uid) const;
    // The description, or null.
    OutputDesc* findOutput(std::uint32_t uid);
    const OutputDesc* findOutput(std::uint32_t uid) const;
    const InputDescBase* findInput(std::uint32_t uid) const;

    string packageUrl;
    string label;
    string description;
    string category;
    string keywords;
    string author;
    string authorUrl;
    string userTag;
    vector<OutputDesc> outputs;
    vector<FrameworkPtr<InputDescBase>> inputs;
    vector<Preset> presets;
    float physicalSize[3] = { 0.f, 0.f, 0.f };
    vector<std::uint8_t> iconData;
    PackageDesc* parent = nullptr;
    UidIndex outputUidIndex;
    UidIndex inputUidIndex;
};

} // namespace TavrelAir
