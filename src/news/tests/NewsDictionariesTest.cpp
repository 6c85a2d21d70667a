/*
 * Checks the named dictionaries, the keyword tables and the helpers that build conditions from
 * them. Expected codes are often written as plain numbers, so a reordered enumeration or table
 * fails here even when both sides still agree with each other. The tests share no state.
 */
#include "news/src/NewsDictionaries.h"

#include "news/src/AppInfoDict.h"
#include "news/src/ExprCondition.h"
#include "news/src/JoinCondition.h"
#include "news/src/NewsConditions.h"
#include "news/src/NewsDocument.h"
#include "news/src/NewsKeywords.h"
#include "news/src/OSDict.h"

#include <QSysInfo>
#include <gtest/gtest.h>

using namespace Qvxqt::News;

namespace {

// Expects a Linux build, since the name is fixed at compile time.
TEST(NewsDictionaries, TheSystemDictionaryDescribesLinuxWithoutAWindowsVersion)
{
    const OSDict os;
    EXPECT_EQ(os.name(), "os");
    EXPECT_EQ(OSDict::currentOsName(), "linux");
    EXPECT_EQ(os.variable("name").value, "linux");
    EXPECT_EQ(os.variable("name").description, "Available values: win;mac;linux");
    // The version number is 0 here, its text is therefore empty, and an empty value is not stored.
    EXPECT_FALSE(os.contains("version"));
    EXPECT_EQ(OSDict::currentOsVersionText(), "");
    // Compared with a fresh query, because the value depends on the machine.
    EXPECT_EQ(os.variable("kernel_type").value, QSysInfo::kernelType().toStdString());
    EXPECT_EQ(os.variable("product_type").description, "");
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the address open.
    EXPECT_TRUE(os.description().rfind("Dictionary that contains data about current operating system. See Qt doc "
                                       "web page: https://",
                    0)
        == 0);
    EXPECT_EQ(OSDict::keyName(OSDict::ProductVersion), "product_version");
    // The last key is 10, so 11 is the first value outside.
    EXPECT_EQ(OSDict::keyName(11), "unknown");
    EXPECT_EQ(OSDict::osName(7), "");
    // An unknown name reads as the empty variable.
    EXPECT_EQ(os.variable("nothing").value, "");
}

TEST(NewsDictionaries, AppAndDriverVariablesAreSetAndRemovedByKey)
{
    AppInfoDict app;
    EXPECT_EQ(app.name(), "appInfo");
    EXPECT_EQ(app.description(), "Dictionary that contains data about the current application.");
    EXPECT_TRUE(app.variables().empty());
    setAppInfoVariable(app, AppInfoDict::Version, "2.1.0");
    EXPECT_EQ(app.variable("version").value, "2.1.0");
    EXPECT_EQ(appInfoVariable(app, AppInfoDict::Version).value, "2.1.0");
    // Setting an empty value removes the variable that the earlier call stored.
    setAppInfoVariable(app, AppInfoDict::Version, "");
    EXPECT_FALSE(app.contains("version"));
    EXPECT_EQ(AppInfoDict::keyName(AppInfoDict::Application), "application");
    EXPECT_EQ(AppInfoDict::keyName(8), "");

    // No class of its own is needed: the name and the key functions make a plain Dictionary the
    // driver's.
    Dictionary driver(driverDictionaryName);
    setDriverVariable(driver, DriverKey::ReleaseVersion, "24.0");
    EXPECT_EQ(driver.variable("releaseVersion").value, "24.0");
    EXPECT_EQ(driverVariable(driver, DriverKey::ReleaseVersion).value, "24.0");
    // ReleaseVersion is 4, so 5 is just past the end.
    EXPECT_EQ(driverKeyName(5), "");
    driver.clear();
    EXPECT_TRUE(driver.variables().empty());
}

TEST(NewsDictionaries, KeywordsConvertExactlyBothWays)
{
    // The last three rows show the exact match: a capital, an empty word and a trailing space each
    // give 15, the invalid code.
    const struct
    {
        std::string keyword;
        int op;
    } operators[] = { { "equal", 0 }, { "contains", 7 }, { "date_sup_or_equal", 13 }, { "exist", 14 }, { "Exist", 15 },
        { "", 15 }, { "exist ", 15 } };
    for (const auto& c : operators)
        EXPECT_EQ(operatorFromKeyword(c.keyword), c.op) << c.keyword;
    // Covers codes 0 to 14. The invalid code has no word of its own: 15 becomes "equal", which
    // would come back as 0.
    for (int op = 0; op < ExprCondition::InvalidOperator; ++op)
        EXPECT_EQ(operatorFromKeyword(operatorKeyword(op)), op);
    EXPECT_EQ(operatorKeyword(15), "equal");
    EXPECT_EQ(operatorKeyword(-1), "equal");
    EXPECT_EQ(joinFromKeyword("or"), 1);
    EXPECT_EQ(joinFromKeyword("and"), 0);
    EXPECT_EQ(joinFromKeyword("OR"), 2);
    EXPECT_EQ(joinFromKeyword(""), 2);
    EXPECT_EQ(joinKeyword(1), "or");
    EXPECT_EQ(joinKeyword(2), "and");
    EXPECT_EQ(typeFromKeyword(""), NewsDocument::None);
    EXPECT_EQ(typeFromKeyword("error"), NewsDocument::Error);
    // Case matters for types too, and an unknown word is the same as no type.
    EXPECT_EQ(typeFromKeyword("Info"), NewsDocument::None);
    EXPECT_EQ(typeKeyword(NewsDocument::Warning), "warning");
    EXPECT_EQ(typeKeyword(4), "");
}

TEST(NewsDictionaries, ConditionHelpersWriteTheLibrarysForm)
{
    EXPECT_EQ(variableReference("os", "name"), "os[name]");
    const struct
    {
        // The table mixes helpers so that each one's left side, operator and right side are
        // checked alike.
        std::shared_ptr<Condition> condition;
        std::string left;
        int op;
        std::string right;
    } cases[] = {
        { makeOsCondition(OSDict::Linux), "os[name]", ExprCondition::Equal, "linux" },
        { makeOsCondition(OSDict::OsName(7)), "os[name]", ExprCondition::Equal, "" },
        { makeAppVersionCondition("2."), "appInfo[version]", ExprCondition::StartsWith, "2." },
        { makeDriverManufacturerCondition("Mesa"), "driver[manufacturer]", ExprCondition::Equal, "Mesa" },
        { makeDriverVersionCondition("24.2"), "driver[version]", ExprCondition::Equal, "24.2" },
    };
    for (const auto& c : cases) {
        // Throws if a helper returned some other kind of condition.
        const auto& e = dynamic_cast<const ExprCondition&>(*c.condition);
        EXPECT_EQ(e.left, c.left);
        EXPECT_EQ(e.op, c.op);
        EXPECT_EQ(e.right, c.right);
        EXPECT_FALSE(e.negated);
    }
    const auto first = makeOsCondition(OSDict::Win);
    const auto second = makeAppVersionCondition("3");
    const auto made = makeAndCondition(first, second);
    const auto& pair = dynamic_cast<const JoinCondition&>(*made);
    EXPECT_EQ(pair.join, JoinCondition::And);
    // Compares the shared pointers themselves: the join holds the given conditions, in the given
    // order, and not copies.
    EXPECT_EQ(pair.conditions, (std::list<std::shared_ptr<Condition>> { first, second }));
    // Spelling out the list type selects the overload that takes a list. An empty list still makes
    // a join, not a null pointer.
    const auto none = makeAndCondition(std::list<std::shared_ptr<Condition>> {});
    EXPECT_TRUE(dynamic_cast<const JoinCondition&>(*none).conditions.empty());
}

} // namespace
