/*
 * Derives display names and finds reference sources by walking document objects. A default label
 * comes from one LayerLabelVisitor pass over the stack, which keeps the highest number per layer
 * kind; the next number follows from it. Reference lists take one of two routes: texture-set
 * stacks and layer lists go through collectReferences, other objects through
 * ReferencesListVisitor. The text for a resource URL is sought among the mesh-map aliases first,
 * then the known resources, then in the URL path.
 */
#include "datautils/src/LayerLabels.h"

#include "data/src/DataContext.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/PreviewsUtils.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/ReferencesInfo.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QMimeData>
#include <QObject>
#include <algorithm>

namespace Qvx {

using namespace PaintData;

namespace {

const LogChannel& channel()
{
    return DataUtilsChannel::DataHelpers;
}

// The sources holding the references; with a target, only those of the references bound to it.
QVector<Object> parentsOf(
    const Object& object, const std::vector<const DataReference*>& references, const uint64_t* target = nullptr)
{
    QVector<Object> sources;
    DataContext* context = object.context();
    for (const DataReference* reference : references) {
        if (target && reference->source.uid != *target)
            continue;
        // A collected reference carries its own uid; the source wanted is the parent of the object
        // with that uid. The order of the references is kept.
        const Object found = context->findObject(reference->uid);
        sources.append(found.parent());
    }
    return sources;
}

} // namespace

QString layerKindLabel(int kind)
{
    switch (kind) {
    case LayerPresenter::Paint:
        return QObject::tr("Layer");
    case LayerPresenter::Fill:
        return QObject::tr("Fill layer");
    case LayerPresenter::Folder:
        return QObject::tr("Folder");
    case LayerPresenter::Instance:
        return QObject::tr("Instance layer");
    default:
        return QObject::tr("Unknown layer");
    }
}

LayerLabelVisitor::~LayerLabelVisitor() = default;

// Returning true lets the walk go into the object's children. Objects that are not layers, such as
// the stack itself, must return true or the walk would stop at the root; of the layers only
// folders do, so the masks and actions of other layers are not searched.
bool LayerLabelVisitor::beginObject(const Object& object)
{
    if (object.isNull())
        return false;
    const LayerPresenter layer(object);
    if (!layer.isValid())
        return true;
    const int kind = layer.layerType();
    const QString kindLabel = layerKindLabel(kind);
    const QString label = layer.label();
    // Compared in the current translation, so labels written under another language may not be
    // counted.
    if (label.startsWith(kindLabel)) {
        bool ok = false;
        // The kind label is cut off and the rest must be a number: "Layer 13" gives 13, while
        // "Layer" and "Layer 13 copy" fail and are ignored.
        const unsigned number = label.mid(kindLabel.size()).toUInt(&ok, 10);
        if (ok)
            highest_[kind] = std::max(highest_.value(kind, 0), number);
    }
    return kind == LayerPresenter::Folder;
}

ReferencesListVisitor::~ReferencesListVisitor() = default;

bool ReferencesListVisitor::beginObject(const Object& object)
{
    if (object.isNull())
        return true;
    // A source ends its branch: nothing below it is searched.
    if (object.is<DataSourceReference>()) {
        references_.append(object);
        return false;
    }
    return !object.is<DataActionPaint>();
}

QString defaultLayerLabel(const Object& materialStack, const Object& layer)
{
    LayerLabelVisitor visitor;
    const Object root = materialStack.isValid() ? materialStack.getObject("stack") : Object();
    if (root.isValid())
        root.accept(visitor);
    const int kind = LayerPresenter(layer).layerType();
    // With layers "Layer 1" and "Layer 7" the next paint layer is "Layer 8"; gaps are not filled,
    // and a kind with no numbered layer starts at 1.
    return layerKindLabel(kind) + QStringLiteral(" %1").arg(visitor.highest(kind) + 1);
}

void setDefaultLayerLabel(const Object& materialStack, const Object& layer)
{
    QVX_RUN_LOGGED(channel(), {
        Object writable = layer;
        writable.setPrimitive("label", Primitive(defaultLayerLabel(materialStack, layer).toStdString()));
    });
}

QVector<Object> referencesList(const Object& object)
{
    if (!object.isValid())
        return {};
    if (object.is<DataMaterialStack>())
        return parentsOf(object, collectReferences(*object.as<DataMaterialStack>()));
    if (object.is<DataStackLayers>())
        return parentsOf(object, collectReferences(*object.as<DataStackLayers>()));
    ReferencesListVisitor visitor;
    object.accept(visitor);
    return visitor.references();
}

QVector<Object> referencesList(const Object& object, uint64_t target)
{
    if (!object.isValid())
        return {};
    if (object.is<DataMaterialStack>())
        return parentsOf(object, collectReferences(*object.as<DataMaterialStack>()), &target);
    if (object.is<DataStackLayers>())
        return parentsOf(object, collectReferences(*object.as<DataStackLayers>()), &target);
    QVector<Object> bound;
    for (const Object& source : referencesList(object)) {
        const auto* typed = dynamic_cast<const DataSourceReference*>(source.instance());
        // A source may hold no reference at all, so the pointer is tested before its uid is read.
        if (typed && typed->reference && typed->reference->source.uid == target)
            bound.append(source);
    }
    return bound;
}

QString resourceUrlLabel(const ResourceUrl& url)
{
    // An alias whose name is no mesh-map usage falls through to the resource lookup and then to
    // the path.
    if (url.isAlias()) {
        QString name = url.url().path();
        if (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        MeshMapUsage usage = MeshMapUsage_ID;
        if (meshMapUsageFromName(name, &usage))
            return meshMapUsageLabel(usage, false);
    }
    if (const AbstractResource* resource = findResourceByUrl(url))
        return resource->label();
    QString path = url.url().path();
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole path is kept;
    // "materials/wood" gives "wood".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString resourceUrlLabel(const QUrl& url)
{
    return resourceUrlLabel(ResourceUrl(url, nullptr));
}

QString sourceResourceUrl(const Object& source)
{
    return QVX_READ_OR(channel(), QString(), [&] {
        ByteArray text;
        if (source.is<DataSourceProcedural>())
            text = source.getObject("procedural").getByteArray("urlToTvsRes");
        else if (source.is<DataSourceBitmap>())
            text = source.getObject("bitmap").getByteArray("urlToBitmapRes");
        return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
    }());
}

QList<AbstractResource*> resourcesFromMimeData(const QMimeData* mimeData)
{
    QList<AbstractResource*> resources;
    if (!mimeData || !mimeData->hasUrls())
        return resources;
    // Invalid URLs are skipped but unknown resources leave a null entry, so positions may differ
    // from the mime data and callers must test each pointer.
    for (const QUrl& url : mimeData->urls()) {
        const ResourceUrl resourceUrl(url, nullptr);
        if (resourceUrl.isValid())
            resources.append(findResourceByUrl(resourceUrl));
    }
    return resources;
}

} // namespace Qvx
