/*
 * Holds the name and modifier bits a type is built with and hands them back unchanged.
 */
#include "iray/src/Type.h"

namespace Qvx {
namespace IRay {

Type::Type(std::string name, int modifiers)
    : name_(std::move(name))
    , modifiers_(modifiers)
{
}

Type::~Type() = default;

const std::string& Type::name() const
{
    return name_;
}

int Type::modifiers() const
{
    return modifiers_;
}

} // namespace IRay
} // namespace Qvx
