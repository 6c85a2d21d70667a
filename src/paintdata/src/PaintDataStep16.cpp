// Paint-data step 16: ambient-occlusion blending everywhere, and the normal map of a texture set becomes a
// "Base Normal" colour layer under which the former layers sit in a "Group" folder.

#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataMigrationSteps.h"
#include "paintdata/src/PaintDataSerializer.h"

#include <utility>

QVX_PAINTDATA_STEP_UNIT(16, 17)

namespace Qvx {

QVX_REGISTER_PAINTDATA_STEP(16);

using namespace PaintDataMigration;

namespace {

constexpr std::uint32_t channelHeight = 0x2;
constexpr std::uint32_t channelNormal = 0x400000;
constexpr std::uint32_t channelAmbientOcclusion = 0x800000;
constexpr std::uint32_t paintedChannels = 0x7FFFFF;
constexpr std::int32_t blendNormal = 2;
constexpr std::int32_t blendMultiply = 4;
constexpr std::int32_t blendLinearDodge = 10;
constexpr std::int32_t blendNormalMapDetail = 27;

// What a new layer or fill of the time blended with: height adds, normal details, ambient occlusion
// multiplies, every other channel type blends normally (24 entries).
void appendDefaultBlending(DynamicValue& dictionary)
{
    appendToMember(dictionary, "perChannelBlending", blendingEntry(channelHeight, blendLinearDodge));
    appendToMember(dictionary, "perChannelBlending", blendingEntry(channelNormal, blendNormalMapDetail));
    appendToMember(dictionary, "perChannelBlending", blendingEntry(channelAmbientOcclusion, blendMultiply));
    for (std::uint32_t bit = 1; bit <= paintedChannels; bit <<= 1) {
        if (bit != channelHeight && bit != channelNormal)
            appendToMember(dictionary, "perChannelBlending", blendingEntry(bit, blendNormal));
    }
}

// The members every new layer of the time started with.
DynamicValue newLayer(const char* typeName, const char* label)
{
    DynamicValue layer = newDictionary(typeName);
    layer.member("enabled") = DynamicValue::fromBool(true);
    layer.member("label") = DynamicValue::fromByteArray(label);
    layer.member("maskInitial") = DynamicValue::fromEnum(1);
    layer.member("maskEnabled") = DynamicValue::fromBool(true);
    layer.member("maskActions") = DynamicValue();
    layer.member("perChannelBlending") = DynamicValue::emptyArray();
    return layer;
}

DynamicValue baseNormalFill(const std::string& url, std::int32_t syscoord)
{
    DynamicValue fill = newDictionary("DataActionFill");
    fill.member("enabled") = DynamicValue::fromBool(true);
    fill.member("label") = DynamicValue::fromByteArray("");
    fill.member("projection") = DynamicValue::fromEnum(0);
    fill.member("uvPosition") = DynamicValue::fromFloat2(0.0f, 0.0f);
    fill.member("uvRotation") = DynamicValue::fromFloat(0.0f);
    fill.member("uvScale") = DynamicValue::fromFloat2(1.0f, 1.0f);
    fill.member("dddPosition") = DynamicValue::fromFloat3(0.0f, 0.0f, 0.0f);
    fill.member("dddEulerAngles") = DynamicValue::fromFloat3(0.0f, 0.0f, 0.0f);
    fill.member("dddSize") = DynamicValue::fromFloat3(1.0f, 1.0f, 1.0f);
    fill.member("filtering") = DynamicValue::fromEnum(0);
    fill.member("addressing") = DynamicValue::fromEnum(1);
    fill.member("channelTypes") = DynamicValue::fromUInt(0xFFFFFFFFu);
    fill.member("sideHardness") = DynamicValue::fromFloat(0.5f);
    fill.member("GUIUvScaleRatioLocked") = DynamicValue::fromBool(true);
    fill.member("perChannelBlending") = DynamicValue::emptyArray();
    appendDefaultBlending(fill);
    fill.member("selection") = DynamicValue::fromWeakRef(0);
    fill.member("sources") = DynamicValue::emptyArray();
    fill.member("tags") = DynamicValue::fromUInt(0);

    DynamicValue bitmap = newDictionary("DataBitmap");
    bitmap.member("urlToBitmapRes") = DynamicValue::fromByteArray(url);
    bitmap.member("colorSpace") = DynamicValue::fromEnum(syscoord != 0 ? 6 : 5);
    bitmap.member("alphaType") = DynamicValue::fromEnum(0);

    DynamicValue source = newDictionary("DataSourceBitmap");
    source.member("opacity") = DynamicValue::fromFloat(1.0f);
    source.member("channelTypes") = DynamicValue::fromUInt(channelNormal);
    source.member("bitmap") = bitmap;
    fill.member("sources").append(source);
    return fill;
}

// The URL of the texture set's normal map, empty when it has none.
std::string normalMapUrl(const DynamicValue& textureSet)
{
    const DynamicValue* bitmap = textureSet.findMember("normalMapBitmap");
    if (!bitmap || !bitmap->isDictionary())
        return std::string();
    return readMember<PaintData::ByteArray>(*bitmap, "urlToBitmapRes");
}

bool hasNormalChannel(const DynamicValue& textureSet)
{
    const DynamicValue* channels = textureSet.findMember("channels");
    if (!channels || !channels->isArray())
        return false;
    for (const DynamicValue& channel : *channels->array()) {
        // A channel without a type is damaged data: the lookup throws and the decode fails.
        if (channel.memberAt("type").value<PaintData::EnumBase>().value == static_cast<std::int32_t>(channelNormal))
            return true;
    }
    return false;
}

// The layers of the texture set move into a "Group" folder under a new "Base Normal" layer.
void installBaseNormal(DynamicValue& items, const std::string& url, std::int32_t syscoord)
{
    DynamicValue group = newLayer("DataLayerGroup", "Group");
    group.member("GUIcollapsedState") = DynamicValue::fromBool(true);
    appendDefaultBlending(group);
    // The layers are moved, not copied: they are most of the texture set.
    DynamicValue subStack = newDictionary("DataStackLayers");
    subStack.member("items") = std::move(items);
    if (subStack.member("items").isEmpty())
        subStack.member("items") = DynamicValue::emptyArray();
    group.member("subStack") = std::move(subStack);

    DynamicValue base = newLayer("DataLayerColor", "Base Normal");
    appendDefaultBlending(base);
    DynamicValue actions = newDictionary("DataStackActions");
    actions.member("items") = DynamicValue::emptyArray();
    actions.member("items").append(baseNormalFill(url, syscoord));
    base.member("actions") = actions;

    items = DynamicValue::emptyArray();
    items.array()->push_back(std::move(base));
    items.array()->push_back(std::move(group));
}

} // namespace

void _PaintDataSerializer_16::update(DynamicValue& root, DataSerializerUserData*)
{
    // Runs before the new layers exist: they carry the ambient-occlusion entry in their default blending.
    visitTypesLocally(root, { "DataActionFill", "DataLayer.*" }, [](DynamicValue& node) {
        appendToMember(node, "perChannelBlending", blendingEntry(channelAmbientOcclusion, blendMultiply));
    });

    DynamicValue* materials = root.findMember("materials");
    if (!materials || !materials->isArray())
        return;
    const std::int32_t syscoord = readEnum(root, "normalMapSyscoord");

    for (DynamicValue& textureSet : *materials->array()) {
        if (!textureSet.isDictionary())
            continue;
        const std::string url = normalMapUrl(textureSet);
        if (url.empty() || !hasNormalChannel(textureSet))
            continue;
        // A texture set whose layer stack is not a stack is left alone rather than given a half-built one.
        DynamicValue* stack = textureSet.findMember("stack");
        if (!stack || !stack->isDictionary())
            continue;
        DynamicValue& items = stack->member("items");
        if (!items.isEmpty() && !items.isArray())
            continue;
        installBaseNormal(items, url, syscoord);
    }
}

} // namespace Qvx
