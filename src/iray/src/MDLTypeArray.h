#pragma once

// An MDL array type: immediate (a size of zero or more) or deferred (size -1, named by its size symbol). The
// element type is shared with every copy. Immutable once built; any thread.

#include "iray/src/MDLTypeCompound.h"

namespace Qvx {
namespace IRay {

class MDLTypeArray : public MDLTypeCompound
{
public:
    MDLTypeArray(SPtr elementType, std::int32_t size, int modifiers);
    MDLTypeArray(SPtr elementType, std::string sizeSymbol, int modifiers);

    static std::shared_ptr<MDLTypeArray> createImmediate(SPtr elementType, std::int32_t size, int modifiers);
    // With an empty size symbol.
    static std::shared_ptr<MDLTypeArray> createDeferred(SPtr elementType, int modifiers);

    const SPtr& elementType() const;
    // -1 for a deferred-size array.
    std::int32_t size() const;
    bool isDeferred() const;
    const std::string& sizeSymbol() const;

    // The size, 0 for a deferred-size array.
    std::uint64_t componentCount() const override;
    SPtr componentType(int index) const override;

    SPtr withModifiers(Context* context, int modifiers) const override;
    // An `MDLArray` that keeps `self`.
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;

private:
    const SPtr elementType_;
    const std::int32_t size_;
    const std::string sizeSymbol_;
};

} // namespace IRay
} // namespace Qvx
