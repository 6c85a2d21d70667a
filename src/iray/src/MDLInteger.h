#pragma once

// An MDL int value; its text is decimal, "-" before negative numbers. One thread at a time.

#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/ScalarData.h"

#include <cstdint>

namespace Qvx {
namespace IRay {

class MDLInteger : public detail::ScalarData<MDLInteger, MDLTypeInteger, std::int32_t>
{
public:
    using ScalarData::ScalarData;
};

} // namespace IRay
} // namespace Qvx
