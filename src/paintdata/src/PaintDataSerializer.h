#pragma once

// The versioned binary form of paint data: the paint part of a project, the action inside a tool preset, layer
// stack presets and smart masks. Data is written at the current version and data of any earlier version is
// lifted through one migration step per version before it is bound to the paint document classes.

#include "data/src/IDataSerializer.h"

#include <cstdint>
#include <vector>

namespace Qvx {

class PaintDataSerializer final : public IDataSerializer
{
public:
    // The single serializer, created on first use (the step registrations make that first use before main).
    static PaintDataSerializer& instance();

    // The number of registered steps: a new stored layout adds the step with the next number.
    uint32_t version() const override;

    // The source versions below version() that no step lifts, then those that more than one step claims; both
    // empty for a sound chain. A step whose source version is at or above version() leaves a hole below it.
    struct ChainFaults
    {
        std::vector<uint32_t> missing;
        std::vector<uint32_t> duplicated;
        bool empty() const { return missing.empty() && duplicated.empty(); }
    };
    ChainFaults chainFaults() const { return chainFaultsOf(*this); }
    // The same for the steps of any serializer.
    static ChainFaults chainFaultsOf(const IDataSerializer& serializer);

    // The start-up self-test: true when the steps lift every version exactly once; otherwise logs which
    // versions are missing or claimed twice on the "Paint data" channel and answers false.
    bool checkChain() const;

private:
    PaintDataSerializer();
};

namespace PaintData {
// The integers that keep every unit holding paint-data steps in a program linked from the static library:
// each such unit defines the integer named after its first step from the integer of the unit holding the
// following steps (QVX_PAINTDATA_STEP_UNIT below), the unit of the last step from
// QVX_PAINTDATA_LAST_STEP_UNIT, and the serializer reads the integer of step 0's unit. The values mean nothing.
extern int stepUnitLink0;
} // namespace PaintData

} // namespace Qvx

// In the unit whose first step is `first`, followed by the unit whose first step is `next`:
//     QVX_PAINTDATA_STEP_UNIT(10, 16)
#define QVX_PAINTDATA_STEP_UNIT(first, next)                                                                           \
    namespace Qvx {                                                                                                    \
    namespace PaintData {                                                                                              \
    extern int stepUnitLink##next;                                                                                     \
    int stepUnitLink##first = stepUnitLink##next + 1;                                                                  \
    }                                                                                                                  \
    }

// In the unit that holds the newest step (its first step `first`).
#define QVX_PAINTDATA_LAST_STEP_UNIT(first)                                                                            \
    namespace Qvx {                                                                                                    \
    namespace PaintData {                                                                                              \
    namespace {                                                                                                        \
    int stepUnitLinkEnd = 0;                                                                                           \
    }                                                                                                                  \
    int stepUnitLink##first = stepUnitLinkEnd + 1;                                                                     \
    }                                                                                                                  \
    }

// Declares step N, Qvx::_PaintDataSerializer_N, inside namespace Qvx; its unit defines update().
#define QVX_PAINTDATA_STEP_CLASS(N)                                                                                    \
    class _PaintDataSerializer_##N final : public IDataUpdater                                                         \
    {                                                                                                                  \
    public:                                                                                                            \
        void update(DynamicValue& root, DataSerializerUserData* userData) override;                                    \
        uint32_t sourceVersion() const override { return N; }                                                          \
    };

// The same for a step whose whole work is a walk of class rules with local actions: its unit defines
// describeWalk() (IDataUpdater::Walk), and the chain may run it in one walk with its neighbours.
#define QVX_PAINTDATA_WALK_STEP_CLASS(N)                                                                               \
    class _PaintDataSerializer_##N final : public IDataUpdater                                                         \
    {                                                                                                                  \
    public:                                                                                                            \
        void update(DynamicValue& root, DataSerializerUserData*) override { Walk::runStep(*this, root); }              \
        uint32_t sourceVersion() const override { return N; }                                                          \
        bool describeWalk(Walk& walk) const override;                                                                  \
    };

// Registers step N (class Qvx::_PaintDataSerializer_N) with the serializer before main; once per step, in the
// unit that defines the step.
#define QVX_REGISTER_PAINTDATA_STEP(N)                                                                                 \
    static const ::Qvx::DataUpdaterRegistration<::Qvx::_PaintDataSerializer_##N> paintDataStepRegistration##N(         \
        ::Qvx::PaintDataSerializer::instance())
