/*
 * Holds one comparison of a news condition as plain data: two operand strings and an operator
 * number, with no evaluation.
 */
#pragma once

#include "news/src/Condition.h"

#include <string>

namespace Qvxqt::News {

// `left` `op` `right`; `left` names a variable as "dictionary[variable]".
class ExprCondition : public Condition
{
public:
    enum Operator : int
    {
        Equal,
        Inf,
        InfOrEqual,
        Sup,
        SupOrEqual,
        StartsWith,
        EndsWith,
        Contains,
        VersionMatch,
        DateEqual,
        DateInf,
        DateInfOrEqual,
        DateSup,
        DateSupOrEqual,
        Exist,
        InvalidOperator,
    };

    ExprCondition(std::string l, int o, std::string r)
        : left(std::move(l))
        , op(o)
        , right(std::move(r))
    {
    }

    std::string left;
    // Kept as int and not checked by the constructor; the caller must rule out InvalidOperator
    // first, as the database reader does.
    int op;
    std::string right;
};

} // namespace Qvxqt::News
