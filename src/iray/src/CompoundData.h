#pragma once

// The part that vectors, matrices, arrays and structs share: their list of components, read and replaced by
// index, and reset one by one (the count stays). One thread at a time.

#include "iray/src/ComponentList.h"

namespace Qvx {
namespace IRay {
namespace detail {

class CompoundData : public Data
{
public:
    using Data::Data;

    // The components held.
    std::uint64_t componentCount() const;
    // Empty past the end.
    SPtr component(std::uint64_t index) const;
    // Stores any value, without a check of its kind; false past the end.
    bool setComponent(std::uint64_t index, SPtr value);

    void reset() override;

protected:
    ComponentList components_;
};

} // namespace detail
} // namespace IRay
} // namespace Qvx
