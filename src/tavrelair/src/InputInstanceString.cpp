/*
 * Holds an input's text and a flag that isModified reads and clears. Reset goes through setString,
 * so text already at the default flags nothing.
 */
#include "tavrelair/src/InputInstanceString.h"

#include "tavrelair/src/InputDescString.h"

namespace TavrelAir {

InputInstanceString::InputInstanceString(const InputDescString* description, OutputInvalidation* graphInstance)
    : InputInstanceBase(description, graphInstance)
    , value(description->defaultValue)
{
}

void InputInstanceString::reset()
{
    setString(static_cast<const InputDescString*>(desc)->defaultValue);
}

bool InputInstanceString::isNonDefault() const
{
    return value != static_cast<const InputDescString*>(desc)->defaultValue;
}

bool InputInstanceString::isModified(const void*)
{
    const bool was = modified;
    modified = false;
    return was;
}

void InputInstanceString::setString(const string& text)
{
    if (text == value)
        return;
    value = text;
    // Stays set when the text is put back before the next question: "a" to "b" to "a" still
    // reports a change.
    modified = true;
    postModification();
}

} // namespace TavrelAir
