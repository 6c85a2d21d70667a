#pragma once

#include "data/src/Struct.h"
#include "datautils/src/SetPrimitive.h"

namespace Qvx {

// Assigns a primitive member of a struct (a struct member of an object or an element of a struct array).
class StructSetPrimitive : public SetPrimitive
{
public:
    StructSetPrimitive(const Struct& target, const QString& memberName, const Primitive& value, const QString& text,
        QUndoCommand* parent = nullptr);

    bool sameTarget(const QUndoCommand* other) const override;
    void setValue(const std::string& memberName, const Primitive& value) override;
    Primitive getValue(const std::string& memberName) const override;

    const Struct& target() const { return target_; }

private:
    Struct target_;
};

} // namespace Qvx
