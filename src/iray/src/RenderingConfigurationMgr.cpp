/*
 * Keeps the list of selectable render modes and the chosen render mode, scheduler mode and UI
 * responsiveness, and forwards search paths to the library. The constructor fills the list from
 * the loaded plug-ins, sets the defaults and connects to the cluster manager. From then on cluster
 * signals run updateRemoteModes, which adds or drops the remote modes and moves a remote choice
 * back to its local mode when no nodes remain. Setters announce real changes only.
 */
#include "iray/src/RenderingConfigurationMgr.h"

#include "iray/src/ClusterMgr.h"
#include "iray/src/Context.h"
#include "iray/src/LogMgr.h"
#include "iray/src/PluginMgr.h"
#include "iray/src/RenderModes.h"
#include "iray/src/RenderingConfiguration.h"

#include <QFileInfo>
#include <algorithm>

namespace Qvx {
namespace IRay {

namespace {

// Plug-in numbers of the two local renderers.
constexpr quint32 irayPlugin = 9;
// Irt is added after Iray in the constructor, so the list starts with Iray when both plug-ins are
// loaded.
constexpr quint32 irtPlugin = 10;

} // namespace

RenderingConfigurationMgr::RenderingConfigurationMgr(Context* context)
    : context_(context)
{
    // Listeners in other threads receive the id through queued connections.
    qRegisterMetaType<ParameterId>("Qvx::IRay::RenderingConfigurationMgr::ParameterId");
    // The context hands out weak pointers; if the plug-in manager is gone, the list simply starts
    // empty.
    if (const std::shared_ptr<PluginMgr> plugins = context_->pluginMgr().lock()) {
        if (plugins->isLoaded(irayPlugin))
            renderModes_.push_back(RenderModes::Iray);
        if (plugins->isLoaded(irtPlugin))
            renderModes_.push_back(RenderModes::Irt);
    }
    // The fields start at 7 and 2, values these defaults differ from, so both setters really
    // store. Iray is chosen even if its plug-in is not loaded.
    setRenderMode(RenderModes::Iray);
    setSchedulerMode(1);
    if (const std::shared_ptr<ClusterMgr> cluster = context_->clusterMgr().lock()) {
        // Connected with `this` as receiver, so Qt drops the connection when either object is
        // destroyed.
        connect(
            cluster.get(), &ClusterMgr::signalConnectionChanged, this, &RenderingConfigurationMgr::updateRemoteModes);
        connect(cluster.get(), &ClusterMgr::signalReservedNodesChanged, this,
            &RenderingConfigurationMgr::updateRemoteModes);
    }
    if (!remoteRenderingAvailable())
        useLocalRenderMode();
}

RenderingConfigurationMgr::~RenderingConfigurationMgr() = default;

const std::list<int>& RenderingConfigurationMgr::renderModes() const
{
    return renderModes_;
}

int RenderingConfigurationMgr::renderMode() const
{
    return renderMode_;
}

int RenderingConfigurationMgr::schedulerMode() const
{
    return schedulerMode_;
}

float RenderingConfigurationMgr::uiResponsiveness() const
{
    return uiResponsiveness_;
}

void RenderingConfigurationMgr::setRenderMode(int mode)
{
    if (mode == renderMode_)
        return;
    // Stored before the signal, so a directly called listener that asks renderMode() sees the new
    // value. The number is not checked against renderModes().
    renderMode_ = mode;
    emit signalParameterChanged(RenderMode);
}

void RenderingConfigurationMgr::setSchedulerMode(int mode)
{
    if (mode == schedulerMode_)
        return;
    schedulerMode_ = mode;
    emit signalParameterChanged(SchedulerMode);
}

bool RenderingConfigurationMgr::setUiResponsiveness(float value)
{
    // Examples: 1.7 stores 1, 0.4 stores 0.4, and -0.2 is refused with the stored value kept.
    const float clamped = value < 1.0f ? value : 1.0f; // NaN compares false: it counts as 1
    if (clamped < 0.0f)
        return false;
    if (clamped != uiResponsiveness_) {
        uiResponsiveness_ = clamped;
        emit signalParameterChanged(UiResponsiveness);
    }
    return true;
}

bool RenderingConfigurationMgr::remoteRenderingAvailable() const
{
    const std::shared_ptr<ClusterMgr> cluster = context_->clusterMgr().lock();
    if (!cluster || !cluster->isConnected())
        return false;
    // Starts at 0, so a count that is not filled in means no remote rendering.
    int nodes = 0;
    cluster->reservedNodeCount(nodes);
    return nodes > 0;
}

void RenderingConfigurationMgr::useLocalRenderMode()
{
    // A local mode maps to itself, so this changes and signals nothing unless a remote mode was
    // chosen: 4 becomes 1, 5 and 6 become 2.
    setRenderMode(localRenderMode(renderMode_));
}

void RenderingConfigurationMgr::updateRemoteModes()
{
    // Remote modes are always removed first, so the rest works from local modes alone, whichever
    // signal called it.
    renderModes_.remove_if(isRemoteRenderMode);
    if (!remoteRenderingAvailable()) {
        useLocalRenderMode();
        return;
    }
    // Appending while iterating is sound because std::list keeps its iterators valid. The loop
    // also reaches the appended modes, but they have no remote modes of their own, so it ends: {2,
    // 1} becomes {2, 1, 5, 6, 4}.
    for (auto mode = renderModes_.begin(); mode != renderModes_.end(); ++mode)
        for (int remote : remoteRenderModes(*mode))
            if (std::find(renderModes_.begin(), renderModes_.end(), remote) == renderModes_.end())
                renderModes_.push_back(remote);
}

void RenderingConfigurationMgr::log(const std::string& text) const
{
    if (const std::shared_ptr<LogMgr>& logMgr = context_->logMgr())
        logMgr->message(text.c_str(), nullptr, 1);
}

bool RenderingConfigurationMgr::addPath(int kind, const std::string& path)
{
    const ptsdk::Handle<ptsdk::IRendering_configuration> configuration = renderingConfiguration(context_);
    if (!configuration)
        return false;
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isDir())
        log("MDL search dir path not found '" + path + "'");
    // Zero is success; any other result from the library is logged and returned as false. An
    // unknown kind returns true without a call.
    ptsdk::Sint32 result = 0;
    if (kind == MdlPath)
        result = configuration->add_mdl_path(path.c_str());
    else if (kind == ResourcePath)
        result = configuration->add_resource_path(path.c_str());
    else
        return true;
    if (result != 0) {
        log("Fail to add Path: " + path);
        return false;
    }
    return true;
}

bool RenderingConfigurationMgr::removePath(int kind, const std::string& path)
{
    const ptsdk::Handle<ptsdk::IRendering_configuration> configuration = renderingConfiguration(context_);
    if (!configuration)
        return false;
    // Unlike addPath, this does not look at the disk, so the path of a deleted folder can still be
    // removed.
    ptsdk::Sint32 result = 0;
    if (kind == MdlPath)
        result = configuration->remove_mdl_path(path.c_str());
    else if (kind == ResourcePath)
        result = configuration->remove_resource_path(path.c_str());
    else
        return true;
    if (result != 0) {
        log("Fail to remove Resource Path: " + path);
        return false;
    }
    return true;
}

} // namespace IRay
} // namespace Qvx
