#include "paintdata/src/PaintDataTypeRule.h"

#include "data/src/DynamicValue.h"
#include "data/src/TypeNameMatcher.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

// The number of a plain class name, looked up in the calling thread's table without entering the name: until the
// name is met, every name issued since the last look is compared once. Entering it would shift the numbers of
// the names met after it, and with them the order of members.
struct NameLookup
{
    explicit NameLookup(std::string text)
        : name(std::move(text))
    {
    }
    std::uint32_t id()
    {
        if (found != 0)
            return found;
        const std::size_t size = DynamicValueNames::size();
        while (found == 0 && scanned < size) {
            ++scanned;
            if (DynamicValueNames::nameOf(static_cast<std::uint32_t>(scanned)) == name)
                found = static_cast<std::uint32_t>(scanned);
        }
        return found;
    }
    std::string name;
    std::uint32_t found = 0;
    std::size_t scanned = 0;
};

} // namespace

DynamicValueVisitor::Predicate typeRule(const std::string& name)
{
    if (TypeNameMatcher::isIdentifier(name)) {
        auto lookup = std::make_shared<NameLookup>(name);
        return [lookup](const DynamicValue& value) {
            if (!value.isDictionary())
                return false;
            const std::uint32_t id = value.dictionary().typeName;
            return id != 0 && id == lookup->id();
        };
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

DynamicValueVisitor::ClassTest classTest(const std::string& name)
{
    if (TypeNameMatcher::isIdentifier(name)) {
        auto lookup = std::make_shared<NameLookup>(name);
        return [lookup](std::uint32_t id) { return id == lookup->id(); };
    }
    const TypeNameMatcher matcher(name);
    return [matcher](std::uint32_t id) {
        DynamicValue probe = DynamicValue::emptyDictionary();
        probe.setTypeNameId(id);
        return matcher.matches(probe);
    };
}

} // namespace PaintData
} // namespace Qvx
