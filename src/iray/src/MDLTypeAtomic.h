#pragma once

// The atomic MDL types. Immutable once built; any thread.

#include "iray/src/KeywordType.h"

namespace Qvx {
namespace IRay {

class MDLTypeAtomic : public MDLType
{
public:
    using MDLType::MDLType;
};

// The default value of an atomic kind carries a new type of its own without modifiers, whatever the asking
// type's modifiers are.
class MDLTypeBoolean : public detail::KeywordType<MDLTypeBoolean, MDLTypeAtomic>
{
public:
    static constexpr const char* keyword = "bool";
    using KeywordType::KeywordType;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

class MDLTypeInteger : public detail::KeywordType<MDLTypeInteger, MDLTypeAtomic>
{
public:
    static constexpr const char* keyword = "int";
    using KeywordType::KeywordType;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

class MDLTypeFloat : public detail::KeywordType<MDLTypeFloat, MDLTypeAtomic>
{
public:
    static constexpr const char* keyword = "float";
    using KeywordType::KeywordType;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

class MDLTypeDouble : public detail::KeywordType<MDLTypeDouble, MDLTypeAtomic>
{
public:
    static constexpr const char* keyword = "double";
    using KeywordType::KeywordType;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

class MDLTypeString : public detail::KeywordType<MDLTypeString, MDLTypeAtomic>
{
public:
    static constexpr const char* keyword = "string";
    using KeywordType::KeywordType;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

} // namespace IRay
} // namespace Qvx
