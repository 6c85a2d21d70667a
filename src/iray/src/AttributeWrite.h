#pragma once

// One attribute write on a named element of the path tracer's database, in a change transaction of its own.
// Used on the thread that drives the integration.

#include "iray/src/AttributeUtils.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/Values.h"

#include <string>

namespace Qvx {
namespace IRay {
namespace detail {

// Edits element `name` as T, edits (or creates with `typeName`) its attribute and sets the value. A failure
// aborts the transaction unless `commitOnFailure`, which leaves the element as it was all the same.
template <class T, class V>
bool writeElementAttribute(Context* context, const std::string& name, const char* attribute, const char* typeName,
    const V& value, bool commitOnFailure = false)
{
    TransactionGuard guard = TransactionGuard::change(context);
    const ptsdk::Handle<T> element(guard.transaction() != nullptr ? guard->edit<T>(name.c_str()) : nullptr);
    const ptsdk::Handle<ptsdk::IData> data = editOrCreateAttribute(element.get(), attribute, typeName);
    if (data && ptsdk::set_value(data.get(), value) == 0)
        return true;
    guard.abort = !commitOnFailure;
    return false;
}

} // namespace detail
} // namespace IRay
} // namespace Qvx
