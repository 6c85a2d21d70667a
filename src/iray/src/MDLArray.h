#pragma once

// An MDL array value. A fixed-size array holds exactly its type's size of elements; a deferred-size one any
// number, changed only by `resize`. Elements are made through a data factory over the kept context, which the
// value must not outlive. Its text is every element's text in "[" and "]". One thread at a time.

#include "iray/src/CompoundData.h"

namespace Qvx {
namespace IRay {

class Context;
class DataFactory;
class MDLTypeArray;

class MDLArray : public detail::CompoundData
{
public:
    MDLArray(Context* context, std::shared_ptr<MDLTypeArray> type);

    // Keeps the factory's context; empty when the type is no array type.
    static std::shared_ptr<MDLArray> create(const DataFactory& factory, const std::shared_ptr<Type>& type);

    Context* context() const;
    const std::shared_ptr<MDLTypeArray>& arrayType() const;
    // True when the array then holds `count` elements: a deferred-size array drops its last elements or
    // appends default ones; a fixed-size array takes only its own size.
    bool resize(std::uint64_t count);

    std::string toString() const override;
    // One bracket group per element (a deferred-size array first takes the group count; the empty text
    // empties it). False, unchanged, for a text that is not made of groups or whose count a fixed-size array
    // cannot take; a failing group leaves the elements before it set.
    bool fromString(const std::string& text) override;
    SPtr clone() const override;

private:
    void appendDefaults(std::uint64_t count);

    Context* const context_;
    const std::shared_ptr<MDLTypeArray> arrayType_;
};

} // namespace IRay
} // namespace Qvx
