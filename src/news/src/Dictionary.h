#pragma once

#include <string>
#include <unordered_map>

namespace Qvxqt::News {

// Named variables against which an entry's condition may be judged. A variable with an empty value never
// exists. Not guarded: one thread fills it, and readers come after.
class Dictionary
{
public:
    struct Variable
    {
        std::string value;
        std::string description;
    };

    explicit Dictionary(std::string name);
    virtual ~Dictionary();

    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    void setDescription(const std::string& description) { description_ = description; }

    // The empty variable for an unknown name.
    const Variable& variable(const std::string& name) const;
    bool contains(const std::string& name) const;
    // Stores the variable, or removes the name when its value is empty.
    void setVariable(const std::string& name, const Variable& variable);
    void clear();
    const std::unordered_map<std::string, Variable>& variables() const { return variables_; }

private:
    std::string name_;
    std::unordered_map<std::string, Variable> variables_;
    Variable emptyVariable_;
    std::string description_;
};

} // namespace Qvxqt::News
