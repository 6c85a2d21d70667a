/*
 * Builds condition trees in code, in the same classes that the database reader produces from XML.
 * The single tests go through one helper that pairs a dictionary variable with an operator and a
 * value; makeAndCondition then joins finished conditions under one node.
 */
#include "news/src/NewsConditions.h"

#include "news/src/AppInfoDict.h"
#include "news/src/ExprCondition.h"
#include "news/src/JoinCondition.h"
#include "news/src/NewsDictionaries.h"

namespace Qvxqt::News {

namespace {
std::shared_ptr<Condition> expression(
    const std::string& dictionary, const std::string& variable, int op, const std::string& right)
{
    // The left operand is a textual reference such as os[name], not a pointer to a dictionary, so
    // none has to exist yet.
    return std::make_shared<ExprCondition>(variableReference(dictionary, variable), op, right);
}
} // namespace

std::shared_ptr<Condition> makeOsCondition(OSDict::OsName os)
{
    return expression(osDictionaryName, OSDict::keyName(OSDict::Name), ExprCondition::Equal, OSDict::osName(os));
}

std::shared_ptr<Condition> makeAppVersionCondition(const std::string& version)
{
    // A prefix test on text: "3.1" covers "3.1.4", but "3.10" as well.
    return expression(
        appInfoDictionaryName, AppInfoDict::keyName(AppInfoDict::Version), ExprCondition::StartsWith, version);
}

std::shared_ptr<Condition> makeDriverManufacturerCondition(const std::string& manufacturer)
{
    return expression(
        driverDictionaryName, driverKeyName(int(DriverKey::Manufacturer)), ExprCondition::Equal, manufacturer);
}

std::shared_ptr<Condition> makeDriverVersionCondition(const std::string& version)
{
    return expression(driverDictionaryName, driverKeyName(int(DriverKey::Version)), ExprCondition::Equal, version);
}

std::shared_ptr<Condition> makeAndCondition(const std::list<std::shared_ptr<Condition>>& conditions)
{
    auto joined = std::make_shared<JoinCondition>(JoinCondition::And);
    // Copies the pointers, not the conditions: a later change to a child shows in every join that
    // holds it.
    joined->conditions = conditions;
    return joined;
}

std::shared_ptr<Condition> makeAndCondition(std::shared_ptr<Condition> first, std::shared_ptr<Condition> second)
{
    return makeAndCondition(std::list<std::shared_ptr<Condition>> { std::move(first), std::move(second) });
}

} // namespace Qvxqt::News
