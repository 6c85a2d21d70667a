// Paint-data step 28: an action may only select a selection node of its own material stack. A stack whose
// actions select nodes of another stack receives its own copies of those nodes, with fresh uids, and its
// actions are pointed at the copies. The selected nodes and their stack stay as they are.

#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataMigrationSteps.h"
#include "paintdata/src/PaintDataSerializer.h"
#include "paintdata/src/PaintDataTypeRule.h"

#include <map>
#include <unordered_map>
#include <vector>

QVX_PAINTDATA_STEP_UNIT(28, 32)

namespace Qvx {

QVX_REGISTER_PAINTDATA_STEP(28);

using namespace PaintDataMigration;

namespace {

std::uint64_t uidOf(const DynamicValue& dictionary)
{
    return readUInt64(dictionary, "uid");
}

std::uint64_t selectionOf(const DynamicValue& action)
{
    return readMember<PaintData::DataWeakRefBase>(action, "selection").uid;
}

// The single child node of a node, null when "children" holds anything but one dictionary.
DynamicValue* childNode(DynamicValue& node)
{
    DynamicValue* children = node.findMember("children");
    return children && children->isDictionary() ? children : nullptr;
}

class SharedNodeSelectionUpdater
{
public:
    void run(DynamicValue& root);

private:
    struct User
    {
        std::uint64_t newUid = 0;
        bool direct = true;
    };
    struct NodeEntry
    {
        DynamicValue* node = nullptr;
        DynamicValue snapshot;
        std::uint64_t ownerStackUid = 0;
        std::map<std::uint64_t, User> users;
    };

    void registerStack(DynamicValue& stack);
    void registerNode(DynamicValue& node, std::uint64_t stackUid);
    void collectUsers(DynamicValue& stack);
    void recordUser(DynamicValue& action, std::uint64_t stackUid);
    void copyNodes();
    void copyInto(NodeEntry& entry, std::uint64_t stackUid, User& user);
    void redirectStack(DynamicValue& stack);
    void redirectSelection(DynamicValue& action, std::uint64_t stackUid);

    NodeEntry* findNode(std::uint64_t uid);

    // Visits the "stack" member of one material stack, with `action` called on each action.
    void visitStackActions(DynamicValue& stack, const std::function<void(DynamicValue&, std::uint64_t)>& action);

    std::map<std::uint64_t, DynamicValue*> stacksByUid;
    // Entries in the order in which the nodes were found, so that copies are made in a fixed order; the hash
    // table only indexes them.
    std::vector<NodeEntry> entries;
    std::unordered_map<std::uint64_t, std::size_t> nodes;
    bool sharedFound = false;
    std::uint64_t maxUid = 0;
};

void SharedNodeSelectionUpdater::run(DynamicValue& root)
{
    visitTypes(root, { "DataMaterialStack" }, [this](DynamicValue& stack) { registerStack(stack); });
    if (nodes.empty())
        return;
    visitTypes(root, { "DataMaterialStack" }, [this](DynamicValue& stack) { collectUsers(stack); });
    if (!sharedFound)
        return;
    DynamicValueVisitor maxima;
    maxima.addRule(ruleIsDictionary, [this](DynamicValue& node) {
        if (node.findMember("uid"))
            maxUid = std::max(maxUid, uidOf(node));
    });
    maxima.visit(root);
    copyNodes();
    visitTypes(root, { "DataMaterialStack" }, [this](DynamicValue& stack) { redirectStack(stack); });
}

SharedNodeSelectionUpdater::NodeEntry* SharedNodeSelectionUpdater::findNode(std::uint64_t uid)
{
    const auto it = nodes.find(uid);
    return it == nodes.end() ? nullptr : &entries[it->second];
}

void SharedNodeSelectionUpdater::registerStack(DynamicValue& stack)
{
    const std::uint64_t stackUid = uidOf(stack);
    if (stackUid == 0)
        return;
    stacksByUid.emplace(stackUid, &stack);
    DynamicValueVisitor visitor;
    visitor.addClassRule(PaintData::classTest("DataSelectionNode"),
        [this, stackUid](DynamicValue& node) { registerNode(node, stackUid); });
    visitor.visit(stack);
}

void SharedNodeSelectionUpdater::registerNode(DynamicValue& node, std::uint64_t stackUid)
{
    const std::uint64_t uid = uidOf(node);
    if (nodes.count(uid))
        return;
    nodes.emplace(uid, entries.size());
    NodeEntry entry;
    entry.node = &node;
    entry.ownerStackUid = stackUid;
    entries.push_back(std::move(entry));
}

void SharedNodeSelectionUpdater::visitStackActions(
    DynamicValue& stack, const std::function<void(DynamicValue&, std::uint64_t)>& action)
{
    DynamicValue* layers = stack.findMember("stack");
    if (!layers)
        return;
    const std::uint64_t stackUid = uidOf(stack);
    DynamicValueVisitor visitor;
    visitor.addClassRule(
        PaintData::classTest("DataAction.*"), [&action, stackUid](DynamicValue& node) { action(node, stackUid); });
    visitor.visit(*layers);
}

void SharedNodeSelectionUpdater::collectUsers(DynamicValue& stack)
{
    visitStackActions(stack, [this](DynamicValue& action, std::uint64_t stackUid) { recordUser(action, stackUid); });
}

void SharedNodeSelectionUpdater::recordUser(DynamicValue& action, std::uint64_t stackUid)
{
    std::uint64_t target = selectionOf(action);
    bool direct = true;
    // Follows the chain of single children: nodes below a selected node are copied with it.
    while (target != 0) {
        NodeEntry* entry = findNode(target);
        if (!entry || entry->ownerStackUid == stackUid)
            return;
        sharedFound = true;
        const auto known = entry->users.find(stackUid);
        if (known != entry->users.end()) {
            if (!direct)
                known->second.direct = false;
            return;
        }
        entry->users.emplace(stackUid, User { 0, direct });
        const DynamicValue* child = childNode(*entry->node);
        target = child ? uidOf(*child) : 0;
        direct = false;
    }
}

void SharedNodeSelectionUpdater::copyNodes()
{
    // Snapshots first: appending to a "selections" array moves the nodes it holds.
    for (NodeEntry& entry : entries) {
        for (const auto& user : entry.users) {
            if (user.second.direct) {
                entry.snapshot = *entry.node;
                entry.node = nullptr;
                break;
            }
        }
    }
    for (NodeEntry& entry : entries) {
        for (auto& [stackUid, user] : entry.users) {
            if (user.direct)
                copyInto(entry, stackUid, user);
        }
    }
}

void SharedNodeSelectionUpdater::copyInto(NodeEntry& entry, std::uint64_t stackUid, User& user)
{
    // A selecting stack that was not indexed, or that holds no selection list, gets no copy; its actions then
    // keep their selection.
    const auto stack = stacksByUid.find(stackUid);
    if (stack == stacksByUid.end())
        return;
    DynamicValue& selections = stack->second->member("selections");
    if (!selections.isEmpty() && !selections.isArray())
        return;
    selections.append(entry.snapshot);
    DynamicValue& copy = selections.elementAt(selections.size() - 1);

    // The chained child records of this stack learn their new uid from the same copy.
    std::vector<std::pair<User*, DynamicValue*>> chain;
    for (DynamicValue* child = childNode(copy); child; child = childNode(*child)) {
        if (NodeEntry* childEntry = findNode(uidOf(*child))) {
            const auto record = childEntry->users.find(stackUid);
            if (record != childEntry->users.end())
                chain.emplace_back(&record->second, child);
        }
    }

    DynamicValueVisitor renumber;
    renumber.addRule(ruleIsDictionary, [this](DynamicValue& node) {
        if (DynamicValue* uid = node.findMember("uid"))
            *uid = DynamicValue::fromUInt64(++maxUid);
    });
    renumber.visit(copy);

    for (auto& [record, child] : chain)
        record->newUid = uidOf(*child);
    user.newUid = uidOf(copy);
}

void SharedNodeSelectionUpdater::redirectStack(DynamicValue& stack)
{
    visitStackActions(
        stack, [this](DynamicValue& action, std::uint64_t stackUid) { redirectSelection(action, stackUid); });
}

void SharedNodeSelectionUpdater::redirectSelection(DynamicValue& action, std::uint64_t stackUid)
{
    const std::uint64_t target = selectionOf(action);
    if (target == 0)
        return;
    const NodeEntry* entry = findNode(target);
    if (!entry || entry->ownerStackUid == stackUid)
        return;
    const auto user = entry->users.find(stackUid);
    if (user == entry->users.end() || user->second.newUid == 0)
        return;
    setMember(action, "selection", DynamicValue::fromWeakRef(user->second.newUid));
}

} // namespace

void _PaintDataSerializer_28::update(DynamicValue& root, DataSerializerUserData*)
{
    SharedNodeSelectionUpdater updater;
    updater.run(root);
}

} // namespace Qvx
