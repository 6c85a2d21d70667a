#pragma once

// The types of values that stand for something else: a parameter of the definition, a call. Immutable once
// built; any thread.

#include "iray/src/KeywordType.h"

namespace Qvx {
namespace IRay {

class MDLTypeParameterReference : public detail::KeywordType<MDLTypeParameterReference, MDLType>
{
public:
    static constexpr const char* keyword = "paramref";
    using KeywordType::KeywordType;
    // A reference to parameter 0 that keeps `self`.
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

class MDLTypeCall : public detail::KeywordType<MDLTypeCall, MDLType>
{
public:
    static constexpr const char* keyword = "call";
    using KeywordType::KeywordType;
    // A call without a name that keeps `self`.
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

} // namespace IRay
} // namespace Qvx
