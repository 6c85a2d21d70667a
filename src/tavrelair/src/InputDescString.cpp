/*
 * Copies a text input's description and makes value holders that start with its default text and
 * keep pointing to it.
 */
#include "tavrelair/src/InputDescString.h"

#include "tavrelair/src/InputInstanceString.h"

namespace TavrelAir {

InputDescBase* InputDescString::clone() const
{
    return frameworkNew<InputDescString>(*this);
}

InputInstanceBase* InputDescString::instantiate(OutputInvalidation* graphInstance) const
{
    return frameworkNew<InputInstanceString>(this, graphInstance);
}

} // namespace TavrelAir
