#include "paintdata/src/PaintDataTypeRule.h"

#include "data/src/TypeNameMatcher.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {
namespace PaintData {

namespace {

// The outcome of the expression per class-name number: 0 not yet known, 1 no, 2 yes. Shared by the copies
// of the predicate that the visitor makes.
struct PatternMemo
{
    explicit PatternMemo(const std::string& name)
        : matcher(name)
    {
    }
    TypeNameMatcher matcher;
    std::vector<std::uint8_t> outcomes;
};

} // namespace

DynamicValueVisitor::Predicate typeRule(const std::string& name)
{
    if (TypeNameMatcher::isIdentifier(name)) {
        const std::uint32_t id = DynamicValue::nameId(name);
        return [id](const DynamicValue& value) { return value.isDictionary() && value.dictionary().typeName == id; };
    }
    auto memo = std::make_shared<PatternMemo>(name);
    return [memo](const DynamicValue& value) {
        if (!value.isDictionary())
            return false;
        const std::uint32_t id = value.dictionary().typeName;
        if (id == 0)
            return false;
        if (id >= memo->outcomes.size())
            memo->outcomes.resize(id + 1, 0);
        std::uint8_t& outcome = memo->outcomes[id];
        if (outcome == 0)
            outcome = memo->matcher.matches(value) ? 2 : 1;
        return outcome == 2;
    };
}

} // namespace PaintData
} // namespace Qvx
