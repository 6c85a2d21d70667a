#include "data/src/TypeNameMatcher.h"

#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"

namespace Qvx {

bool TypeNameMatcher::isIdentifier(const std::string& text)
{
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

TypeNameMatcher::TypeNameMatcher(const std::string& name)
    : name_(name)
{
    if (isIdentifier(name))
        return;
    auto expression
        = std::make_shared<QRegularExpression>(QRegularExpression::anchoredPattern(QString::fromStdString(name)));
    if (!expression->isValid())
        throw DataException::literal(
            "Invalid class name pattern '" + name + "': " + expression->errorString().toStdString());
    expression->optimize();
    expression_ = std::move(expression);
}

bool TypeNameMatcher::matches(const DynamicValue& value) const
{
    if (!value.isDictionary())
        return false;
    const uint32_t id = value.dictionary().typeName;
    if (id == 0)
        return false;
    try {
        const std::string& typeName = DynamicValueNames::nameOf(id);
        if (!expression_)
            return typeName == name_;
        return expression_->match(QString::fromStdString(typeName)).hasMatch();
    } catch (const std::out_of_range&) {
        return false; // an id from another thread's table names nothing here
    }
}

} // namespace Qvx
