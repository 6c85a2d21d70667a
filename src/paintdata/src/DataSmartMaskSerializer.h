#pragma once

// The versioned binary form of smart-mask documents (DataSmartMask: a saved stack of mask actions). The document's own
// chain has sixteen steps that change nothing (they complete the chain from any stored version); after them a hook
// lifts the embedded "actionsStack" through the paint-data chain from the paint-data version the document records.
//
// Threads: built on first use (the step registrations make that first use before main) and read-only after;
// any thread may encode and decode.

#include "data/src/IDataSerializer.h"

#include <cstdint>

namespace Qvx {

class DynamicValue;

class DataSmartMaskSerializer final : public IDataSerializer
{
public:
    static DataSmartMaskSerializer& instance();

    // The number of registered steps, 16.
    uint32_t version() const override;

    // The post-update hook, run on every decode: lifts "actionsStack" from the root's "preset_dataversion" and
    // sets that member to the current paint-data version. DataException
    // "Smart mask data too recent for this software version" when the recorded version is newer.
    static bool upgradeActionsStack(DynamicValue& root);

private:
    DataSmartMaskSerializer();
};

namespace PaintData {
// Read by the serializer so that the unit holding the steps stays in a program linked from the static library.
extern int smartMaskStepsLink;
} // namespace PaintData

} // namespace Qvx
