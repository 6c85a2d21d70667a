/*
 * Reshapes the raw variant made from the paint document into the tree that scripts read. buildTree
 * hands the visitor the skip pattern and this object; the visitor then calls modifyObject with
 * each finished object and its variant. There, a presenter recognises the object as texture set,
 * stack or layer, and keys are renamed, lifted or added. The pattern and modifyObject depend on
 * each other: a member read from the map must also be let through by the pattern.
 */
#include "k7script/src/DocumentStructureToVariantModifier.h"

#include "datautils/src/ChannelTypeRange.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7script/src/VariantTreeEdits.h"
#include "paintdata/src/DataChannelType.h"

namespace Qvx {

namespace {

// A mask with actions in it; an empty mask slot is no mask.
bool hasMaskActions(const Object& layer)
{
    // The member is looked for first because not every object passed here need have one; an
    // existing member may still hold no object.
    if (!layer.findMember("maskActions"))
        return false;
    const Object mask = layer.getObject("maskActions");
    return mask.isValid() && mask.arraySize("items") > 0;
}

QStringList channelIdentifiers(const MaterialStackPresenter& stack)
{
    QStringList identifiers;
    // Walks the channels in the stack's bit mask, limited to the known channel types, and adds one
    // identifier for each.
    for (unsigned bit : ChannelTypeRange(static_cast<uint32_t>(stack.channelTypes()), PaintData::allChannelTypes))
        identifiers.append(channelIdentifier(static_cast<int>(bit)));
    return identifiers;
}

} // namespace

QStringList DocumentStructureToVariantModifier::patterns()
{
    // One negative look-behind per member the tree is made of: a path ending with none of them is skipped.
    static const QStringList suffixes = { QStringLiteral("/materials"), QStringLiteral("/materials/sceneMaterialName"),
        QStringLiteral("/materials/stacks"), QStringLiteral("/stacks/stack"), QStringLiteral("/items"),
        QStringLiteral("/items/subStack"), QStringLiteral("/label") };
    // The join yields (?<!/materials)(?<!/materials/sceneMaterialName) and so on, ending in $. A
    // path ending in "/items" fails one look-behind, so it does not match and is kept; one ending
    // in "/opacity" passes them all and is skipped.
    return { QStringLiteral("(?<!%1)$").arg(suffixes.join(QStringLiteral(")(?<!"))) };
}

void DocumentStructureToVariantModifier::buildTree(QVariant& result, const Object& root) const
{
    buildVariantTree(result, root, patterns(), *this);
}

// Edits a copy of the map and writes it back at the end. Clearing the value instead is how unused
// texture sets and stacks leave the tree. Objects of other kinds keep their keys, so intermediate
// ones can still be lifted out by their owner.
void DocumentStructureToVariantModifier::modifyObject(QVariant& value, const Object& object)
{
    if (!value.isValid())
        return;
    QVariantMap map = value.toMap();
    if (const MaterialPresenter material(object); material.isValid()) {
        if (!material.isUsed()) {
            value = QVariant();
            return;
        }
        renameKey(map, QStringLiteral("sceneMaterialName"), QStringLiteral("name"));
        map.insert(QStringLiteral("selected"), K7AppState::instance()->editedMaterial() == object);
    } else if (const MaterialStackPresenter stack(object); stack.isValid()) {
        if (!stack.isUsed()) {
            value = QVariant();
            return;
        }
        // Layers sit two levels down, under "stack" then "items"; scripts get them directly as
        // "layers". Folders below do the same through "subStack".
        hoistValue(map, { QStringLiteral("stack"), QStringLiteral("items") }, QStringLiteral("layers"));
        renameKey(map, QStringLiteral("label"), QStringLiteral("name"));
        map.insert(QStringLiteral("selected"), K7AppState::instance()->editedStack() == object);
        map.insert(QStringLiteral("channels"), channelIdentifiers(stack));
    } else if (isPresentedLayer(object)) {
        const LayerPresenter layer(object);
        hoistValue(map, { QStringLiteral("subStack"), QStringLiteral("items") }, QStringLiteral("layers"));
        renameKey(map, QStringLiteral("label"), QStringLiteral("name"));
        // Scripts hand this number back as a layer path, which holds 32 bits.
        map.insert(QStringLiteral("uid"), static_cast<uint>(object.uid() & 0xFFFFFFFFu));
        map.insert(QStringLiteral("selected"), layer.isSelected());
        map.insert(QStringLiteral("maskSelected"), layer.isMaskSelected());
        map.insert(QStringLiteral("hasMask"), hasMaskActions(object));
        map.insert(QStringLiteral("enabled"), object.getBool("enabled"));
    }
    value = map;
}

} // namespace Qvx
