#pragma once

#include "ptsdk/Handle.h"
#include "ptsdk/IData.h"

#include <memory>
#include <string>

namespace ptsdk::core {

// What a "Ref" checks a name against: the open transaction that edits (or made) the element holding it.
class ReferenceChecker
{
public:
    // 0 when the name is visible; -2 when it is not; -4 when it lives in a scope more private than `privacy`.
    virtual Sint32 checkReference(const char* name, Uint8 privacy) = 0;

protected:
    ~ReferenceChecker() = default;
};

// Where a reference is checked: cleared (checker null) when the transaction ends, so values that outlive it
// accept any name, as free-standing values do.
struct ReferenceSite
{
    ReferenceChecker* checker = nullptr;
    Uint8 privacy = 0;
};

// A new value of that type name, or null.
IData* createValue(const char* type_name, const std::shared_ptr<ReferenceSite>& site = nullptr);
// A new value equal to `value` (references keep their name, not their site).
IData* cloneValue(const IData* value);
// Gives the references in `value` (and its members) the site.
void attachReferences(IData* value, const std::shared_ptr<ReferenceSite>& site);
// Whether the value is, or holds (in a structure or an array), a "Ref" to the element of that name.
bool referencesName(const IData* value, const std::string& name);

} // namespace ptsdk::core
