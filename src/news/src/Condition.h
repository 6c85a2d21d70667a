#pragma once

namespace Qvxqt::News {

// The condition of a news entry. The application reads conditions but never evaluates them.
class Condition
{
public:
    virtual ~Condition() = default;
    bool negated = false;
};

} // namespace Qvxqt::News
