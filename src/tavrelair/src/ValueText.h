#pragma once

#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/ValueTraits.h"

#include <istream>
#include <string>

namespace TavrelAir {

// Number texts of the package description and of input values. Every stream here uses the classic locale:
// the same text reads the same whatever locale the application runs in.

namespace detail {

// One scalar from the start of `piece` (leading blanks skipped, reading stops where the number does); 0 when
// it does not begin with a number.
template <class S> S scalarFromText(const string& piece)
{
    istringstream stream(piece);
    classicStream(stream);
    S value {};
    stream >> value;
    return stream.fail() ? S {} : value;
}

} // namespace detail

// Reads the N comma-separated pieces of a vector from `stream`, each by a stream of its own; a missing piece
// or one that does not begin with a number gives 0. The stream fails when it runs out of pieces.
template <class T> istringstream& readComponents(istringstream& stream, T& out)
{
    for (int i = 0; i < ValueTraits<T>::componentCount; ++i) {
        string piece;
        std::getline(stream, piece, ',');
        component(out, i) = stream.fail() ? ScalarOf<T> {} : detail::scalarFromText<ScalarOf<T>>(piece);
    }
    return stream;
}

// The value an attribute's text gives; the zero value without text.
template <class T> T textToValue(const char* text)
{
    T value {};
    if (!text)
        return value;
    if constexpr (ValueTraits<T>::componentCount == 1) {
        value = detail::scalarFromText<T>(string(text));
    } else {
        istringstream stream { string(text) };
        classicStream(stream);
        readComponents(stream, value);
    }
    return value;
}

// The value as text: components separated by "," and no blanks, floats in the general format with 6
// significant digits.
template <class T> string valueToString(const T& value)
{
    ostringstream stream;
    classicStream(stream);
    for (int i = 0; i < ValueTraits<T>::componentCount; ++i) {
        if (i)
            stream << ',';
        stream << component(value, i);
    }
    return stream.str();
}

// Parses an input value: a scalar must begin with a number; a vector needs every one of its pieces (an empty
// piece between two commas counts, pieces after the last are ignored).
template <class T> bool parseValueText(const string& text, T& out)
{
    istringstream stream(text);
    classicStream(stream);
    if constexpr (ValueTraits<T>::componentCount == 1)
        stream >> out;
    else
        readComponents(stream, out);
    return !stream.fail();
}

} // namespace TavrelAir
