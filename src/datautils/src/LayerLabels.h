#pragma once

// Names and lists of the document helpers: the default label of a new layer ("Layer 13", "Folder 2"), the
// reference sources found under an object, and the text shown for a resource URL.

#include "data/src/IDataVisitor.h"
#include "data/src/Object.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVector>

class QMimeData;

namespace Qvx {

class AbstractResource;
class ResourceUrl;

// The translated label of a layer kind (LayerPresenter::LayerType); "Unknown layer" for any other value.
QString layerKindLabel(int kind);

// Records, per layer kind, the highest number that a layer label "<kind label> <n>" uses; descends into
// folders only.
class LayerLabelVisitor : public IDataVisitor
{
public:
    ~LayerLabelVisitor() override;
    bool beginObject(const Object& object) override;

    // 0 when no layer of the kind is numbered.
    unsigned highest(int kind) const { return highest_.value(kind, 0); }

private:
    QMap<int, unsigned> highest_;
};

// Collects the reference sources of a tree in visiting order; paint strokes are not searched.
class ReferencesListVisitor : public IDataVisitor
{
public:
    ~ReferencesListVisitor() override;
    bool beginObject(const Object& object) override;

    const QVector<Object>& references() const { return references_; }

private:
    QVector<Object> references_;
};

// One past the highest number used by a layer of `layer`'s kind anywhere in the stack (folders included).
QString defaultLayerLabel(const Object& materialStack, const Object& layer);
// Writes it into the layer's "label" directly: no undo command.
void setDefaultLayerLabel(const Object& materialStack, const Object& layer);

// The reference sources found under the object: a texture-set stack or layer list in the order of the
// document's reference analysis, anything else in visiting order.
QVector<Object> referencesList(const Object& object);
// ... only those bound to the object of uid `target`; on a texture-set stack or layer list the others are
// skipped before any handle is made for them.
QVector<Object> referencesList(const Object& object, uint64_t target);

// A mesh-map alias gives the usage's label, a known resource its label, anything else the last part of the path.
QString resourceUrlLabel(const QUrl& url);
QString resourceUrlLabel(const ResourceUrl& url);
// The URL of a procedural or bitmap source, read as Latin-1; empty for any other object.
QString sourceResourceUrl(const Object& source);
// For each valid resource URL of the mime data, the resource it names, null when none does.
QList<AbstractResource*> resourcesFromMimeData(const QMimeData* mimeData);

} // namespace Qvx
