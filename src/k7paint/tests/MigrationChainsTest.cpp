// The migration chains of the documents the application stores, as the program's static initialisers left
// them: one step for each version below the current one, run once each and in version order from version 0,
// none from the current version, whatever order the steps were registered in.

#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"
#include "data/src/IDataSerializer.h"
#include "paintdata/src/DataLayersLibrarySerializer.h"
#include "paintdata/src/DataSmartMaskSerializer.h"
#include "paintdata/src/DataToolsLibrarySerializer.h"
#include "painteditor/src/ViewerSettingsSerializer.h"
#include "resourceexportpreset/src/DataExportPresetSerializer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace {

// Runs a registered step on the scratch chain and records its version; the step itself stays with its own
// serializer.
class RecordingStep final : public Qvx::IDataUpdater
{
public:
    RecordingStep(Qvx::IDataUpdater& step, std::vector<uint32_t>& ran)
        : step_(step)
        , ran_(ran)
    {
    }
    void update(Qvx::DynamicValue& tree, Qvx::DataSerializerUserData* userData) override
    {
        ran_.push_back(step_.sourceVersion());
        // What a step does to this empty tree is its own tests' business.
        try {
            step_.update(tree, userData);
        } catch (const Qvx::DataException&) {
        }
    }
    uint32_t sourceVersion() const override { return step_.sourceVersion(); }

private:
    Qvx::IDataUpdater& step_;
    std::vector<uint32_t>& ran_;
};

class ScratchChain final : public Qvx::IDataSerializer
{
public:
    explicit ScratchChain(uint32_t version)
        : version_(version)
    {
    }
    uint32_t version() const override { return version_; }

private:
    uint32_t version_;
};

} // namespace

TEST(MigrationChains, EachChainRunsEveryStepOnceInOrder)
{
    const struct
    {
        const char* name;
        const Qvx::IDataSerializer& serializer;
        uint32_t version;
    } chains[] = {
        { "tools library", Qvx::DataToolsLibrarySerializer::instance(), 22 },
        { "viewer settings", Qvx::ViewerSettingsSerializer::instance(), 17 },
        { "export preset", Qvx::DataExportPresetSerializer::instance(), 2 },
        { "layers library", Qvx::DataLayersLibrarySerializer::instance(), 16 },
        { "smart mask", Qvx::DataSmartMaskSerializer::instance(), 16 },
    };
    std::mt19937 shuffle(7);
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.name);
        EXPECT_EQ(chain.serializer.version(), chain.version);
        ASSERT_EQ(chain.serializer.updaters().size(), chain.version);
        std::vector<uint32_t> expected(chain.version);
        for (uint32_t v = 0; v < chain.version; ++v)
            expected[v] = v;

        // The registered steps, in their own order and in two shuffled ones.
        std::vector<Qvx::IDataUpdater*> steps;
        for (const auto& step : chain.serializer.updaters())
            steps.push_back(step.get());
        for (int round = 0; round < 3; ++round) {
            if (round > 0)
                std::shuffle(steps.begin(), steps.end(), shuffle);
            std::vector<uint32_t> ran;
            ScratchChain scratch(chain.version);
            for (Qvx::IDataUpdater* step : steps)
                scratch.addUpdater(std::make_unique<RecordingStep>(*step, ran));
            Qvx::DynamicValue tree;
            scratch.updateData(tree, 0, nullptr);
            EXPECT_EQ(ran, expected) << "round " << round;
            ran.clear();
            scratch.updateData(tree, chain.version, nullptr);
            EXPECT_TRUE(ran.empty());
        }
    }
}
