#pragma once

// An MDL float value; its text: 9 significant digits, 10 for the largest finite magnitude. One thread at a time.

#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/ScalarData.h"

namespace Qvx {
namespace IRay {

class MDLFloat : public detail::ScalarData<MDLFloat, MDLTypeFloat, float>
{
public:
    using ScalarData::create;
    using ScalarData::ScalarData;

    // That number, of a new float type.
    static std::shared_ptr<MDLFloat> create(float number);
};

} // namespace IRay
} // namespace Qvx
