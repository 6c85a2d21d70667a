#pragma once

// What the four array commands share: insertion and removal of one element of an object-array or struct-array
// member at an index resolved against the array's size at each undo and redo (-1 is the end: append, or the
// last element). The undo of an insertion removes whatever sits at the resolved position: it relies on the undo
// stack having undone everything pushed after it.

#include "data/src/Object.h"
#include "data/src/Struct.h"

#include <QUndoCommand>
#include <cstdint>
#include <string>

namespace Qvx {
namespace detail {

// Inserts `value` into `member` of `owner` on redo and takes it out again on undo. A redo that failed is
// remembered: the undo after it removes nothing, since the resolved position would name another element.
template <typename Value> class InsertElementCommand : public QUndoCommand
{
public:
    InsertElementCommand(const Object& owner, const QString& memberName, int32_t index, const Value& value,
        const QString& text, QUndoCommand* parent);

    void redo() override;
    void undo() override;

private:
    Object owner_;
    std::string memberName_;
    Value value_;
    int32_t index_;
    bool inserted_ = false;
};

// Takes the element at the index out of `member` on redo, keeping it alive here, and puts it back on undo.
template <typename Value> class RemoveElementCommand : public QUndoCommand
{
public:
    RemoveElementCommand(
        const Object& owner, const QString& memberName, int32_t index, const QString& text, QUndoCommand* parent);

    void redo() override;
    void undo() override;

    // The element taken out by the last redo; null before the first.
    const Value& removed() const { return removed_; }

private:
    Object owner_;
    std::string memberName_;
    Value removed_;
    int32_t index_;
};

extern template class InsertElementCommand<Object>;
extern template class InsertElementCommand<Struct>;
extern template class RemoveElementCommand<Object>;
extern template class RemoveElementCommand<Struct>;

} // namespace detail
} // namespace Qvx
