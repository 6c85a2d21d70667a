#pragma once

#include "data/src/DynamicValue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {

// The rule-driven rewriter of migration steps. A rule pairs a predicate over a node with an action that edits
// that node; visit() walks the tree once, pre-order: each node's rules run in insertion order before its
// children are walked, so an action may rebuild the node and the walk descends into the rebuilt content. An
// action may add or remove other members of the enclosing dictionary (through parent()), but not remove the node
// it was given.
class DynamicValueVisitor
{
public:
    using Predicate = std::function<bool(const DynamicValue&)>;
    using Action = std::function<void(DynamicValue&)>;
    // Whether a class, given by the calling thread's id of its name, is one a rule is for.
    using ClassTest = std::function<bool(uint32_t classNameId)>;

    DynamicValueVisitor();
    DynamicValueVisitor(const DynamicValueVisitor&) = delete;
    DynamicValueVisitor& operator=(const DynamicValueVisitor&) = delete;
    ~DynamicValueVisitor();

    void addRule(Predicate predicate, Action action);
    // A rule for dictionaries with a class name only: the test is asked once per distinct class met in a visit,
    // so a rule over a large tree costs a table look-up per dictionary. Ordered with the other rules. When every
    // rule is a class rule, the walk passes over a dictionary below which, by what earlier visits with local
    // actions learnt, no rule's class occurs (a dictionary above a node is marked as edited before any action
    // runs on the node, so what an action does is never passed over).
    void addClassRule(ClassTest test, Action action);
    // A rule for byte-array values that passes over like a class rule: below a learnt dictionary under which no
    // byte array was seen, the walk does not go.
    void addByteArrayRule(Action action);
    // Declares that every action edits only the node it is given and what lies below it, reached from that node,
    // keeps no reference into the tree once it returns, and leaves the enclosing dictionary alone. The visitor
    // then learns which classes each dictionary it walks holds below it. What was learnt holds until the next
    // edit through the dictionary's value or through one above it, and it is never trusted on another thread;
    // so code that holds a reference into the tree across such a visit must not edit through it afterwards (the
    // visit may have learnt the part above it anew).
    void setLocalActions(bool local);
    // An empty predicate or action throws std::bad_function_call when reached.
    void visit(DynamicValue& root);
    // The dictionary whose member is being visited (for an array element, the dictionary holding the array);
    // null outside a walk and at the root.
    DynamicValue* parent() const;

private:
    struct Impl_;
    // The held dictionary or null; the visitor's own walk is no edit.
    static DynamicValue::Dictionary* dictionaryOf(DynamicValue& value);
    std::unique_ptr<Impl_> d;
};

// Stock predicate: the node is a dictionary.
bool ruleIsDictionary(const DynamicValue& value);
// Stock action: the node becomes empty.
void ruleClearValue(DynamicValue& value);

// Stock action: a dictionary whose class is a member of the schema gets exactly the members of that member (a
// template dictionary): missing ones are added as copies of the template's values, extra ones are removed,
// common ones keep their values. The schema is not copied and must outlive the action.
class ActionConformToSchema
{
public:
    explicit ActionConformToSchema(const DynamicValue* schema);
    void operator()(DynamicValue& node);

private:
    const DynamicValue* schema_;
};

} // namespace Qvx
