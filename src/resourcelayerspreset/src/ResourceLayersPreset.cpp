/*
 * Ties a saved layer folder to the generic preset machinery. One constructor hands the base class
 * a function that builds the content, the other a file address; both factories validate the new
 * object before it gets an owner. When a copy is taken out, it receives the preset's label. The
 * registration function lets a resource list rebuild these presets by class name.
 */
#include "resourcelayerspreset/src/ResourceLayersPreset.h"

#include "data/src/DataException.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "resourcelayerspreset/src/LayersPresetLog.h"
#include "resources/src/ResourceList.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/VersionDataRestore.h"

namespace Qvx {

// The lambda holds the folder handle by value, so it does not depend on the caller's reference.
ResourceLayersPreset::ResourceLayersPreset(
    const QString& name, const Object& layerGroup, ResourceContext* context, bool)
    : DataPreset(
        name, [layerGroup](DataContext& data) { return ResourceLayersPresetDef::createContent(data, layerGroup); },
        context)
{
}

ResourceLayersPreset::ResourceLayersPreset(
    const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version, bool)
    : DataPreset(name, ResourceUrl(url, nullptr), context, version)
{
}

ResourceLayersPreset::~ResourceLayersPreset() = default;

Owner<ResourceLayersPreset> ResourceLayersPreset::create(
    const QString& name, const Object& layerGroup, ResourceContext* context)
{
    return ownResource(validOrDelete(new ResourceLayersPreset(name, layerGroup, context)));
}

Owner<ResourceLayersPreset> ResourceLayersPreset::loadFromFile(
    const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version)
{
    return ownResource(validOrDelete(new ResourceLayersPreset(name, url, context, version)));
}

AbstractResource::Usages ResourceLayersPreset::allowedUsages() const
{
    return Usages(PRESET_LAYERS);
}

void ResourceLayersPreset::prepareInstance(Object& instance)
{
    try {
        // Text is stored as UTF-8 bytes, so a label with accents comes back unchanged.
        instance.setPrimitive("label", Primitive(PaintData::ByteArray(label().toUtf8().toStdString())));
    } catch (const DataException& error) {
        // The error stops here, so a copy whose class has no label is still handed out, just
        // unlabelled.
        logDebugError(LayersPresetLog::channel()) << __FILE__ << __LINE__ << error.what();
    }
}

void ResourceLayersPreset::onDataLoaded(const Object&) { }

const QString& ResourceLayersPreset::fileExtension()
{
    static const QString extension = ResourceLayersPresetDef::fileType();
    return extension;
}

const QStringList& ResourceLayersPreset::fileExtensions()
{
    static const QStringList extensions { fileExtension() };
    return extensions;
}

void registerLayersPresetClasses()
{
    PaintData::registerPaintPresetClasses();
    // The key is the qualified name from the meta object, so renaming the class or its namespace
    // changes what the list must look up.
    ResourceList::setRestoreProcedure(QString::fromLatin1(ResourceLayersPreset::staticMetaObject.className()),
        restoreFromVersionData<ResourceLayersPreset>);
}

} // namespace Qvx
