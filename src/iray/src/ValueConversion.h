#pragma once

// Conversions between the library's MDL values and types and the integration's values (Data) and types.
// Every value that crosses between the two passes through here. Used on the thread that drives the
// integration, inside the caller's transaction.

#include "iray/src/Type.h"
#include "ptsdk/IType.h"
#include "ptsdk/IValue.h"

#include <memory>

namespace ptsdk {
class ITransaction;
}

namespace Qvx {
namespace IRay {

class Context;
class Data;

// Empty for a null value or a kind that has no counterpart.
std::shared_ptr<Data> dataFromValue(Context* context, const ptsdk::IValue* value);
// A new value of the transaction's value factory (one reference, the caller's), or null for an empty value
// or one that has no counterpart.
ptsdk::IValue* valueFromData(Context* context, ptsdk::ITransaction* transaction, const std::shared_ptr<Data>& data);
// Whether the value is a constant of MDL (neither a call nor a parameter reference, nor empty).
bool isConstantData(const std::shared_ptr<Data>& data);
// A new type of the transaction's type factory (one reference), or null for an empty type or one that has no
// counterpart.
const ptsdk::IType* rendererTypeFromType(Context* context, ptsdk::ITransaction* transaction, const Type::SPtr& type);

// Other names of the same conversions.
inline std::shared_ptr<Data> dataFromSdkValue(Context* context, const ptsdk::IValue* value)
{
    return dataFromValue(context, value);
}
inline ptsdk::IValue* sdkValueFromData(
    Context* context, ptsdk::ITransaction* transaction, const std::shared_ptr<Data>& data)
{
    return valueFromData(context, transaction, data);
}
inline const ptsdk::IType* sdkTypeOf(Context* context, ptsdk::ITransaction* transaction, const Type::SPtr& type)
{
    return rendererTypeFromType(context, transaction, type);
}

} // namespace IRay
} // namespace Qvx
