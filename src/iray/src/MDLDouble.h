#pragma once

// An MDL double value; its text: 18 significant digits. One thread at a time.

#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/ScalarData.h"

namespace Qvx {
namespace IRay {

class MDLDouble : public detail::ScalarData<MDLDouble, MDLTypeDouble, double>
{
public:
    using ScalarData::ScalarData;
};

} // namespace IRay
} // namespace Qvx
