#pragma once

// Which kind of the library's MDL expressions maps to which kind of value of the integration: constants to
// their values, calls to call values, parameters to parameter references. Used wherever arguments, defaults
// and annotation arguments are read or written, on the thread that drives the integration.

#include "ptsdk/IExpression.h"

#include <memory>

namespace ptsdk {
class ITransaction;
}

namespace Qvx {
namespace IRay {

class Context;
class Data;

// Empty for a null expression, a direct call, a temporary, or a constant or call that gives nothing.
std::shared_ptr<Data> dataFromExpression(Context* context, const ptsdk::IExpression* expression);
// A new expression (one reference, the caller's), or null when the value cannot be expressed (a parameter
// reference that knows no type included).
ptsdk::IExpression* expressionFromData(
    Context* context, ptsdk::ITransaction* transaction, const std::shared_ptr<Data>& data);

} // namespace IRay
} // namespace Qvx
