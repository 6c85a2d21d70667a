#pragma once

#include "ptsdk/Handle.h"
#include "ptsdk/IData.h"

#include <string>

namespace ptsdk {

// The generic getter and setter of values. Each answers 0 on success, -1 when the value is of another type
// (numbers are not converted into each other), -2 when the value is not valid for it (a "Ref" to a name no
// visible element carries) and -4 when a "Ref" would point into a more private scope. Null values are of no
// type.

namespace detail {

template <class I, class T> Sint32 getNumber(const IData* data, T& value)
{
    Handle<const I> typed(data != nullptr ? data->get_interface<I>() : nullptr);
    if (!typed)
        return -1;
    value = typed->get_value();
    return 0;
}

template <class I, class T> Sint32 setNumber(IData* data, const T& value)
{
    Handle<I> typed(data != nullptr ? data->get_interface<I>() : nullptr);
    if (!typed)
        return -1;
    typed->set_value(value);
    return 0;
}

} // namespace detail

inline Sint32 get_value(const IData* data, Sint32& value)
{
    return detail::getNumber<ISint32>(data, value);
}
inline Sint32 get_value(const IData* data, Uint32& value)
{
    return detail::getNumber<IUint32>(data, value);
}
inline Sint32 get_value(const IData* data, Float32& value)
{
    return detail::getNumber<IFloat32>(data, value);
}
inline Sint32 get_value(const IData* data, bool& value)
{
    return detail::getNumber<IBoolean>(data, value);
}
inline Sint32 get_value(const IData* data, Color& value)
{
    return detail::getNumber<IColor>(data, value);
}
inline Sint32 get_value(const IData* data, Float32_vector<2>& value)
{
    return detail::getNumber<IFloat32_2>(data, value);
}
inline Sint32 get_value(const IData* data, Float32_vector<3>& value)
{
    return detail::getNumber<IFloat32_3>(data, value);
}
inline Sint32 get_value(const IData* data, Float32_vector<4>& value)
{
    return detail::getNumber<IFloat32_4>(data, value);
}
// A string, or the name a reference points to (empty when cleared).
inline Sint32 get_value(const IData* data, std::string& value)
{
    if (data == nullptr)
        return -1;
    if (Handle<const IString> text { data->get_interface<IString>() }) {
        value = text->get_c_str();
        return 0;
    }
    if (Handle<const IRef> ref { data->get_interface<IRef>() }) {
        const char* name = ref->get_reference_name();
        value = name != nullptr ? name : "";
        return 0;
    }
    return -1;
}

inline Sint32 set_value(IData* data, Sint32 value)
{
    return detail::setNumber<ISint32>(data, value);
}
inline Sint32 set_value(IData* data, Uint32 value)
{
    return detail::setNumber<IUint32>(data, value);
}
inline Sint32 set_value(IData* data, Float32 value)
{
    return detail::setNumber<IFloat32>(data, value);
}
inline Sint32 set_value(IData* data, bool value)
{
    return detail::setNumber<IBoolean>(data, value);
}
inline Sint32 set_value(IData* data, const Color& value)
{
    return detail::setNumber<IColor>(data, value);
}
inline Sint32 set_value(IData* data, const Float32_vector<2>& value)
{
    return detail::setNumber<IFloat32_2>(data, value);
}
inline Sint32 set_value(IData* data, const Float32_vector<3>& value)
{
    return detail::setNumber<IFloat32_3>(data, value);
}
inline Sint32 set_value(IData* data, const Float32_vector<4>& value)
{
    return detail::setNumber<IFloat32_4>(data, value);
}
// A string, or the element a reference points to.
inline Sint32 set_value(IData* data, const char* value)
{
    if (data == nullptr)
        return -1;
    if (Handle<IString> text { data->get_interface<IString>() }) {
        text->set_c_str(value);
        return 0;
    }
    if (Handle<IRef> ref { data->get_interface<IRef>() })
        return ref->set_reference(value);
    return -1;
}

} // namespace ptsdk
