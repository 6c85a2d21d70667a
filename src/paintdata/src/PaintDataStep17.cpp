// Paint-data step 17: the actions of every action stack move into a group action.

#include "data/src/TypeNameMatcher.h"
#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataMigrationSteps.h"
#include "paintdata/src/PaintDataSerializer.h"
#include "paintdata/src/PaintDataTypeRule.h"

#include <utility>
#include <vector>

QVX_PAINTDATA_STEP_UNIT(17, 19)

namespace Qvx {

QVX_REGISTER_PAINTDATA_STEP(17);

using namespace PaintDataMigration;

namespace {

constexpr std::uint32_t keepOutsideTag = 0x1;
constexpr std::uint32_t groupedChannels = 0xFFFFFF;
constexpr std::int32_t blendPassthrough = 25;

// A null action slot counts as unmarked and stays a null slot.
std::uint32_t tagsOf(const DynamicValue& action)
{
    return readUInt(action, "tags");
}

bool isLayerActionStack(const TypeNameMatcher& layer, DynamicValue* parent, const DynamicValue& stack)
{
    if (!layer.matches(*parent))
        return false;
    const DynamicValue* actions = parent->findMember("actions");
    return actions == &stack;
}

DynamicValue newGroup(bool layerStack)
{
    DynamicValue group = newDictionary("DataActionGroup");
    group.member("label") = DynamicValue::fromByteArray("");
    group.member("enabled") = DynamicValue::fromBool(true);
    group.member("channelTypes") = DynamicValue::fromUInt(layerStack ? 0xFFFFFFFFu : 0u);
    group.member("selection") = DynamicValue::fromWeakRef(0);
    group.member("tags") = DynamicValue::fromUInt(0);
    group.member("perChannelBlending") = DynamicValue::emptyArray();
    DynamicValue::Array& blending = *group.member("perChannelBlending").array();
    for (std::uint32_t bit = 1; bit <= groupedChannels; bit <<= 1)
        blending.push_back(blendingEntry(bit, blendPassthrough));
    DynamicValue subStack = newDictionary("DataStackActions");
    subStack.member("items") = DynamicValue::emptyArray();
    group.member("subStack") = subStack;
    return group;
}

void groupStack(DynamicValue& stack, DynamicValue* parent, const TypeNameMatcher& layer)
{
    // A stack with no enclosing object has no owner to tell its kind: it is left as stored.
    if (!parent || hasTypeName(*parent, "DataActionGroup"))
        return;
    DynamicValue& items = stack.member("items");
    if (!items.isEmpty() && !items.isArray())
        return;
    DynamicValue group = newGroup(isLayerActionStack(layer, parent, stack));
    if (items.size() == 0) {
        items = DynamicValue::emptyArray();
        items.append(group);
        return;
    }

    DynamicValue::Array& list = *items.array();
    const bool keepFlat = hasTypeName(list.front(), "DataActionFill") && !(tagsOf(list.front()) & keepOutsideTag);

    // Trailing actions marked to stay outside the group come off the end, losing the mark.
    std::vector<DynamicValue> tail;
    while (!list.empty()) {
        DynamicValue& last = list.back();
        const std::uint32_t tags = tagsOf(last);
        if (!(tags & keepOutsideTag))
            break;
        last.member("tags") = DynamicValue::fromUInt(tags & ~keepOutsideTag);
        tail.push_back(std::move(last));
        list.pop_back();
    }

    // Moved rather than appended: the group holds the whole former stack.
    if (!keepFlat) {
        group.member("subStack").member("items").swap(items);
        items = DynamicValue::emptyArray();
        items.array()->push_back(std::move(group));
    }
    for (auto it = tail.rbegin(); it != tail.rend(); ++it)
        items.array()->push_back(std::move(*it));
}

} // namespace

void _PaintDataSerializer_17::update(DynamicValue& root, DataSerializerUserData*)
{
    const TypeNameMatcher layer("DataLayer.*");
    DynamicValueVisitor visitor;
    visitor.setLocalActions(true);
    visitor.addClassRule(PaintData::classTest("DataStackActions"),
        [&visitor, &layer](DynamicValue& stack) { groupStack(stack, visitor.parent(), layer); });
    visitor.visit(root);
}

} // namespace Qvx
