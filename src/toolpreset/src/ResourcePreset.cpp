/*
 * Wraps a stored tool, brush or material preset as a resource. A preset is made either from a live
 * tool, whose type is known at once, or from a URL, whose type is learned when its data arrives.
 * Loading also derives the allowed usages, and the type then decides which tools may update the
 * preset. The remaining functions find presets by URL, bring them back from the orphanage, and
 * register the hooks through which other modules reach this class.
 */
#include "toolpreset/src/ResourcePreset.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/ToolPresenter.h"
#include "log/src/LogManager.h"
#include "paintdata/src/DataToolPreset.h"
#include "resources/src/ResourceList.h"
#include "resources/src/ResourceOrphanage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/TweakResourceLookup.h"
#include "resources/src/VersionDataRestore.h"
#include "toolpreset/src/ToolPresetLog.h"

namespace Qvx {

struct ResourcePreset::Impl_
{
    explicit Impl_(DataToolPresetType type_)
        : type(type_)
    {
    }

    // Holds a raw integer cast when it comes from stored data, so it can lie outside the known
    // values; the switches on it need their default branches.
    DataToolPresetType type;
    Usages usages;
};

// The lambda holds its own `tool` and `type`, so it does not depend on the constructor's
// parameters when the base class calls it with the context to build the data in.
ResourcePreset::ResourcePreset(
    const QString& name, const Object& tool, DataToolPresetType type, ResourceContext* context, bool)
    : DataPreset(
        name, [tool, type](DataContext& data) { return ResourcePresetDef::createToolPresetData(tool, type, &data); },
        context)
    , impl_(std::make_unique<Impl_>(type))
{
}

ResourcePreset::ResourcePreset(
    const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version, bool)
    : DataPreset(name, ResourceUrl(url, nullptr), context, version)
    , impl_(std::make_unique<Impl_>(ToolPreset))
{
}

ResourcePreset::~ResourcePreset() = default;

Owner<ResourcePreset> ResourcePreset::create(
    const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version)
{
    return ownResource(validOrDelete(new ResourcePreset(name, url, context, version)));
}

DataToolPresetType ResourcePreset::presetType() const
{
    return impl_->type;
}

// Stays at its default value until onDataLoaded has recognised a type.
AbstractResource::Usages ResourcePreset::allowedUsages() const
{
    return impl_->usages;
}

void ResourcePreset::prepareInstance(Object&) { }

// A DataException from a missing or unsuitable member ends in the log and does not reach the
// loader; the usages then keep their earlier value.
void ResourcePreset::onDataLoaded(const Object& root)
{
    try {
        impl_->type = static_cast<DataToolPresetType>(root.getIntegerMember("type"));
        const ToolPresenter tool(root.getObject("preset"));
        switch (impl_->type) {
        case MaterialPreset:
            impl_->usages = Usages(PRESET_MATERIAL);
            break;
        case BrushPreset:
            // Brush presets split by emitter: one with a physics emitter is usable as a particle
            // preset, any other as a brush preset.
            impl_->usages
                = Usages(tool.emitterType() == ToolPresenter::PhysicsEmitter ? PRESET_PARTICLE : PRESET_BRUSH);
            break;
        case ToolPreset:
            impl_->usages = Usages(PRESET_TOOL);
            break;
        default:
            break;
        }
    } catch (const DataException& error) {
        logDebugError(ToolPresetLog::channel()) << __FILE__ << __LINE__ << error.what();
    }
}

// Tells whether the given tool is of a kind this preset can take over. Material and tool presets
// look at the given tool alone, while a brush preset also compares it with the stored brush.
bool ResourcePreset::canUpdateFrom(const Object& tool)
{
    const ToolPresenter given(tool);
    switch (impl_->type) {
    case MaterialPreset:
        return given.supportsMaterialPreset();
    case BrushPreset: {
        if (!given.isBrushTool())
            return false;
        // The stored brush's emitter, read in place under the preset's read lock: the same answer as a copy
        // made in the tool's context, without leaving objects there.
        QReadWriteLock* lock = readWriteLock();
        // The lock is released by hand, so every way out of this block, the catch branch included,
        // has to unlock it.
        lock->lockForRead();
        const Object root = data();
        const bool loaded = root.isValid();
        ToolPresenter::EmitterType stored = ToolPresenter::NoEmitter;
        if (loaded) {
            try {
                stored = ToolPresenter(root.getObject("preset")).emitterType();
            } catch (const DataException& error) {
                logDebugError(ToolPresetLog::channel()) << __FILE__ << __LINE__ << error.what();
                lock->unlock();
                return false;
            }
        }
        // The comparison below needs only the local copies, so the lock can go first.
        lock->unlock();
        // Only the physics side has to agree. Two different non-physics emitters match, while a
        // stored NoEmitter against a given PhysicsEmitter compares false with true and is refused.
        // Data that is not loaded also gives false.
        return loaded
            && (stored == ToolPresenter::PhysicsEmitter) == (given.emitterType() == ToolPresenter::PhysicsEmitter);
    }
    case ToolPreset:
        return given.isBrushTool();
    default:
        return false;
    }
}

const QString& ResourcePreset::fileExtension()
{
    // The function-local static keeps the returned reference valid for callers that hold on to it.
    static const QString extension = QStringLiteral("tlpr");
    return extension;
}

const QStringList& ResourcePreset::fileExtensions()
{
    static const QStringList extensions { fileExtension() };
    return extensions;
}

ResourcePreset* findPresetByUrl(const ResourceUrl& url, int mode)
{
    return findResourceByUrl<ResourcePreset>(url, mode);
}

ResourcePreset* restorePresetFromOrphanage(const ResourceUrl& url)
{
    ResourceOrphanage* orphanage = ResourceOrphanage::instance();
    // Without an orphanage there is nothing to restore from, and callers get the same null as for
    // a preset that was not found.
    if (!orphanage)
        return nullptr;
    // The orphanage works with any resource kind, so it is given the class to look for and a
    // factory that builds a preset and hands it over as an AbstractResource.
    AbstractResource* restored = orphanage->restore(url, ResourcePreset::staticMetaObject,
        [](const QString& name, const QUrl& location, ResourceContext* context, const QByteArray& version) {
            return Owner<AbstractResource>(ResourcePreset::create(name, location, context, version));
        });
    // The restore hands back only resources of the kind asked for (see restoreImageFromCache).
    auto* preset = static_cast<ResourcePreset*>(restored);
    // Restored for a material slot: a later name lookup prefers a preset the user picked without usages.
    if (preset)
        preset->setUsage(AbstractResource::MATERIAL);
    return preset;
}

void registerToolPresetClasses()
{
    PaintData::registerToolPresetClasses();
    // The restore procedure is filed under the class name from the meta object, so renaming the
    // class changes the key.
    ResourceList::setRestoreProcedure(
        QString::fromLatin1(ResourcePreset::staticMetaObject.className()), restoreFromVersionData<ResourcePreset>);
    // Shader tweaks name presets through the resources module, which does not link this one.
    setPresetUrlLookup([](const ResourceUrl& url, int mode) -> AbstractResource* { return findPresetByUrl(url, mode); },
        ResourcePreset::fileExtensions());
}

} // namespace Qvx
