#include "data/src/DynamicValueVisitor.h"

#include <functional>

namespace Qvx {

struct DynamicValueVisitor::Impl_
{
    struct Rule
    {
        Predicate predicate; // empty for a class rule
        Action action;
        ClassTest test;
        // The test's answer per class-name id: 0 not asked yet, 1 no, 2 yes.
        std::vector<uint8_t> answers;

        bool matches(const DynamicValue& node)
        {
            if (!test)
                return predicate(node);
            if (!node.isDictionary())
                return false;
            const uint32_t id = node.dictionary().typeName;
            if (id == 0)
                return false;
            if (id >= answers.size())
                answers.resize(id + 1, 0);
            uint8_t& answer = answers[id];
            if (answer == 0)
                answer = test(id) ? 2 : 1;
            return answer == 2;
        }
    };
    std::vector<Rule> rules;
    // Whether some rule may match a node that is not a dictionary: only then are primitive members visited.
    bool anyValueRule = false;
    DynamicValue* parent = nullptr;
};

DynamicValueVisitor::DynamicValueVisitor()
    : d(std::make_unique<Impl_>())
{
}

DynamicValueVisitor::~DynamicValueVisitor() = default;

void DynamicValueVisitor::addRule(Predicate predicate, Action action)
{
    d->rules.push_back({ std::move(predicate), std::move(action), ClassTest(), {} });
    d->anyValueRule = true;
}

void DynamicValueVisitor::addClassRule(ClassTest test, Action action)
{
    if (!test)
        test = [](uint32_t) -> bool { throw std::bad_function_call(); };
    d->rules.push_back({ Predicate(), std::move(action), std::move(test), {} });
}

DynamicValue* DynamicValueVisitor::parent() const
{
    return d->parent;
}

void DynamicValueVisitor::visit(DynamicValue& root)
{
    try {
        walk(root);
    } catch (...) {
        d->parent = nullptr;
        throw;
    }
    d->parent = nullptr;
}

void DynamicValueVisitor::walk(DynamicValue& node)
{
    DynamicValue* const saved = d->parent;
    for (Impl_::Rule& rule : d->rules) {
        if (rule.matches(node))
            rule.action(node);
    }
    descend(node);
    d->parent = saved;
}

void DynamicValueVisitor::descend(DynamicValue& node)
{
    if (node.isDictionary()) {
        // Walk by id rather than by position alone, so that an action that removes or adds members of this
        // node through parent() neither skips nor repeats a member.
        std::size_t index = 0;
        uint32_t id = 0;
        bool first = true;
        while (node.isDictionary()) {
            DynamicValue::MemberMap& members = node.dictionary().members;
            if (!first) {
                if (index < members.size() && members.nth(index).first == id)
                    ++index;
                else
                    index = static_cast<std::size_t>(members.upper_bound(id) - members.begin());
            }
            if (index >= members.size())
                break;
            first = false;
            id = members.nth(index).first;
            DynamicValue& member = members.nth(index).second;
            const int kind = member.kind();
            if (!d->anyValueRule && kind != DynamicValue::Kind_Dictionary && kind != DynamicValue::Kind_Array)
                continue; // no rule matches a primitive or an empty value, and nothing lies below it
            d->parent = &node;
            walk(member);
        }
    } else if (node.isArray()) {
        for (std::size_t i = 0; node.isArray() && i < node.array()->size(); ++i) {
            DynamicValue& element = (*node.array())[i];
            if (!d->anyValueRule && !element.isDictionary() && !element.isArray())
                continue;
            walk(element);
        }
    }
}

bool ruleIsDictionary(const DynamicValue& value)
{
    return value.isDictionary();
}

void ruleClearValue(DynamicValue& value)
{
    value = DynamicValue();
}

ActionConformToSchema::ActionConformToSchema(const DynamicValue* schema)
    : schema_(schema)
{
}

void ActionConformToSchema::operator()(DynamicValue& node)
{
    if (!schema_ || !schema_->isDictionary() || !node.isDictionary() || !node.hasTypeName())
        return;
    const DynamicValue* tmpl = schema_->findMember(node.typeNameId());
    if (!tmpl || !tmpl->isDictionary())
        return;
    // Both member sets are in id order: one merge builds the conformed set at its final size.
    const DynamicValue::MemberMap& wanted = tmpl->dictionary().members;
    DynamicValue::MemberMap& members = node.dictionary().members;
    DynamicValue::MemberMap conformed;
    conformed.reserve(wanted.size());
    auto have = members.begin();
    for (const auto& [id, value] : wanted) {
        while (have != members.end() && have->first < id)
            ++have; // an extra member: dropped
        if (have != members.end() && have->first == id)
            conformed.try_emplace(id, std::move(have->second));
        else
            conformed.try_emplace(id, value);
    }
    members.swap(conformed);
}

} // namespace Qvx
