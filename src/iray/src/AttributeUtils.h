#pragma once

// Reading and writing single typed attributes of path-tracer database elements. Free functions without state;
// callable from any thread that owns the transaction the element was reached through. A null attribute set
// makes every helper fail at once.

#include "ptsdk/Handle.h"
#include "ptsdk/IAttributeSet.h"

#include <string>

namespace Qvx {
namespace IRay {

// The type names the attributes are created with.
const char* typeName(const ptsdk::Sint32&);
const char* typeName(const float&);
const char* typeName(const bool&);

// False when the attribute is missing or not of V's type; `value` is written only on success.
bool readAttribute(const ptsdk::IAttribute_set* attributes, const char* name, ptsdk::Sint32& value);
bool readAttribute(const ptsdk::IAttribute_set* attributes, const char* name, float& value);
bool readAttribute(const ptsdk::IAttribute_set* attributes, const char* name, bool& value);

// The attribute for writing when it exists (whatever its type), else a new one of `typeName`; empty when
// neither works.
ptsdk::Handle<ptsdk::IData> editOrCreateAttribute(
    ptsdk::IAttribute_set* attributes, const char* name, const char* typeName);

// True when the value was accepted (an attribute of another type refuses it and stays as it was).
bool writeAttribute(ptsdk::IAttribute_set* attributes, const char* name, const ptsdk::Sint32& value);
bool writeAttribute(ptsdk::IAttribute_set* attributes, const char* name, const float& value);
bool writeAttribute(ptsdk::IAttribute_set* attributes, const char* name, const bool& value);

// "Float32<2>" to "Float32<4>" attributes.
bool writeVector(ptsdk::IAttribute_set* attributes, const char* name, float x, float y);
bool writeVector(ptsdk::IAttribute_set* attributes, const char* name, float x, float y, float z);
bool writeVector(ptsdk::IAttribute_set* attributes, const char* name, float x, float y, float z, float w);
// Writes a vector value itself (a member of a structure, an array element).
bool writeVectorValue(ptsdk::IData* value, float x, float y, float z);

// True when the attribute is gone afterwards: a missing one is no failure.
bool removeAttribute(ptsdk::IAttribute_set* attributes, const char* name);

// The text of a string attribute, or the name a reference attribute points to.
bool readString(const ptsdk::IAttribute_set* attributes, const char* name, std::string& out);
// Same, as other callers name it.
bool readStringAttribute(const ptsdk::IAttribute_set* attributes, const char* name, std::string& out);

// Points the "Ref" attribute (made when missing) at `elementName` (empty: cleared). 0 success; 2 when no
// element of that name can be referred to; 1 for every other failure.
int setReference(ptsdk::IAttribute_set* attributes, const char* name, const std::string& elementName);
// Same, as other callers name it.
int setRefAttribute(ptsdk::IAttribute_set* attributes, const char* name, const std::string& elementName);
// "" for 0, "There is no element with that name." for 2, "Unknown Error" otherwise.
const char* referenceStatusText(int status);
// Also knows 3 (more private scope) and 4 (wrong type), which come from the renderer's own reference codes.
const char* refErrorText(int status);

} // namespace IRay
} // namespace Qvx
