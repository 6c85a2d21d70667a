/*
 * Reads, writes, creates and removes typed attributes in an attribute set of the renderer. The
 * public overloads are thin fronts for `readTyped`, `writeTyped` and `writeVectorOf`. Attribute
 * writers go through `editOrCreateAttribute`, which prefers an existing attribute to a new one,
 * and so does `setReference`, which also turns the renderer's result into a small status that the
 * two text functions put into words.
 */
#include "iray/src/AttributeUtils.h"

#include "ptsdk/Values.h"

namespace Qvx {
namespace IRay {

namespace {

template <class V> bool readTyped(const ptsdk::IAttribute_set* attributes, const char* name, V& value)
{
    if (attributes == nullptr)
        return false;
    ptsdk::Handle<const ptsdk::IData> data(attributes->access_attribute(name));
    if (!data)
        return false;
    // Read into a local first, so the caller's value survives a type mismatch; `get_value` reports
    // success as 0.
    V read {};
    if (ptsdk::get_value(data.get(), read) != 0)
        return false;
    value = read;
    return true;
}

template <class V> bool writeTyped(ptsdk::IAttribute_set* attributes, const char* name, const V& value)
{
    // The overload of `typeName` for V supplies the type, so a new V needs one. The type matters
    // only if the attribute has to be created; an existing one keeps its own, and a mismatch shows
    // in the result of `set_value`.
    const ptsdk::Handle<ptsdk::IData> data = editOrCreateAttribute(attributes, name, typeName(value));
    return data && ptsdk::set_value(data.get(), value) == 0;
}

template <ptsdk::Uint32 N>
bool writeVectorOf(ptsdk::IAttribute_set* attributes, const char* name, const ptsdk::Float32_vector<N>& value)
{
    // Indexed by N, with two blanks for the unused sizes 0 and 1: N = 3 picks "Float32<3>". N must
    // stay within 2 to 4, as a larger one would read past the array.
    const char* const names[] = { "", "", "Float32<2>", "Float32<3>", "Float32<4>" };
    const ptsdk::Handle<ptsdk::IData> data = editOrCreateAttribute(attributes, name, names[N]);
    return data && ptsdk::set_value(data.get(), value) == 0;
}

} // namespace

// The argument only selects the overload; its value is not looked at.
const char* typeName(const ptsdk::Sint32&)
{
    return "Sint32";
}

const char* typeName(const float&)
{
    return "Float32";
}

const char* typeName(const bool&)
{
    return "Boolean";
}

bool readAttribute(const ptsdk::IAttribute_set* attributes, const char* name, ptsdk::Sint32& value)
{
    return readTyped(attributes, name, value);
}

bool readAttribute(const ptsdk::IAttribute_set* attributes, const char* name, float& value)
{
    return readTyped(attributes, name, value);
}

bool readAttribute(const ptsdk::IAttribute_set* attributes, const char* name, bool& value)
{
    return readTyped(attributes, name, value);
}

ptsdk::Handle<ptsdk::IData> editOrCreateAttribute(
    ptsdk::IAttribute_set* attributes, const char* name, const char* typeName)
{
    if (attributes == nullptr)
        return {};
    ptsdk::Handle<ptsdk::IData> data(attributes->edit_attribute(name));
    // Reached only if there is nothing to edit, so an existing attribute is never replaced by one
    // of the requested type.
    if (!data)
        data = attributes->create_attribute(name, typeName);
    return data;
}

bool writeAttribute(ptsdk::IAttribute_set* attributes, const char* name, const ptsdk::Sint32& value)
{
    return writeTyped(attributes, name, value);
}

bool writeAttribute(ptsdk::IAttribute_set* attributes, const char* name, const float& value)
{
    return writeTyped(attributes, name, value);
}

bool writeAttribute(ptsdk::IAttribute_set* attributes, const char* name, const bool& value)
{
    return writeTyped(attributes, name, value);
}

bool writeVector(ptsdk::IAttribute_set* attributes, const char* name, float x, float y)
{
    return writeVectorOf<2>(attributes, name, { { x, y } });
}

bool writeVector(ptsdk::IAttribute_set* attributes, const char* name, float x, float y, float z)
{
    return writeVectorOf<3>(attributes, name, { { x, y, z } });
}

bool writeVector(ptsdk::IAttribute_set* attributes, const char* name, float x, float y, float z, float w)
{
    return writeVectorOf<4>(attributes, name, { { x, y, z, w } });
}

bool writeVectorValue(ptsdk::IData* value, float x, float y, float z)
{
    return ptsdk::set_value(value, ptsdk::Float32_vector<3> { { x, y, z } }) == 0;
}

bool removeAttribute(ptsdk::IAttribute_set* attributes, const char* name)
{
    if (attributes == nullptr)
        return false;
    // Looks first, so that a missing attribute counts as success without asking
    // `destroy_attribute`. The handle is a temporary that is released before the attribute is
    // destroyed.
    if (!ptsdk::Handle<const ptsdk::IData>(attributes->access_attribute(name)))
        return true;
    return attributes->destroy_attribute(name);
}

bool readString(const ptsdk::IAttribute_set* attributes, const char* name, std::string& out)
{
    return readTyped(attributes, name, out);
}

bool readStringAttribute(const ptsdk::IAttribute_set* attributes, const char* name, std::string& out)
{
    return readString(attributes, name, out);
}

int setReference(ptsdk::IAttribute_set* attributes, const char* name, const std::string& elementName)
{
    const ptsdk::Handle<ptsdk::IData> data = editOrCreateAttribute(attributes, name, "Ref");
    // An existing attribute that is no reference is refused here, before its content is touched.
    if (!data || !data.get_interface<ptsdk::IRef>())
        return 1;
    const ptsdk::Sint32 result = ptsdk::set_value(data.get(), elementName.c_str());
    // Maps 0 to 0, -2 to 2 and any other code to 1, so -3 comes out as 1.
    return result == 0 ? 0 : result == -2 ? 2 : 1;
}

int setRefAttribute(ptsdk::IAttribute_set* attributes, const char* name, const std::string& elementName)
{
    return setReference(attributes, name, elementName);
}

const char* referenceStatusText(int status)
{
    if (status == 0)
        return "";
    return status == 2 ? "There is no element with that name." : "Unknown Error";
}

const char* refErrorText(int status)
{
    switch (status) {
    case 3:
        return "The reference can not be set to the element because the element is in a more private scope than "
               "the reference.";
    case 4:
        return "The reference is typed and the type of the referenced element does not match.";
    default:
        // Codes 0, 1 and 2, the ones `setReference` returns, get their text there, as does any
        // unknown code: 5 gives "Unknown Error".
        return referenceStatusText(status);
    }
}

} // namespace IRay
} // namespace Qvx
