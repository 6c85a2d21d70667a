#include "data/src/DynamicValueVisitor.h"

namespace Qvx {

struct DynamicValueVisitor::Impl_
{
    struct Rule
    {
        Predicate predicate;
        Action action;
    };
    std::vector<Rule> rules;
    DynamicValue* parent = nullptr;
};

DynamicValueVisitor::DynamicValueVisitor()
    : d(std::make_unique<Impl_>())
{
}

DynamicValueVisitor::~DynamicValueVisitor() = default;

void DynamicValueVisitor::addRule(Predicate predicate, Action action)
{
    d->rules.push_back({ std::move(predicate), std::move(action) });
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
    for (const Impl_::Rule& rule : d->rules) {
        if (rule.predicate(node))
            rule.action(node);
    }
    if (node.isDictionary()) {
        // Walk by id rather than by iterator, so that an action that removes or adds members of this node
        // through parent() cannot leave the walk on a freed node.
        bool first = true;
        uint32_t id = 0;
        while (node.isDictionary()) {
            DynamicValue::MemberMap& members = node.dictionary().members;
            auto it = first ? members.begin() : members.upper_bound(id);
            if (it == members.end())
                break;
            first = false;
            id = it->first;
            d->parent = &node;
            walk(it->second);
        }
    } else if (node.isArray()) {
        for (std::size_t i = 0; node.isArray() && i < node.array()->size(); ++i)
            walk((*node.array())[i]);
    }
    d->parent = saved;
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
    scratch_.reserve(128);
}

void ActionConformToSchema::operator()(DynamicValue& node)
{
    if (!schema_ || !schema_->isDictionary() || !node.isDictionary() || !node.hasTypeName())
        return;
    const DynamicValue* tmpl = schema_->findMember(node.typeNameId());
    if (!tmpl || !tmpl->isDictionary())
        return;
    const DynamicValue::MemberMap& wanted = tmpl->dictionary().members;
    DynamicValue::MemberMap& members = node.dictionary().members;
    for (const auto& [id, value] : wanted) {
        if (members.find(id) == members.end())
            members.emplace(id, value);
    }
    scratch_.clear();
    for (const auto& entry : members) {
        if (wanted.find(entry.first) == wanted.end())
            scratch_.push_back(entry.first);
    }
    for (uint32_t id : scratch_)
        members.erase(id);
}

} // namespace Qvx
