#pragma once

#include "data/src/DynamicValue.h"
#include "data/src/IDataUpdater.h"
#include "paintdata/src/PaintDataSerializer.h"

#include <gtest/gtest.h>

namespace Qvx::MigrationTest {

// Runs the registered step of that source version once, as the chain would.
inline void runStep(uint32_t source, DynamicValue& tree, DataSerializerUserData* userData = nullptr)
{
    for (const auto& step : PaintDataSerializer::instance().updaters()) {
        if (step->sourceVersion() == source) {
            step->update(tree, userData);
            return;
        }
    }
    ADD_FAILURE() << "no step from version " << source;
}

} // namespace Qvx::MigrationTest
