/*
 * Converts between the tests' JSON notation and DynamicValue trees, in both directions. fromJson
 * tells the forms apart by JSON type, hands arrays to primitiveOf and calls itself for list
 * elements and dictionary members; toJson walks a tree the same way and hands primitives to
 * primitiveJson. The two primitive functions must agree on kind names and component order, or a
 * tree would not survive the round trip that normalised relies on.
 */
#include "MigrationTrees.h"

#include "data/src/DataException.h"
#include "data/src/DataType.h"

#include <stdexcept>
#include <vector>

namespace Qvx::MigrationTest {

namespace {

using namespace PaintData;

// Component i comes from entry i + 1, because entry 0 is the kind: ["Int2", 11, 12] gives 11 and
// 12. Matrices fill in storage order, the order componentsOf writes. Too few numbers make at()
// throw; extra ones are ignored.
template <typename Vector> Vector vectorOf(const nlohmann::json& json)
{
    Vector v;
    for (int i = 0; i < v.size(); ++i)
        v.data()[i] = json.at(i + 1).get<typename Vector::Scalar>();
    return v;
}

template <typename Vector> nlohmann::json componentsOf(const char* kind, const Vector& v)
{
    nlohmann::json json = nlohmann::json::array({ kind });
    for (int i = 0; i < v.size(); ++i)
        json.push_back(v.data()[i]);
    return json;
}

template <typename Matrix> Matrix matrixOf(const nlohmann::json& json)
{
    // A full Matrix3 has ten entries, so size 2 singles out the short form.
    if (json.size() == 2 && json.at(1) == "identity")
        return Matrix::Identity();
    return vectorOf<Matrix>(json);
}

// The kind name picks the C++ type, not the JSON number: ["Int", 3] and ["UInt", 3] give
// primitives of different types. An empty array or a first entry that is not a string throws as
// well.
Primitive primitiveOf(const nlohmann::json& json)
{
    const std::string kind = json.at(0).get<std::string>();
    if (kind == "Float")
        return Primitive(json.at(1).get<float>());
    if (kind == "Float2")
        return Primitive(vectorOf<Float2>(json));
    if (kind == "Float3")
        return Primitive(vectorOf<Float3>(json));
    if (kind == "Float4")
        return Primitive(vectorOf<Float4>(json));
    if (kind == "Int")
        return Primitive(json.at(1).get<int32_t>());
    if (kind == "Int2")
        return Primitive(vectorOf<Int2>(json));
    if (kind == "Int3")
        return Primitive(vectorOf<Int3>(json));
    if (kind == "Int4")
        return Primitive(vectorOf<Int4>(json));
    if (kind == "Enum")
        return Primitive(EnumBase(json.at(1).get<int32_t>()));
    if (kind == "Bool")
        return Primitive(json.at(1).get<bool>());
    if (kind == "UInt")
        return Primitive(json.at(1).get<uint32_t>());
    if (kind == "UInt64")
        return Primitive(json.at(1).get<uint64_t>());
    if (kind == "Matrix3")
        return Primitive(matrixOf<Matrix3>(json));
    if (kind == "Matrix4")
        return Primitive(matrixOf<Matrix4>(json));
    if (kind == "WeakRef")
        return Primitive(DataWeakRefBase(json.at(1).get<uint64_t>()));
    if (kind == "ByteArray")
        return Primitive(json.at(1).get<std::string>());
    throw std::invalid_argument("unknown kind " + kind);
}

// Inverse of primitiveOf. Each case dereferences getIf without a null check, so the type asked for
// must match the case label.
nlohmann::json primitiveJson(const Primitive& p)
{
    switch (p.type()) {
    case DataType_Float:
        return { "Float", *p.getIf<float>() };
    case DataType_Float2:
        return componentsOf("Float2", *p.getIf<Float2>());
    case DataType_Float3:
        return componentsOf("Float3", *p.getIf<Float3>());
    case DataType_Float4:
        return componentsOf("Float4", *p.getIf<Float4>());
    case DataType_Int:
        return { "Int", *p.getIf<int32_t>() };
    case DataType_Int2:
        return componentsOf("Int2", *p.getIf<Int2>());
    case DataType_Int3:
        return componentsOf("Int3", *p.getIf<Int3>());
    case DataType_Int4:
        return componentsOf("Int4", *p.getIf<Int4>());
    case DataType_Enum:
        return { "Enum", p.getIf<EnumBase>()->value };
    case DataType_Bool:
        return { "Bool", *p.getIf<bool>() };
    case DataType_UInt:
        return { "UInt", *p.getIf<uint32_t>() };
    case DataType_UInt64:
        return { "UInt64", *p.getIf<uint64_t>() };
    case DataType_Matrix3:
        // Tolerance 0 accepts only an exact identity; a nearly equal matrix is written out in
        // full, so the difference shows in the comparison.
        if (p.getIf<Matrix3>()->isIdentity(0))
            return { "Matrix3", "identity" };
        return componentsOf("Matrix3", *p.getIf<Matrix3>());
    case DataType_Matrix4:
        if (p.getIf<Matrix4>()->isIdentity(0))
            return { "Matrix4", "identity" };
        return componentsOf("Matrix4", *p.getIf<Matrix4>());
    case DataType_WeakRef:
        return { "WeakRef", p.getIf<DataWeakRefBase>()->uid };
    case DataType_ByteArray:
        return { "ByteArray", *p.getIf<ByteArray>() };
    default:
        // primitiveOf knows no such kind, so this text cannot be read back.
        return { "Void" };
    }
}

} // namespace

DynamicValue fromJson(const nlohmann::json& json)
{
    if (json.is_null())
        return DynamicValue();
    // A bare array is one primitive, which is why lists of values need the "@items" wrapper.
    if (json.is_array())
        return DynamicValue(primitiveOf(json));
    if (!json.is_object())
        throw std::invalid_argument("not a tree: " + json.dump());
    // "@items" wins over everything else in the object: members written beside it are ignored.
    if (json.contains("@items")) {
        DynamicValue array = DynamicValue::emptyArray();
        for (const nlohmann::json& element : json.at("@items"))
            array.append(fromJson(element));
        return array;
    }
    DynamicValue dictionary = DynamicValue::emptyDictionary();
    for (const auto& [name, value] : json.items()) {
        // The class name is kept apart from the members, so "@type" never becomes one.
        if (name == "@type")
            dictionary.setTypeName(value.get<std::string>());
        else
            dictionary.member(name) = fromJson(value);
    }
    return dictionary;
}

nlohmann::json toJson(const DynamicValue& value)
{
    if (value.isEmpty())
        return nullptr;
    if (const Primitive* p = value.primitive())
        return primitiveJson(*p);
    if (const DynamicValue::Array* array = value.array()) {
        nlohmann::json items = nlohmann::json::array();
        for (const DynamicValue& element : *array)
            items.push_back(toJson(element));
        // The outer braces hold a single name and value pair, which the JSON library turns into an
        // object, not an array.
        return { { "@items", items } };
    }
    nlohmann::json dictionary = nlohmann::json::object();
    if (value.hasTypeName())
        dictionary["@type"] = value.typeName();
    // Members are keyed by number; the text needs their names.
    for (const auto& [id, member] : value.dictionary().members)
        dictionary[DynamicValueNames::nameOf(id)] = toJson(member);
    return dictionary;
}

} // namespace Qvx::MigrationTest
