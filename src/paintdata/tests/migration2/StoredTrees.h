#pragma once

// Small builders and checks for hand-made stored trees.

#include "data/src/DynamicValue.h"
#include "data/src/IDataUpdater.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace StoredTrees {

using Qvx::DynamicValue;

using Members = std::initializer_list<std::pair<const char*, DynamicValue>>;

DynamicValue dict(const char* typeName, Members members = {});
DynamicValue list(std::initializer_list<DynamicValue> elements = {});
inline DynamicValue empty()
{
    return DynamicValue();
}
inline DynamicValue f(float v)
{
    return DynamicValue::fromFloat(v);
}
inline DynamicValue f2(float x, float y)
{
    return DynamicValue::fromFloat2(x, y);
}
inline DynamicValue f3(float x, float y, float z)
{
    return DynamicValue::fromFloat3(x, y, z);
}
inline DynamicValue e(std::int32_t v)
{
    return DynamicValue::fromEnum(v);
}
inline DynamicValue b(bool v)
{
    return DynamicValue::fromBool(v);
}
inline DynamicValue u(std::uint32_t v)
{
    return DynamicValue::fromUInt(v);
}
inline DynamicValue u64(std::uint64_t v)
{
    return DynamicValue::fromUInt64(v);
}
inline DynamicValue ref(std::uint64_t uid)
{
    return DynamicValue::fromWeakRef(uid);
}
inline DynamicValue bytes(const std::string& text)
{
    return DynamicValue::fromByteArray(text);
}

// A readable dump of a tree, one member per line in name order, for failure messages and comparisons across
// threads.
std::string dump(const DynamicValue& value);

// Deep equality in which two empty values are equal; on a difference, the path of the first one.
::testing::AssertionResult sameTree(const DynamicValue& actual, const DynamicValue& expected);

// The step of the given source version, as the serializer holds it.
Qvx::IDataUpdater& step(std::uint32_t sourceVersion);
void runStep(std::uint32_t sourceVersion, DynamicValue& root);

// The (channelTypes, blendingMode) pairs of a "perChannelBlending" list; every entry is also checked to be a
// "DataBlending" of opacity 1.
std::vector<std::pair<std::uint32_t, std::int32_t>> blendings(const DynamicValue& entries);

// Member access that fails the test rather than creating the member.
const DynamicValue& at(const DynamicValue& dictionary, const char* name);
std::uint32_t uintAt(const DynamicValue& dictionary, const char* name);
std::int32_t enumAt(const DynamicValue& dictionary, const char* name);
std::uint64_t uidAt(const DynamicValue& dictionary, const char* name = "uid");
std::string bytesAt(const DynamicValue& dictionary, const char* name);

} // namespace StoredTrees
