/*
 * Resolves text or a URL to a registered image, procedural material or preset. Text is tried as a
 * URL first and then compared with names and labels, while versioned URLs go from the registry to
 * a typed lookup chosen by suffix. The preset lookup is a callback held in one mutex-guarded
 * static together with its extensions, so until it is installed the preset branch is not taken.
 */
#include "resources/src/TweakResourceLookup.h"

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace Qvx {

namespace {

// The mutex guards the function and the extensions together, so that an install replaces both in
// one step.
struct PresetLookup
{
    QMutex mutex;
    PresetUrlLookup lookup;
    QStringList extensions;
};

PresetLookup& presetLookup()
{
    // Built on the first call; C++ makes that initialization thread-safe.
    static PresetLookup installed;
    return installed;
}

// Keeps the order of the input, on which the callers rely when they take the first match. Null
// entries are dropped by the kind test.
QList<AbstractResource*> keepTweakKinds(const QList<AbstractResource*>& resources)
{
    QList<AbstractResource*> kept;
    for (AbstractResource* resource : resources) {
        if (isTweakResourceKind(resource))
            kept << resource;
    }
    return kept;
}

} // namespace

bool isTweakResourceKind(const QObject* resource)
{
    // `inherits` compares class names along the meta-object chain, so subclasses of the three
    // kinds pass as well.
    return resource
        && (resource->inherits("Qvx::ResourceImage") || resource->inherits("Qvx::ResourceTavrel")
            || resource->inherits("Qvx::ResourcePreset"));
}

AbstractResource* findTweakResource(const QString& text)
{
    const ResourceUrl url = ResourceUrl::fromString(text, nullptr);
    if (url.isValid()) {
        if (AbstractResource* found = findResourceAmongTweakKinds(url))
            return found;
    }
    const ResourcesManager_* manager = ResourcesManager_::instance();
    if (!manager)
        return nullptr;
    AbstractResource* candidate = nullptr;
    for (AbstractResource* resource : keepTweakKinds(manager->resources())) {
        // Example: with matches A (used), B (used) and C (unused) in that order, A is held, B is
        // skipped without comparing its name, and C replaces A and ends the search.
        const bool unused = resource->usage() == AbstractResource::NO_USAGE;
        // Once a match is held, only a resource without usages can take its place.
        if (candidate && !unused)
            continue;
        if (resource->name() != text && resource->label() != text)
            continue;
        candidate = resource;
        if (unused)
            break;
    }
    return candidate;
}

AbstractResource* findResourceAmongTweakKinds(const ResourceUrl& url)
{
    const ResourcesManager_* manager = ResourcesManager_::instance();
    if (!manager)
        return nullptr;
    // The leading slash is cut before the search: "/wood/oak" is looked up as "wood/oak". A path
    // that is empty after this names no resource and ends the lookup.
    QString path = url.relativePath();
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty())
        return nullptr;
    const QList<AbstractResource*> found = keepTweakKinds(manager->findResources(
        nullptr, path, url.version(), ResourcesManager_::SkipUnnamed | ResourcesManager_::SkipDetached));
    AbstractResource* result = found.isEmpty() ? nullptr : found.first();
    const QString authority = url.authority();
    // Starts at 1 because the first match is already the default. The loop does not stop at a hit,
    // so among several later matches in the authority's context the last one wins.
    for (int i = 1; i < found.size(); ++i) {
        const ResourceContext* context = found[i]->context();
        if (context && context->fullName() == authority)
            result = found[i];
    }
    return result;
}

AbstractResource* findVersionedTweakResource(const ResourceUrl& url)
{
    if (AbstractResource* found = findResourceByUrl(url, 1))
        return found;
    // The version is treated as a file name: "1f.tvar" gives "tvar", and a version without a dot
    // gives an empty suffix. The suffix tests run in order, so an extension listed by both presets
    // and images goes to the presets.
    const QString suffix = QFileInfo(QString::fromUtf8(url.version())).suffix();
    if (presetFileExtensions().contains(suffix, Qt::CaseSensitive))
        return findPresetResourceByUrl(url, 1);
    if (ResourceTavrelPackage::fileExtensions().contains(suffix, Qt::CaseSensitive))
        return findResourceByUrl<ResourceTavrel>(url, 1);
    if (ResourceImage::nameFilters().contains(suffix, Qt::CaseSensitive))
        return findResourceByUrl<ResourceImage>(url, 1);
    return nullptr;
}

void setPresetUrlLookup(PresetUrlLookup lookup, const QStringList& extensions)
{
    PresetLookup& installed = presetLookup();
    QMutexLocker locker(&installed.mutex);
    installed.lookup = std::move(lookup);
    // Tests the installed function, since the parameter has been moved from. An empty function
    // clears the extensions too, so no suffix is sent to a lookup that is absent.
    installed.extensions = installed.lookup ? extensions : QStringList();
}

AbstractResource* findPresetResourceByUrl(const ResourceUrl& url, int mode)
{
    // The function is copied under the lock and called after its release. A lookup that itself
    // asks for the preset extensions would otherwise deadlock on this non-recursive mutex.
    PresetUrlLookup lookup;
    {
        PresetLookup& installed = presetLookup();
        QMutexLocker locker(&installed.mutex);
        lookup = installed.lookup;
    }
    return lookup ? lookup(url, mode) : nullptr;
}

QStringList presetFileExtensions()
{
    PresetLookup& installed = presetLookup();
    QMutexLocker locker(&installed.mutex);
    return installed.extensions;
}

} // namespace Qvx
