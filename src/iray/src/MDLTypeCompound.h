#pragma once

// The level of the MDL types made of components: structs, vectors, matrices, arrays and colours.

#include "iray/src/Type.h"

namespace Qvx {
namespace IRay {

class MDLTypeCompound : public MDLType
{
public:
    using MDLType::MDLType;

    virtual std::uint64_t componentCount() const = 0;
    // The type of the component at the index; kinds whose components share one type ignore the index.
    virtual SPtr componentType(int index) const = 0;
};

} // namespace IRay
} // namespace Qvx
