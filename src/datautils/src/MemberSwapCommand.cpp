/*
 * Swaps an object or struct member between the document and the command, through overloads that
 * pick the getter and setter for the value type.
 */
#include "datautils/src/MemberSwapCommand.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"

#include <utility>

namespace Qvx {
namespace detail {

namespace {

// The unnamed pointer is never read: its type alone selects the overload, since a return type
// cannot.
Object memberValue(const Object& target, const std::string& member, const Object*)
{
    return target.getObject(member);
}

Struct memberValue(const Object& target, const std::string& member, const Struct*)
{
    return target.getStruct(member);
}

void writeMember(Object& target, const std::string& member, const Object& value)
{
    target.setObject(member, value);
}

void writeMember(Object& target, const std::string& member, const Struct& value)
{
    target.setStruct(member, value);
}

} // namespace

template <typename Value>
MemberSwapCommand<Value>::MemberSwapCommand(
    const Object& target, const QString& memberName, const Value& value, const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent)
    , target_(target)
    , memberName_(memberName.toStdString())
    , stored_(value)
{
}

template <typename Value> void MemberSwapCommand<Value>::swap()
{
    // The current value is read first because the write replaces it: with A in the document and B
    // stored, a redo leaves B there and A stored.
    QVX_RUN_LOGGED(DataUtilsChannel::DataCommand, {
        Value current = memberValue(target_, memberName_, static_cast<const Value*>(nullptr));
        writeMember(target_, memberName_, stored_);
        stored_ = std::move(current);
    });
}

// The header declares both instantiations extern, so another value type needs its own line here
// and overloads above.
template class MemberSwapCommand<Object>;
template class MemberSwapCommand<Struct>;

} // namespace detail
} // namespace Qvx
