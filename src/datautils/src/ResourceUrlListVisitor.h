#pragma once

#include "data/src/FilteredVisitor.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <set>

namespace Qvx {

// Collects the resource URL texts a document refers to (its resource-URL members, structs included), each once,
// in ascending order. Nothing inside a stroke is visited. One visitor per walk; GUI thread.
class ResourceUrlListVisitor : public FilteredVisitor
{
public:
    enum Option : int32_t
    {
        SkipAliases = 1, // alias URLs are not listed
        ValidOnly = 2, // only valid resource URLs are listed
    };

    explicit ResourceUrlListVisitor(int32_t options);
    ~ResourceUrlListVisitor() override;

    const std::set<QString>& urls() const;

protected:
    bool filteredBeginMember(const DataMemberType& member) override;
    bool filteredBeginObject(const Object& object) override;
    void filteredEndObject(const Object& object) override;
    bool filteredBeginStruct(const Struct& value) override;
    void filteredEndStruct(const Struct& value) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

namespace detail {
// A resource-URL member's text as both visitors read it: Latin-1, up to the first zero byte.
QString resourceUrlText(const std::string& bytes);
} // namespace detail

} // namespace Qvx
