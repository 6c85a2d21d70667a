#pragma once

// What the document-tree modifiers share: the pass of the run-time visitor that builds a tree, and the two
// reshaping steps they apply to the small map of one finished entry.

#include "datautils/src/DataPath.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace Qvx {

using VariantTransform = std::function<QVariant(const QVariant&)>;

// One pass of the data-to-variant visitor over `root`, skipping the members whose path a regular expression of
// `patterns` matches, with `modifier` reshaping what it finishes; an invalid `result` for a null root.
void buildVariantTree(
    QVariant& result, const Object& root, const QStringList& patterns, const VariantModifierFunction& modifier);

// A paint or fill layer, a folder or an instance layer, by exact class: what the layer presenter counts as a
// layer, told without reading the layer's content.
bool isPresentedLayer(const Object& object);

// Moves the value under `from` to `to` (replacing what `to` held), through `transform` when one is given.
// Without `from` nothing changes and `to` is not created; `from` equal to `to` only transforms.
void renameKey(QVariantMap& map, const QString& from, const QString& to, const VariantTransform& transform = {});

// Lifts a value out of nested maps: the last element of `path` is the leaf, the others lead to it map by map
// from `map`. When all of them exist, the entry of `map` named by the first element is removed and the leaf's
// value (transformed when `transform` is given) is stored under `to`; otherwise `map` is left unchanged.
void hoistValue(QVariantMap& map, QStringList path, const QString& to, const VariantTransform& transform = {});

} // namespace Qvx
