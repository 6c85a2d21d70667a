#pragma once

// An MDL bool value: "true" or "false"; any text parses (false for "", "0" and "false" in any case).
// One thread at a time.

#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/ScalarData.h"

namespace Qvx {
namespace IRay {

class MDLBoolean : public detail::ScalarData<MDLBoolean, MDLTypeBoolean, bool>
{
public:
    using ScalarData::ScalarData;
};

} // namespace IRay
} // namespace Qvx
