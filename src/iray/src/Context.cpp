/*
 * Owns the integration's managers and hands them out as weak references. Their lives have two
 * nested spans: `init` to `deinit` for the log, database, data factory, types, modules and
 * plugins, and library start to library stop for the rest, with the hardware manager crossing from
 * the first into the second. The calls therefore have to come in the order `init`,
 * `onLibraryStarted`, `onLibraryStopping`, `deinit`. A change counter with a signal tells
 * listeners when something was modified.
 */
#include "iray/src/Context.h"

#include "iray/src/BSDFMeasurementMgr.h"
#include "iray/src/BridgeMgr.h"
#include "iray/src/ClusterMgr.h"
#include "iray/src/DataFactory.h"
#include "iray/src/Database.h"
#include "iray/src/FunctionDefinitionMgr.h"
#include "iray/src/HardwareMgr.h"
#include "iray/src/ImageMgr.h"
#include "iray/src/LightProfileMgr.h"
#include "iray/src/LogMgr.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MDLTypeEnumMgr.h"
#include "iray/src/MaterialDefinitionMgr.h"
#include "iray/src/MaterialInstanceMgr.h"
#include "iray/src/PluginMgr.h"
#include "iray/src/RenderingConfigurationMgr.h"
#include "iray/src/ResourceMgr.h"
#include "iray/src/SceneOptions.h"
#include "iray/src/TypeMgr.h"

namespace Qvx {
namespace IRay {

// Owning pointers first, weak references after them in the same order: destruction releases the weak
// references, then the managers, each in reverse order.
struct Context::Impl_
{
    // Wraps to 0 after 2^32 - 1, so compare stamps for equality and not for order.
    quint32 timeStamp = 0;

    // A caller that has locked a weak reference shares ownership for that time, so a reset of the
    // pointer here destroys the manager only once the caller lets go.
    std::shared_ptr<MaterialDefinitionMgr> materialDefinitionMgr;
    std::shared_ptr<MaterialInstanceMgr> materialInstanceMgr;
    std::shared_ptr<ImageMgr> imageMgr;
    std::shared_ptr<FunctionDefinitionMgr> functionDefinitionMgr;
    std::shared_ptr<ResourceMgr> resourceMgr;
    std::shared_ptr<RenderingConfigurationMgr> renderingConfigurationMgr;
    std::shared_ptr<HardwareMgr> hardwareMgr;
    std::shared_ptr<SceneOptions> sceneOptions;
    std::shared_ptr<MDLTypeEnumMgr> mdlTypeEnumMgr;
    std::shared_ptr<BridgeMgr> bridgeMgr;
    std::shared_ptr<ClusterMgr> clusterMgr;
    std::shared_ptr<LogMgr> logMgr;
    std::shared_ptr<MDLModuleMgr> mdlModuleMgr;
    std::shared_ptr<TypeMgr> typeMgr;
    std::shared_ptr<LightProfileMgr> lightProfileMgr;
    std::shared_ptr<BSDFMeasurementMgr> bsdfMeasurementMgr;
    std::shared_ptr<DataFactory> dataFactory;
    std::shared_ptr<Database> database;
    std::shared_ptr<PluginMgr> pluginMgr;

    // Never cleared by hand: they expire when the last owner goes and are set again when the
    // manager is next made.
    std::weak_ptr<MaterialDefinitionMgr> materialDefinitionMgrRef;
    std::weak_ptr<MaterialInstanceMgr> materialInstanceMgrRef;
    std::weak_ptr<ImageMgr> imageMgrRef;
    std::weak_ptr<FunctionDefinitionMgr> functionDefinitionMgrRef;
    std::weak_ptr<ResourceMgr> resourceMgrRef;
    std::weak_ptr<RenderingConfigurationMgr> renderingConfigurationMgrRef;
    std::weak_ptr<HardwareMgr> hardwareMgrRef;
    std::weak_ptr<SceneOptions> sceneOptionsRef;
    std::weak_ptr<MDLTypeEnumMgr> mdlTypeEnumMgrRef;
    std::weak_ptr<BridgeMgr> bridgeMgrRef;
    std::weak_ptr<ClusterMgr> clusterMgrRef;
    std::weak_ptr<MDLModuleMgr> mdlModuleMgrRef;
    std::weak_ptr<TypeMgr> typeMgrRef;
    std::weak_ptr<LightProfileMgr> lightProfileMgrRef;
    std::weak_ptr<BSDFMeasurementMgr> bsdfMeasurementMgrRef;
    std::weak_ptr<DataFactory> dataFactoryRef;
    std::weak_ptr<Database> databaseRef;
    std::weak_ptr<PluginMgr> pluginMgrRef;
};

namespace {

template <class Manager> void make(Context* context, std::shared_ptr<Manager>& owner, std::weak_ptr<Manager>& reference)
{
    // The reference is set only after the constructor returns. A manager's constructor can
    // therefore reach the managers made before it through the context, but not itself, which is
    // why the order of the calls matters.
    owner = std::make_shared<Manager>(context);
    reference = owner;
}

} // namespace

Context::Context()
    : impl_(std::make_unique<Impl_>())
{
}

// Defined here because the private state's type is complete only in this file.
Context::~Context() = default;

bool Context::init(std::shared_ptr<LogMgr> logMgr)
{
    Impl_& d = *impl_;
    // The caller may pass a log manager and go on sharing it; without one a new one is made. It is
    // attached before the other managers are made, so it is in place during their construction.
    d.logMgr = logMgr ? std::move(logMgr) : std::make_shared<LogMgr>();
    d.logMgr->attach(this);
    make(this, d.database, d.databaseRef);
    make(this, d.dataFactory, d.dataFactoryRef);
    make(this, d.typeMgr, d.typeMgrRef);
    make(this, d.mdlModuleMgr, d.mdlModuleMgrRef);
    make(this, d.pluginMgr, d.pluginMgrRef);
    make(this, d.hardwareMgr, d.hardwareMgrRef);
    return true;
}

bool Context::deinit()
{
    Impl_& d = *impl_;
    // The module manager goes first, while the types, data factory and database still exist.
    d.mdlModuleMgr.reset();
    // Already empty after a library stop; resetting it again does nothing.
    d.hardwareMgr.reset();
    d.pluginMgr.reset();
    d.typeMgr.reset();
    d.dataFactory.reset();
    d.database.reset();
    // The log manager goes last and is detached first, since a caller who shares it may keep it
    // longer than this context.
    if (d.logMgr)
        d.logMgr->detach();
    d.logMgr.reset();
    return true;
}

bool Context::onLibraryStarted()
{
    // The hardware manager, made in init and released at every stop, is started here only while it exists.
    Impl_& d = *impl_;
    if (d.hardwareMgr)
        d.hardwareMgr->start();
    make(this, d.clusterMgr, d.clusterMgrRef);
    make(this, d.bridgeMgr, d.bridgeMgrRef);
    make(this, d.resourceMgr, d.resourceMgrRef);
    make(this, d.renderingConfigurationMgr, d.renderingConfigurationMgrRef);
    make(this, d.materialDefinitionMgr, d.materialDefinitionMgrRef);
    make(this, d.materialInstanceMgr, d.materialInstanceMgrRef);
    make(this, d.mdlTypeEnumMgr, d.mdlTypeEnumMgrRef);
    make(this, d.imageMgr, d.imageMgrRef);
    make(this, d.functionDefinitionMgr, d.functionDefinitionMgrRef);
    // Made without the helper because it takes a database name as well. The database is used
    // unchecked, so `init` must have run before.
    d.sceneOptions = std::make_shared<SceneOptions>(this, d.database->uniqueName("options"));
    d.sceneOptionsRef = d.sceneOptions;
    make(this, d.lightProfileMgr, d.lightProfileMgrRef);
    make(this, d.bsdfMeasurementMgr, d.bsdfMeasurementMgrRef);
    // Comes last, when all the managers made at the start can be reached through the context.
    if (d.mdlModuleMgr)
        d.mdlModuleMgr->importStandardModules();
    return true;
}

bool Context::onLibraryStopping()
{
    Impl_& d = *impl_;
    // The modules are cleared while the other managers still exist. The module manager itself
    // stays until `deinit` and imports the standard modules again at the next start.
    if (d.mdlModuleMgr)
        d.mdlModuleMgr->clear();
    d.bsdfMeasurementMgr.reset();
    d.lightProfileMgr.reset();
    d.sceneOptions.reset();
    d.imageMgr.reset();
    d.mdlTypeEnumMgr.reset();
    d.functionDefinitionMgr.reset();
    d.materialInstanceMgr.reset();
    d.materialDefinitionMgr.reset();
    d.hardwareMgr.reset();
    d.renderingConfigurationMgr.reset();
    d.resourceMgr.reset();
    d.bridgeMgr.reset();
    // Made first at the start and released last here, so it outlives the other managers of a
    // library run.
    d.clusterMgr.reset();
    return true;
}

// This and the accessors below return the stored weak reference itself. It is empty or expired
// while the manager does not exist, so lock it and test the result at each use; a reference kept
// over a restart leads to the new manager.
std::weak_ptr<MaterialDefinitionMgr>& Context::materialDefinitionMgr()
{
    return impl_->materialDefinitionMgrRef;
}

std::weak_ptr<MaterialInstanceMgr>& Context::materialInstanceMgr()
{
    return impl_->materialInstanceMgrRef;
}

std::weak_ptr<ImageMgr>& Context::imageMgr()
{
    return impl_->imageMgrRef;
}

std::weak_ptr<FunctionDefinitionMgr>& Context::functionDefinitionMgr()
{
    return impl_->functionDefinitionMgrRef;
}

std::weak_ptr<ResourceMgr>& Context::resourceMgr()
{
    return impl_->resourceMgrRef;
}

std::weak_ptr<RenderingConfigurationMgr>& Context::renderingConfigurationMgr()
{
    return impl_->renderingConfigurationMgrRef;
}

// Expires at a library stop and is not renewed by the next start, only by `init`.
std::weak_ptr<HardwareMgr>& Context::hardwareMgr()
{
    return impl_->hardwareMgrRef;
}

// Refers to a new object, with a new database name, after each library start.
std::weak_ptr<SceneOptions>& Context::sceneOptions()
{
    return impl_->sceneOptionsRef;
}

std::weak_ptr<MDLTypeEnumMgr>& Context::mdlTypeEnumMgr()
{
    return impl_->mdlTypeEnumMgrRef;
}

std::weak_ptr<BridgeMgr>& Context::bridgeMgr()
{
    return impl_->bridgeMgrRef;
}

std::weak_ptr<ClusterMgr>& Context::clusterMgr()
{
    return impl_->clusterMgrRef;
}

std::weak_ptr<MDLModuleMgr>& Context::mdlModuleMgr()
{
    return impl_->mdlModuleMgrRef;
}

std::weak_ptr<TypeMgr>& Context::typeMgr()
{
    return impl_->typeMgrRef;
}

std::weak_ptr<LightProfileMgr>& Context::lightProfileMgr()
{
    return impl_->lightProfileMgrRef;
}

std::weak_ptr<BSDFMeasurementMgr>& Context::bsdfMeasurementMgr()
{
    return impl_->bsdfMeasurementMgrRef;
}

// Usable from `init` to `deinit`, whether or not the library runs.
std::weak_ptr<DataFactory>& Context::dataFactory()
{
    return impl_->dataFactoryRef;
}

std::weak_ptr<Database>& Context::database()
{
    return impl_->databaseRef;
}

std::weak_ptr<PluginMgr>& Context::pluginMgr()
{
    return impl_->pluginMgrRef;
}

// Unlike the others, this gives the owning pointer: null before `init` and after `deinit`.
const std::shared_ptr<LogMgr>& Context::logMgr() const
{
    return impl_->logMgr;
}

quint32 Context::timeStamp() const
{
    return impl_->timeStamp;
}

void Context::countChange()
{
    // Counted before the signal goes out, so a directly connected slot reads the new stamp.
    ++impl_->timeStamp;
    emit signalTransactionTimeStampChanged();
}

} // namespace IRay
} // namespace Qvx
