#pragma once

#include <string>

namespace Qvxqt::News {

// The keywords of the database's enumerations. Comparisons are exact (length and bytes).

// "equal" for a code outside the table.
std::string operatorKeyword(int op);
// ExprCondition::InvalidOperator (15) for an unknown or empty keyword.
int operatorFromKeyword(const std::string& keyword);
// "and" for a code outside the table.
std::string joinKeyword(int join);
// JoinCondition::InvalidJoin (2) for an unknown or empty keyword.
int joinFromKeyword(const std::string& keyword);
// "" for None and for a code outside the table.
std::string typeKeyword(int type);
// NewsDocument::None for an unknown or empty keyword.
int typeFromKeyword(const std::string& keyword);

} // namespace Qvxqt::News
