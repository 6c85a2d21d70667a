/*
 * Implements insertion and removal of array elements as undo commands for both objects and
 * structs. The overloads of insertElement() and elementAt() hide which Object call a value type
 * needs, so each template is written once. resolvedPosition() turns the stored index into a
 * position just before each change, because -1 depends on the array's current size.
 */
#include "datautils/src/ArrayCommands.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"

namespace Qvx {
namespace detail {

namespace {

void insertElement(Object& owner, const std::string& member, std::size_t position, const Object& value)
{
    owner.insertObject(member, position, value);
}

void insertElement(Object& owner, const std::string& member, std::size_t position, const Struct& value)
{
    owner.insertStruct(member, position, value);
}

// The result goes through a parameter because overloads cannot differ by return type alone.
void elementAt(const Object& owner, const std::string& member, int32_t index, Object& out)
{
    out = owner.getObjectAt(member, index);
}

void elementAt(const Object& owner, const std::string& member, int32_t index, Struct& out)
{
    out = owner.getStructAt(member, index);
}

// The position an index names now: -1 is the array's size when inserting (append) and its last element when
// removing. An index below -1 names no position at all.
std::size_t resolvedPosition(const Object& owner, const std::string& member, int32_t index, bool removing)
{
    if (index < -1)
        throw DataException("Out of bounds into array");
    if (index >= 0)
        return static_cast<std::size_t>(index);
    const std::size_t size = owner.arraySize(member);
    // Without this check, size - 1 would wrap round to the largest std::size_t.
    if (removing && size == 0)
        throw DataException("Out of bounds removal");
    return removing ? size - 1 : size;
}

} // namespace

template <typename Value>
InsertElementCommand<Value>::InsertElementCommand(const Object& owner, const QString& memberName, int32_t index,
    const Value& value, const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent)
    , owner_(owner)
    , memberName_(memberName.toStdString())
    , value_(value)
    , index_(index)
{
}

// With index -1 and three elements this inserts at position 3; undo then finds four elements and
// removes position 3, the same one.
template <typename Value> void InsertElementCommand<Value>::redo()
{
    inserted_ = QVX_RUN_LOGGED(DataUtilsChannel::DataCommand,
        insertElement(owner_, memberName_, resolvedPosition(owner_, memberName_, index_, false), value_));
}

template <typename Value> void InsertElementCommand<Value>::undo()
{
    if (!inserted_)
        return;
    // A removal that fails leaves inserted_ true, since the element is still in the array.
    inserted_ = !QVX_RUN_LOGGED(DataUtilsChannel::DataCommand,
        owner_.removeAt(memberName_, resolvedPosition(owner_, memberName_, index_, true)));
}

template <typename Value>
RemoveElementCommand<Value>::RemoveElementCommand(
    const Object& owner, const QString& memberName, int32_t index, const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent)
    , owner_(owner)
    , memberName_(memberName.toStdString())
    , index_(index)
{
}

template <typename Value> void RemoveElementCommand<Value>::redo()
{
    QVX_RUN_LOGGED(DataUtilsChannel::DataCommand, {
        // The element is read first, so that an empty array reports the framework's own range error.
        elementAt(owner_, memberName_, index_, removed_);
        owner_.removeAt(memberName_, resolvedPosition(owner_, memberName_, index_, true));
    });
}

// With index -1 and three elements, redo took position 2; the array now holds two, so the element
// is appended at position 2 again.
template <typename Value> void RemoveElementCommand<Value>::undo()
{
    QVX_RUN_LOGGED(DataUtilsChannel::DataCommand,
        insertElement(owner_, memberName_, resolvedPosition(owner_, memberName_, index_, false), removed_));
}

// The member templates are defined only in this source, so a further value type needs its own
// instantiation here.
template class InsertElementCommand<Object>;
template class InsertElementCommand<Struct>;
template class RemoveElementCommand<Object>;
template class RemoveElementCommand<Struct>;

} // namespace detail
} // namespace Qvx
