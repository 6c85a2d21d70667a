/*
 * Holds the shared type object an MDL value is built with, fixed for the value's lifetime.
 */
#include "iray/src/Data.h"

#include "iray/src/Type.h"

namespace Qvx {
namespace IRay {

Data::Data(std::shared_ptr<Type> type)
    : type_(std::move(type))
{
}

Data::~Data() = default;

const std::shared_ptr<Type>& Data::type() const
{
    return type_;
}

} // namespace IRay
} // namespace Qvx
