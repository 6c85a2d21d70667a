/*
 * Builds a variant tree from a document object with a filtering visitor, and moves values within
 * the maps such a tree is made of, finishing the lookups before the first change so that a missing
 * key costs nothing.
 */
#include "k7script/src/VariantTreeEdits.h"

#include "datautils/src/DataToVariantVisitor.h"
#include "paintdata/src/DataLayers.h"

namespace Qvx {

void buildVariantTree(
    QVariant& result, const Object& root, const QStringList& patterns, const VariantModifierFunction& modifier)
{
    // The caller's variable may still hold an earlier tree, which a null root must not leave
    // behind.
    result = QVariant();
    if (root.isNull())
        return;
    DataToVariantVisitor visitor(patterns, 0);
    visitor.setModifier(modifier);
    root.accept(visitor);
    result = visitor.result();
}

bool isPresentedLayer(const Object& object)
{
    return object.is<PaintData::DataLayerColor>() || object.is<PaintData::DataLayerGroup>()
        || object.is<PaintData::DataLayerInstance>();
}

void renameKey(QVariantMap& map, const QString& from, const QString& to, const VariantTransform& transform)
{
    auto it = map.find(from);
    if (it == map.end())
        return;
    // Taken out before the erase ends the iterator's life, and stored after it, so that equal keys
    // work: {a: 1} doubled in place becomes {a: 2}.
    QVariant value = std::move(it.value());
    map.erase(it);
    map.insert(to, transform ? transform(value) : value);
}

void hoistValue(QVariantMap& map, QStringList path, const QString& to, const VariantTransform& transform)
{
    if (path.isEmpty())
        return;
    const QString leaf = path.takeLast();
    QVariantMap level = map;
    for (const QString& key : qAsConst(path)) {
        const auto it = level.constFind(key);
        if (it == level.cend())
            return;
        // A value that is no map converts to an empty one, so the next lookup fails and returns.
        level = it.value().toMap();
    }
    const auto found = level.constFind(leaf);
    if (found == level.cend())
        return;
    const QVariant value = transform ? transform(found.value()) : found.value();
    // Removed before the store, so that a target named like the first step keeps the hoisted value.
    map.remove(path.isEmpty() ? leaf : path.first());
    map.insert(to, value);
}

} // namespace Qvx
