/*
 * Answers queries from a separate state object under that object's mutex, and passes the state's
 * four signals on as the manager's own.
 */
#include "iray/src/ClusterMgr.h"

#include "iray/src/ClusterMgrState.h"

#include <QMutexLocker>

namespace Qvx {
namespace IRay {

ClusterMgr::ClusterMgr(Context* context)
    : impl_(std::make_unique<detail::ClusterMgrState>(context))
{
    using State = detail::ClusterMgrState;
    connect(impl_.get(), &State::signalClusterChanged, this, &ClusterMgr::signalClusterChanged);
    connect(impl_.get(), &State::signalConnectionChanged, this, &ClusterMgr::signalConnectionChanged);
    connect(impl_.get(), &State::signalReservedNodesChanged, this, &ClusterMgr::signalReservedNodesChanged);
    connect(impl_.get(), &State::signalRemoteConnectionChanged, this, &ClusterMgr::signalRemoteConnectionChanged);
}

// Defined here because the state's type is complete only in this file.
ClusterMgr::~ClusterMgr() = default;

bool ClusterMgr::isConnected() const
{
    QMutexLocker lock(&impl_->mutex);
    return impl_->connected;
}

int ClusterMgr::reservedNodeCount(int& count) const
{
    QMutexLocker lock(&impl_->mutex);
    // Both fields are read under one lock, so the count belongs to the connection state seen with
    // it.
    count = impl_->connected ? impl_->reservedNodes : 0;
    return 0;
}

} // namespace IRay
} // namespace Qvx
