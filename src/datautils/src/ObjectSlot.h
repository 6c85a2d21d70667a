#pragma once

#include "data/src/Object.h"
#include "data/src/Primitive.h"

#include <QString>
#include <utility>

namespace Qvx {

// A place in a document: an owner object and one of its members, whether or not the member holds anything now.
// Its getters never raise: an invalid slot gives the default at once, a failing read logs one line on
// "Object Slot" and gives the default.
class ObjectSlot
{
public:
    using ObjectRange = std::pair<ObjectArrayConstIterator, ObjectArrayConstIterator>;

    ObjectSlot() = default;
    ObjectSlot(const Object& owner, const QString& memberName);

    // The owner is valid and its class has the member.
    bool isValid() const;
    const Object& owner() const { return owner_; }
    const QString& memberName() const { return memberName_; }

    // The object held by an object member (made on first access) or designated by a weak reference; null.
    Object object() const;
    // The elements of an object-array member; an empty range.
    ObjectRange objectArray() const;
    // The value of a primitive member; a Void primitive.
    Primitive primitive() const;

private:
    Object owner_;
    QString memberName_;
};

} // namespace Qvx
