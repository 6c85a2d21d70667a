#pragma once

// What the object and struct member setters share. Undo and redo are one operation: read the member's current
// value, write the stored one, then keep the value read. So the stored value is always the one not in the
// document: the new value before a redo, the replaced one after it. It changes only once the write went
// through.

#include "data/src/Object.h"
#include "data/src/Struct.h"

#include <QUndoCommand>
#include <string>

namespace Qvx {
namespace detail {

template <typename Value> class MemberSwapCommand : public QUndoCommand
{
public:
    MemberSwapCommand(
        const Object& target, const QString& memberName, const Value& value, const QString& text, QUndoCommand* parent);

    void redo() override { swap(); }
    void undo() override { swap(); }

    const Value& storedValue() const { return stored_; }

private:
    void swap();

    Object target_;
    std::string memberName_;
    Value stored_;
};

extern template class MemberSwapCommand<Object>;
extern template class MemberSwapCommand<Struct>;

} // namespace detail
} // namespace Qvx
