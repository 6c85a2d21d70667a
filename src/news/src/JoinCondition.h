#pragma once

#include "news/src/Condition.h"

#include <list>
#include <memory>

namespace Qvxqt::News {

// Every (And) or any (Or) of its conditions.
class JoinCondition : public Condition
{
public:
    enum Join : int
    {
        And,
        Or,
        InvalidJoin,
    };

    explicit JoinCondition(int j)
        : join(j)
    {
    }

    int join;
    std::list<std::shared_ptr<Condition>> conditions;
};

} // namespace Qvxqt::News
