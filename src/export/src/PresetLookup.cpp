/*
 * Resolves preset URLs step by step. `presetOutputMaps` asks for a stored preset first and turns
 * to the virtual presets of MapExporter only when there is none. The stored lookup tries the exact
 * URL, then the cache of the project, then the same path without version. All searches end in
 * `firstOfKind`, which picks by resource type. A DataException is caught in `presetOutputMaps`;
 * the lookups themselves catch nothing.
 */
#include "export/src/PresetLookup.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "export/src/ExportConstants.h"
#include "export/src/MapExporter.h"
#include "export/src/VirtualExportPreset.h"
#include "log/src/LogManager.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceLogChannels.h"
#include "resources/src/ResourceOrphanage.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

namespace Qvx {

namespace {

// The resources of `url` that are of kind T, the first of them, with the warning when there are several.
template <typename T> T* firstOfKind(const ResourceUrl& url, int mode)
{
    QList<T*> typed;
    // Resources of another kind under the same URL are dropped here and don't count for the
    // warning: one scene and one preset give one hit for either type.
    for (AbstractResource* resource : findResourcesByUrl(url, mode)) {
        if (T* hit = qobject_cast<T*>(resource))
            typed.append(hit);
    }
    if (typed.size() > 1)
        logDebugWarning(ResourceLogChannels::kFindResource).noquote()
            << QStringLiteral("findResourceByUrl has more than one result");
    return typed.isEmpty() ? nullptr : typed.first();
}

void appendStoredMaps(PresetOutputMaps& maps, ResourceExportPreset* resource)
{
    ResourceLockGuard guard(ResourceLockGuard::Read, resource);
    // A copy of its own, so that nothing of the resource is held once the lock goes.
    const std::unique_ptr<DataContext> copy = resource->data().cloneAsContext();
    const Object root = copy ? copy->root() : Object();
    const ExportData::DataExportPreset* preset = root.as<ExportData::DataExportPreset>();
    // Appends straight to the caller's list, so maps added before an exception are kept.
    for (const auto& map : preset->maps)
        maps.append({ *map, std::nullopt });
}

} // namespace

PresetOutputMaps presetOutputMaps(const QUrl& presetUrl, const Object& stack, const ExportConfig& config)
{
    // Declared outside the `try`, so that the error path can return what was gathered.
    PresetOutputMaps maps;
    try {
        if (ResourceExportPreset* stored = findExportPreset(presetUrl)) {
            appendStoredMaps(maps, stored);
            return maps;
        }
        const QMap<QUrl, VirtualExportPreset*> presets = MapExporter::instance()->virtualPresets();
        // `value` gives null for a URL that isn't registered.
        VirtualExportPreset* preset = presets.value(presetUrl);
        if (!preset) {
            logDebugError(ExportChannel::ExportPreset).noquote()
                << QStringLiteral("Unknown virtual export preset %1.").arg(presetUrl.toString());
            return maps;
        }
        preset->createMaps(maps, stack, config);
    } catch (const DataException& error) {
        logDebugError(ExportChannel::ExportPreset).noquote() << QString::fromStdString(error.what());
    }
    return maps;
}

ResourceExportPreset* findExportPreset(const QUrl& url)
{
    // There is no context here to read a relative URL against.
    const ResourceUrl resourceUrl(url, nullptr);
    if (!resourceUrl.isValid())
        return nullptr;
    if (ResourceExportPreset* found = findExportPresetByUrl(resourceUrl, 1))
        return found;
    // Same authority and path with an empty version. The search without restore is enough, because
    // the cache gives nothing for a URL without version.
    const ResourceUrl unversioned
        = ResourceUrl::fromParts(resourceUrl.authority(), resourceUrl.relativePath(), QByteArray());
    return findExportPresetByUrlWithoutRestore(unversioned, 0);
}

ResourceExportPreset* findExportPresetByUrl(const ResourceUrl& url, int mode)
{
    if (ResourceExportPreset* found = findExportPresetByUrlWithoutRestore(url, mode))
        return found;
    // Modes other than 1 never restore, and neither do aliases.
    if (mode == 1 && url.isValid() && !url.isAlias())
        return restoreExportPresetFromCache(url);
    return nullptr;
}

ResourceExportPreset* findExportPresetByUrlWithoutRestore(const ResourceUrl& url, int mode)
{
    return firstOfKind<ResourceExportPreset>(url, mode);
}

ResourceExportPreset* findExportPresetByUrlWithoutRestore(const QUrl& url, ResourceContext* context, int mode)
{
    return findExportPresetByUrlWithoutRestore(ResourceUrl(url, context), mode);
}

// The version is what picks the copy in the orphanage, so an empty one ends the search early. The
// function passed along builds the resource when the orphanage has to create it.
ResourceExportPreset* restoreExportPresetFromCache(const ResourceUrl& url)
{
    ResourceOrphanage* orphanage = ResourceOrphanage::instance();
    if (!orphanage || url.version().isEmpty())
        return nullptr;
    AbstractResource* restored = orphanage->restore(url, ResourceExportPreset::staticMetaObject,
        [](const QString& name, const QUrl& location, ResourceContext* context, const QByteArray& version) {
            return Owner<AbstractResource>(ResourceExportPreset::create(name, location, context, version));
        });
    // The orphanage gives back only resources of the kind asked for.
    return static_cast<ResourceExportPreset*>(restored);
}

// Unlike the preset lookup this has no fallback: neither the cache nor the path without version is
// tried.
ResourceScene* findSceneResourceByUrl(const ResourceUrl& url, int mode)
{
    return firstOfKind<ResourceScene>(url, mode);
}

} // namespace Qvx
