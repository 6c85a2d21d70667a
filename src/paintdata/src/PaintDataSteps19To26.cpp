// Paint-data steps 19 to 26: default user-channel names cleared, material stacks, and members with fixed
// starting values.

#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataMigrationSteps.h"
#include "paintdata/src/PaintDataSerializer.h"

#include <map>
#include <utility>

QVX_PAINTDATA_STEP_UNIT(19, 27)

namespace Qvx {

using namespace PaintDataMigration;

namespace {

constexpr std::int32_t blendNormal = 2;
constexpr std::uint32_t channelDiffuse = 0x1000000;
constexpr std::uint32_t channelSpecularLevel = 0x2000000;

// The name each user channel type was given when created.
const std::map<std::int32_t, std::string> defaultUserChannelNames = {
    { 0x4000, "User0" },
    { 0x8000, "User1" },
    { 0x10000, "User2" },
    { 0x20000, "User3" },
    { 0x40000, "User4" },
    { 0x80000, "User5" },
    { 0x100000, "User6" },
    { 0x200000, "User7" },
};

} // namespace

// After the name table, which the steps read.
QVX_REGISTER_PAINTDATA_STEP(19);
QVX_REGISTER_PAINTDATA_STEP(20);
QVX_REGISTER_PAINTDATA_STEP(21);
QVX_REGISTER_PAINTDATA_STEP(22);
QVX_REGISTER_PAINTDATA_STEP(23);
QVX_REGISTER_PAINTDATA_STEP(24);
QVX_REGISTER_PAINTDATA_STEP(25);
QVX_REGISTER_PAINTDATA_STEP(26);

// Only names a user chose survive: a default user-channel name, and any name on a channel that is not a user
// channel, become empty.
bool _PaintDataSerializer_19::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataChannel" }, [](DynamicValue& channel) {
        const std::string name = readMember<PaintData::ByteArray>(channel, "userName");
        const auto entry = defaultUserChannelNames.find(readEnum(channel, "type"));
        if (entry != defaultUserChannelNames.end() && entry->second != name)
            return;
        setMember(channel, "userName", DynamicValue::fromByteArray(""));
    });
    return true;
}

bool _PaintDataSerializer_20::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataMaterial" },
        [](DynamicValue& material) { setMember(material, "shaderId", DynamicValue::fromUInt64(0)); });
    return true;
}

// A texture set's channels, layers and selections move into a material stack of their own.
bool _PaintDataSerializer_21::describeWalk(Walk& walk) const
{
    // The moved members go unchanged below the texture set, where the walk goes on into them: a move within
    // the node touches nothing below it.
    addWalkRules(walk, { "DataMaterial" }, [](DynamicValue& material) {
        DynamicValue stack = newDictionary("DataMaterialStack");
        stack.member("label") = DynamicValue::fromByteArray("");
        for (const char* name : { "channels", "stack", "selections" })
            stack.member(name).swap(material.member(name));
        appendToMember(material, "stacks", std::move(stack));
        for (const char* name : { "channels", "stack", "selections" })
            material.removeMember(name);
    });
    walk.createdBelow = { "DataMaterialStack" };
    return true;
}

bool _PaintDataSerializer_22::describeWalk(Walk& walk) const
{
    addWalkRules(
        walk, { "DataBrush" }, [](DynamicValue& brush) { setMember(brush, "filtering", DynamicValue::fromEnum(1)); });
    return true;
}

bool _PaintDataSerializer_23::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionEraser" },
        [](DynamicValue& eraser) { setMember(eraser, "eraseMode", DynamicValue::fromEnum(0)); });
    return true;
}

bool _PaintDataSerializer_24::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataStroke" },
        [](DynamicValue& stroke) { setMember(stroke, "cloneTranslation", DynamicValue::fromFloat2(0.0f, 0.0f)); });
    return true;
}

// Version 26 stores the same layout as version 25.
bool _PaintDataSerializer_25::describeWalk(Walk&) const
{
    return true;
}

bool _PaintDataSerializer_26::describeWalk(Walk& walk) const
{
    addWalkRules(walk, { "DataActionGroup", "DataActionFill", "DataLayer.*" }, [](DynamicValue& node) {
        appendToMember(node, "perChannelBlending", blendingEntry(channelDiffuse, blendNormal));
        appendToMember(node, "perChannelBlending", blendingEntry(channelSpecularLevel, blendNormal));
    });
    walk.createdBelow = { "DataBlending" };
    return true;
}

} // namespace Qvx
