/*
 * Holds a numerical input's value, starting at the description's default. Text, reset and direct
 * edits all go through setValue, which flags the altered outputs only on a real change. The raw
 * address and size serve the base class, which compares bytes in isModified.
 */
#pragma once

#include "tavrelair/src/InputInstanceNumericalBase.h"
#include "tavrelair/src/ValueText.h"

namespace TavrelAir {

// Only declared here, as the two headers include each other; the full description follows the
// class, ahead of the constructor that reads it.
template <class T> class InputDescNumerical;

template <class T> class InputInstanceNumerical : public InputInstanceNumericalBase
{
public:
    InputInstanceNumerical(const InputDescNumerical<T>* description, OutputInvalidation* graphInstance);

    void reset() override { setValue(description().defaultValue); }
    bool isNonDefault() const override { return valuesDiffer(value, description().defaultValue); }
    string getValueAsString() const override { return valueToString(value); }
    bool setValueAsString(const string& text) override
    {
        T parsed {};
        if (!parseValueText(text, parsed))
            return false;
        setValue(parsed);
        // Also true when the accepted text gives the value already held.
        return true;
    }
    const void* getRawData() const override { return &value; }
    std::size_t getRawSize() const override { return sizeof(T); }

    // Stores the value; the altered outputs are flagged only when a component changes.
    void setValue(const T& newValue)
    {
        if (!valuesDiffer(value, newValue))
            return;
        value = newValue;
        postModification();
    }

    // The cast relies on the constructor accepting only a description of the same T.
    const InputDescNumerical<T>& description() const { return *static_cast<const InputDescNumerical<T>*>(desc); }

    T value;
};

} // namespace TavrelAir

#include "tavrelair/src/InputDescNumerical.h"

namespace TavrelAir {

template <class T>
InputInstanceNumerical<T>::InputInstanceNumerical(
    const InputDescNumerical<T>* description, OutputInvalidation* graphInstance)
    : InputInstanceNumericalBase(description, graphInstance)
    , value(description->defaultValue)
{
}

} // namespace TavrelAir
