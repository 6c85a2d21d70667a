/*
 * Rewrites a layer's variant tree from the inside out until only a map of its blending per channel
 * is left. Members of unwanted entries are blanked first, then each remaining entry gets its
 * script names and units, the list becomes a map, and that map replaces the layer's own value.
 * Each step reads what the one before it left, so the keys written for an entry must match those
 * the list step takes out.
 */
#include "k7script/src/BlendingModeToVariantModifier.h"

#include "datautils/src/ChannelTypes.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/PreviewsUtils.h"
#include "k7script/src/VariantTreeEdits.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataSharedValues.h"

#include <cmath>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("channel");
const QString kBlendingList = QStringLiteral("perChannelBlending");

// A blending entry of a layer itself (not of an action, which has blending lists too).
bool isLayerBlending(const Struct& entry, const Object& owner)
{
    return isPresentedLayer(owner) && entry.typeName() == PaintData::DataBlending::staticDescriptor()->name;
}

// The entry's channels all belong to the stack its layer lies in.
bool namesStackChannels(const Struct& entry, const Object& layer)
{
    const Object stack = findAncestor(layer, [](const Object& object) {
        return dynamic_cast<const PaintData::DataMaterialStack*>(object.instance()) != nullptr;
    });
    if (stack.isNull())
        return false;
    const auto stackChannels = static_cast<uint32_t>(MaterialStackPresenter(stack).channelTypes());
    // Any bit outside the stack's mask rejects the entry: with stack channels 0b0011, an entry of
    // 0b0110 leaves 0b0100 and fails, while 0b0010 leaves 0 and passes. An entry with no channel
    // bits passes too.
    return (entry.getPrimitive("channelTypes").uint32Value() & ~stackChannels) == 0;
}

} // namespace

QStringList BlendingModeToVariantModifier::patterns()
{
    // The negative lookahead matches every path that does not begin with /perChannelBlending; the
    // matched paths are the ones the visitor leaves out.
    return { QStringLiteral("^(?!/perChannelBlending)") };
}

void BlendingModeToVariantModifier::buildTree(QVariant& result, const Object& root) const
{
    buildVariantTree(result, root, patterns(), *this);
}

void BlendingModeToVariantModifier::modifyStructMember(QVariant& value, const std::string&, const Struct& owner)
{
    const Object layer = owner.owner();
    // The test depends on the entry and not on the member, so an entry loses all its members or
    // none; modifyStruct relies on this to recognise a rejected entry by its empty map.
    if (!isLayerBlending(owner, layer) || !namesStackChannels(owner, layer))
        value = QVariant();
}

void BlendingModeToVariantModifier::modifyStruct(QVariant& value, const Struct& structValue)
{
    if (!value.isValid())
        return;
    QVariantMap entry = value.toMap();
    // The visitor keeps an array element that lost every member as an empty map; such an entry is not a layer's
    // or names channels outside the stack, and leaves the list.
    if (entry.isEmpty()) {
        value = QVariant();
        return;
    }
    if (!isLayerBlending(structValue, structValue.owner()))
        return;
    renameKey(entry, QStringLiteral("channelTypes"), kChannel,
        [](const QVariant& channels) { return QVariant(QString(channelIdentifier(channels.toInt()))); });
    renameKey(entry, QStringLiteral("blendingMode"), QStringLiteral("mode"),
        [](const QVariant& mode) { return QVariant(blendingModeLabel(mode.toInt())); });
    // The key stays and only the value changes: 0.375 becomes 37.5 and is rounded to 38.
    renameKey(entry, QStringLiteral("opacity"), QStringLiteral("opacity"),
        [](const QVariant& opacity) { return QVariant(std::round(opacity.toDouble() * 100.0)); });
    value = entry;
}

void BlendingModeToVariantModifier::modifyArrayMember(
    QVariant& value, const std::string& memberName, const Object& owner)
{
    if (memberName != "perChannelBlending" || !isPresentedLayer(owner))
        return;
    QVariantMap byChannel;
    for (const QVariant& element : value.toList()) {
        QVariantMap entry = element.toMap();
        // Taking the channel out makes it the key alone, so the stored entry keeps just its mode
        // and opacity.
        const QString channel = entry.take(kChannel).toString();
        byChannel.insert(channel, entry);
    }
    value = byChannel;
}

void BlendingModeToVariantModifier::modifyObject(QVariant& value, const Object& object)
{
    if (isPresentedLayer(object))
        value = value.toMap().value(kBlendingList);
}

} // namespace Qvx
