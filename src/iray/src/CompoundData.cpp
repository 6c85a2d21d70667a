/*
 * Passes each call to the component list, which does the bounds checks.
 */
#include "iray/src/CompoundData.h"

namespace Qvx {
namespace IRay {
namespace detail {

std::uint64_t CompoundData::componentCount() const
{
    return components_.items.size();
}

Data::SPtr CompoundData::component(std::uint64_t index) const
{
    return components_.at(index);
}

bool CompoundData::setComponent(std::uint64_t index, SPtr value)
{
    return components_.set(index, std::move(value));
}

void CompoundData::reset()
{
    // Components are reset in place, so pointers handed out earlier by `component` see the change.
    components_.resetAll();
}

} // namespace detail
} // namespace IRay
} // namespace Qvx
