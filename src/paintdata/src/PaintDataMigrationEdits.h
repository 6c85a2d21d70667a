#pragma once

// The small edits that the paint-data migration steps are written in. They work on the schema-free stored tree;
// every value they write is a frozen historical value, so the steps spell numbers out instead of naming the
// enumerators of the current classes, which may move on.

#include "data/src/DynamicValue.h"
#include "data/src/DynamicValueVisitor.h"
#include "data/src/IDataUpdater.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace Qvx {
namespace PaintDataMigration {

// Adds one rule per class name (a plain name or a whole-name expression such as "DataLayer.*"), in the order
// given, all with the same action.
void addTypeRules(DynamicValueVisitor& visitor, std::initializer_list<const char*> typeNames,
    const DynamicValueVisitor::Action& action);

// One visitor with those rules, run once over the root.
void visitTypes(
    DynamicValue& root, std::initializer_list<const char*> typeNames, const DynamicValueVisitor::Action& action);
// The same for an action that edits only the dictionary it is given and what lies below it, and keeps no
// reference into the tree (DynamicValueVisitor::setLocalActions): the walk passes over the parts of the tree
// that hold none of the classes.
void visitTypesLocally(
    DynamicValue& root, std::initializer_list<const char*> typeNames, const DynamicValueVisitor::Action& action);

// Adds one rule per class name (or whole-name expression) to a step's described walk, in the order given, all
// with the same action.
void addWalkRules(
    IDataUpdater::Walk& walk, std::initializer_list<const char*> typeNames, const DynamicValueVisitor::Action& action);

// A dictionary of class `typeName` and no members.
DynamicValue newDictionary(const char* typeName);

// "DataBlending" {blendingMode Enum mode, channelTypes UInt channel, opacity Float 1.0}.
DynamicValue blendingEntry(std::uint32_t channel, std::int32_t mode);

// "Data2DTransformation" that places nothing differently: translation (0, 0), rotation 0, scale (1, 1), scale
// ratio locked.
DynamicValue neutralTransformation();

// Member M is created when missing and takes the value.
void setMember(DynamicValue& dictionary, const char* name, const DynamicValue& value);

// B := a copy of A; a missing A is first created empty.
void copyMember(DynamicValue& dictionary, const char* from, const char* to);

// Copies, then removes the source.
void renameMember(DynamicValue& dictionary, const char* from, const char* to);

// Appends a copy of the value to the array held by member M (created when missing, an empty value becomes an
// empty array). DataException when M holds anything but an array or an empty value: such data cannot be
// lifted faithfully, so the decode fails rather than binding a half-migrated tree.
void appendToMember(DynamicValue& dictionary, const char* name, const DynamicValue& value);
// The same, moving the value in instead of copying it (it is left empty), for large subtrees.
void appendToMember(DynamicValue& dictionary, const char* name, DynamicValue&& value);

// Typed reads: the member's value when it is a primitive of that kind, the kind's zero otherwise (missing,
// empty, another kind, or not a dictionary at all). A missing member is not created: an empty member left
// behind would make the whole tree impossible to bind to its classes.
template <typename T> T readMember(const DynamicValue& dictionary, const char* name)
{
    static const DynamicValue none;
    const DynamicValue* member = dictionary.findMember(name);
    return (member ? *member : none).value<T>();
}
inline std::int32_t readEnum(const DynamicValue& dictionary, const char* name)
{
    return readMember<PaintData::EnumBase>(dictionary, name).value;
}
inline std::uint32_t readUInt(const DynamicValue& dictionary, const char* name)
{
    return readMember<std::uint32_t>(dictionary, name);
}
inline std::uint64_t readUInt64(const DynamicValue& dictionary, const char* name)
{
    return readMember<std::uint64_t>(dictionary, name);
}

// Whether the value is a dictionary whose class name is exactly `typeName`.
bool hasTypeName(const DynamicValue& value, const char* typeName);

} // namespace PaintDataMigration
} // namespace Qvx
