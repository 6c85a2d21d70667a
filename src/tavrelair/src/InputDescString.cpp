#include "tavrelair/src/InputDescString.h"

namespace TavrelAir {

InputDescBase* InputDescString::clone() const
{
    return frameworkNew<InputDescString>(*this);
}

InputInstanceBase* InputDescString::instantiate(OutputInvalidation*) const
{
    // Text values are held by string input instances, which do not exist yet.
    return nullptr;
}

} // namespace TavrelAir
