#pragma once

// Stored trees written as JSON for the migration tests:
//   null                          an empty value
//   {"@type": "DataStroke", ...}  a dictionary (the class name is optional), members by name
//   {"@items": [...]}             an array of values
//   ["UInt", 3]                   a primitive: its kind, then its components; ["Matrix3", "identity"] and
//                                 ["Matrix4", "identity"] for the identities
// toJson gives the same notation back, with members sorted by name, so that trees compare as text and a
// failure shows both.

#include "data/src/DynamicValue.h"

#include <nlohmann/json.hpp>
#include <string>

namespace Qvx::MigrationTest {

DynamicValue fromJson(const nlohmann::json& json);
inline DynamicValue tree(const char* text)
{
    return fromJson(nlohmann::json::parse(text));
}
nlohmann::json toJson(const DynamicValue& value);
inline std::string dump(const DynamicValue& value)
{
    return toJson(value).dump();
}
// The normalised text of a JSON tree (as toJson would give it back).
inline std::string normalised(const char* text)
{
    return dump(tree(text));
}

} // namespace Qvx::MigrationTest
