#pragma once

// The MDL colour type: three float components. Immutable once built; any thread.

#include "iray/src/MDLTypeCompound.h"

namespace Qvx {
namespace IRay {

class MDLTypeColor : public MDLTypeCompound
{
public:
    explicit MDLTypeColor(int modifiers);

    static std::shared_ptr<MDLTypeColor> create(int modifiers);

    std::uint64_t componentCount() const override;
    SPtr componentType(int index) const override;

    SPtr withModifiers(Context* context, int modifiers) const override;
    // An `MDLColor` of a new colour type without modifiers, one 0 per component.
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;

private:
    const SPtr componentType_;
};

} // namespace IRay
} // namespace Qvx
