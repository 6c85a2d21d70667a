#pragma once

#include <QRegularExpression>
#include <memory>
#include <string>

namespace Qvx {

class DynamicValue;

// Predicate of migration rules selecting dictionaries by class name: a plain identifier ("CameraTransformationData")
// is compared as it stands; any other text is a Perl-style regular expression that must match the whole class
// name ("Data[\w]*Parameters"). Copies share the compiled expression.
class TypeNameMatcher
{
public:
    // Throws DataException when the name is neither an identifier nor a valid regular expression.
    explicit TypeNameMatcher(const std::string& name);

    const std::string& name() const { return name_; }
    bool isPattern() const { return static_cast<bool>(expression_); }

    // False for anything but a dictionary with a class name; never throws.
    bool matches(const DynamicValue& value) const;
    bool matches(const DynamicValue* value) const { return value && matches(*value); }
    bool operator()(const DynamicValue& value) const { return matches(value); }

    // Whether the text, as a whole, is made of [a-zA-Z0-9_] (the empty text counts).
    static bool isIdentifier(const std::string& text);

private:
    std::string name_;
    std::shared_ptr<const QRegularExpression> expression_;
};

} // namespace Qvx
