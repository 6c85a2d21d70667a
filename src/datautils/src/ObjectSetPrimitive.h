/*
 * Binds SetPrimitive to an Object: the base takes the name, value and text, while the overrides
 * reach the member on the stored target.
 */
#pragma once

#include "data/src/Object.h"
#include "datautils/src/SetPrimitive.h"

namespace Qvx {

// Assigns a primitive member of an object.
class ObjectSetPrimitive : public SetPrimitive
{
public:
    ObjectSetPrimitive(const Object& target, const QString& memberName, const Primitive& value, const QString& text,
        QUndoCommand* parent = nullptr);

    // Two commands on different members of one object also answer true.
    bool sameTarget(const QUndoCommand* other) const override;
    void setValue(const std::string& memberName, const Primitive& value) override;
    Primitive getValue(const std::string& memberName) const override;

    const Object& target() const { return target_; }

private:
    Object target_;
};

} // namespace Qvx
