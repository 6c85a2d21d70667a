/*
 * Builds and edits nodes of the stored tree for the migration steps. The rule helpers turn each
 * class name into a test and pair it with one shared action, either on a visitor that runs at once
 * over a root or on a walk that is only filled here. The value builders return fresh dictionaries,
 * while the member helpers change a dictionary in place. Both appends go through one array check,
 * so a member of the wrong kind throws before anything is added.
 */
#include "paintdata/src/PaintDataMigrationEdits.h"

#include "data/src/DataException.h"
#include "paintdata/src/PaintDataTypeRule.h"

namespace Qvx {
namespace PaintDataMigration {

void addTypeRules(DynamicValueVisitor& visitor, std::initializer_list<const char*> typeNames,
    const DynamicValueVisitor::Action& action)
{
    for (const char* name : typeNames)
        visitor.addClassRule(PaintData::classTest(name), action);
}

void addWalkRules(
    IDataUpdater::Walk& walk, std::initializer_list<const char*> typeNames, const DynamicValueVisitor::Action& action)
{
    // The rule keeps the class expression itself next to the test made from it.
    for (const char* name : typeNames)
        walk.rules.push_back({ name, PaintData::classTest(name), action });
}

void visitTypes(
    DynamicValue& root, std::initializer_list<const char*> typeNames, const DynamicValueVisitor::Action& action)
{
    DynamicValueVisitor visitor;
    addTypeRules(visitor, typeNames, action);
    visitor.visit(root);
}

void visitTypesLocally(
    DynamicValue& root, std::initializer_list<const char*> typeNames, const DynamicValueVisitor::Action& action)
{
    DynamicValueVisitor visitor;
    // Must come before the visit; an action that reaches outside its own dictionary needs
    // visitTypes instead.
    visitor.setLocalActions(true);
    addTypeRules(visitor, typeNames, action);
    visitor.visit(root);
}

DynamicValue newDictionary(const char* typeName)
{
    DynamicValue value = DynamicValue::emptyDictionary();
    value.setTypeName(typeName);
    return value;
}

DynamicValue blendingEntry(std::uint32_t channel, std::int32_t mode)
{
    // Made by the hundred thousand on a large document: the names are looked up once per thread, in the order
    // in which building the first entry meets them, so that they get the same numbers as they would otherwise.
    struct Names
    {
        // Initialisers run in declaration order, so reordering these fields would change the order
        // in which new names get their numbers.
        std::uint32_t type = DynamicValueNames::idOf("DataBlending");
        std::uint32_t blendingMode = DynamicValueNames::idOf("blendingMode");
        std::uint32_t channelTypes = DynamicValueNames::idOf("channelTypes");
        std::uint32_t opacity = DynamicValueNames::idOf("opacity");
    };
    thread_local const Names names;
    DynamicValue entry = DynamicValue::emptyDictionary();
    entry.setTypeNameId(names.type);
    DynamicValue::MemberMap& members = entry.dictionary().members;
    members.reserve(3);
    members.try_emplace(names.blendingMode, DynamicValue::fromEnum(mode));
    members.try_emplace(names.channelTypes, DynamicValue::fromUInt(channel));
    members.try_emplace(names.opacity, DynamicValue::fromFloat(1.0f));
    return entry;
}

DynamicValue neutralTransformation()
{
    DynamicValue transformation = newDictionary("Data2DTransformation");
    transformation.member("translation") = DynamicValue::fromFloat2(0.0f, 0.0f);
    transformation.member("rotation") = DynamicValue::fromFloat(0.0f);
    transformation.member("scale") = DynamicValue::fromFloat2(1.0f, 1.0f);
    transformation.member("GUIScaleRatioLocked") = DynamicValue::fromBool(true);
    return transformation;
}

void setMember(DynamicValue& dictionary, const char* name, const DynamicValue& value)
{
    dictionary.member(name) = value;
}

void copyMember(DynamicValue& dictionary, const char* from, const char* to)
{
    // Members stay put, so the source reference survives the insertion of the target.
    const DynamicValue& source = dictionary.member(from);
    // An existing target is overwritten; a missing source leaves both members present and empty.
    dictionary.member(to) = source;
}

// The two names must differ, because the removal comes last and would take the member just
// written. A missing source still leaves an empty target behind, so test for it first where it may
// be absent.
void renameMember(DynamicValue& dictionary, const char* from, const char* to)
{
    copyMember(dictionary, from, to);
    dictionary.removeMember(from);
}

namespace {

DynamicValue& arrayMember(DynamicValue& dictionary, const char* name)
{
    DynamicValue& target = dictionary.member(name);
    // Checked before the conversion below: a Float member throws and keeps its value, while a
    // missing one, just created empty, becomes an array of length zero.
    if (!target.isEmpty() && !target.isArray())
        throw DataException("Member %1% of %2% is not an array").arg(name).arg(dictionary.typeName());
    if (target.isEmpty())
        target.makeArray();
    return target;
}

} // namespace

void appendToMember(DynamicValue& dictionary, const char* name, const DynamicValue& value)
{
    arrayMember(dictionary, name).append(value);
}

void appendToMember(DynamicValue& dictionary, const char* name, DynamicValue&& value)
{
    // Taken out first: the value may lie inside the dictionary.
    DynamicValue taken(std::move(value));
    arrayMember(dictionary, name).array()->push_back(std::move(taken));
}

// An exact comparison, unlike the rules above, which accept expressions. A dictionary without a
// class name gives false before its name is read.
bool hasTypeName(const DynamicValue& value, const char* typeName)
{
    return value.isDictionary() && value.hasTypeName() && value.typeName() == typeName;
}

} // namespace PaintDataMigration
} // namespace Qvx
