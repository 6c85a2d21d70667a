/*
 * Converts between the enumeration codes and the words the database writes for them, by position
 * in three fixed tables. A code is an index into its table, so the order of the strings must
 * follow the enumerations. Both directions are total: an unmatched input gives a fallback, not an
 * error.
 */
#include "news/src/NewsKeywords.h"

#include "news/src/ExprCondition.h"
#include "news/src/JoinCondition.h"
#include "news/src/NewsDocument.h"

#include <array>

namespace Qvxqt::News {

namespace {

// In the order of ExprCondition::Operator.
const std::array<const char*, ExprCondition::InvalidOperator> kOperators { { "equal", "inf", "inf_or_equal", "sup",
    "sup_or_equal", "starts_with", "ends_with", "contains", "version_match", "date_equal", "date_inf",
    "date_inf_or_equal", "date_sup", "date_sup_or_equal", "exist" } };
const std::array<const char*, JoinCondition::InvalidJoin> kJoins { { "and", "or" } };
const std::array<const char*, 4> kTypes { { "", "info", "warning", "error" } };

template <size_t N> int indexOf(const std::array<const char*, N>& table, const std::string& keyword, int missing)
{
    for (size_t i = 0; i < N; ++i) {
        // An enumerator added without its word would leave a null entry at the table's end, and
        // comparing a string with null is undefined.
        if (keyword == table[i])
            return int(i);
    }
    return missing;
}

} // namespace

std::string operatorKeyword(int op)
{
    return op >= 0 && op < int(kOperators.size()) ? kOperators[op] : kOperators[0];
}

int operatorFromKeyword(const std::string& keyword)
{
    return keyword.empty() ? ExprCondition::InvalidOperator
                           : indexOf(kOperators, keyword, ExprCondition::InvalidOperator);
}

std::string joinKeyword(int join)
{
    return join >= 0 && join < int(kJoins.size()) ? kJoins[join] : kJoins[0];
}

int joinFromKeyword(const std::string& keyword)
{
    return keyword.empty() ? JoinCondition::InvalidJoin : indexOf(kJoins, keyword, JoinCondition::InvalidJoin);
}

std::string typeKeyword(int type)
{
    return type >= 0 && type < int(kTypes.size()) ? kTypes[type] : std::string();
}

int typeFromKeyword(const std::string& keyword)
{
    // Needs no test for an empty keyword: it matches entry 0, which is None anyway.
    return indexOf(kTypes, keyword, NewsDocument::None);
}

} // namespace Qvxqt::News
