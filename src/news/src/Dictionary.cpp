/*
 * Stores named variables in a hash map and keeps the rule that an empty value means the variable
 * is absent.
 */
#include "news/src/Dictionary.h"

namespace Qvxqt::News {

Dictionary::Dictionary(std::string name)
    : name_(std::move(name))
{
}

Dictionary::~Dictionary() = default;

const Dictionary::Variable& Dictionary::variable(const std::string& name) const
{
    const auto found = variables_.find(name);
    // The result refers into this object, so it must not be used after the variable is removed or
    // the dictionary destroyed.
    return found == variables_.end() ? emptyVariable_ : found->second;
}

bool Dictionary::contains(const std::string& name) const
{
    return variables_.count(name) != 0;
}

void Dictionary::setVariable(const std::string& name, const Variable& variable)
{
    if (variable.value.empty())
        variables_.erase(name);
    else
        variables_[name] = variable;
}

void Dictionary::clear()
{
    variables_.clear();
}

} // namespace Qvxqt::News
