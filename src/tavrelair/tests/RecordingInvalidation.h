#pragma once

#include "tavrelair/src/OutputInvalidation.h"

#include <vector>

// Stands for the graph instance of an input instance: records each output uid flagged dirty, in order.
class RecordingInvalidation : public TavrelAir::OutputInvalidation
{
public:
    void flagOutputDirty(std::uint32_t outputUid) override { flagged.push_back(outputUid); }
    std::vector<std::uint32_t> flagged;
};
