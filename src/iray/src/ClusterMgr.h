#pragma once

// The connections to rendering clusters. The first manager the context makes when the library has started
// and the last it releases when it stops; used on the thread that drives the integration, its queries under
// its own mutex.

#include <QObject>
#include <memory>

namespace Qvx {
namespace IRay {

class Context;

namespace detail {
class ClusterMgrState;
}

class ClusterMgr : public QObject
{
    Q_OBJECT

public:
    explicit ClusterMgr(Context* context);
    ~ClusterMgr() override;

    // Whether a connection to a cluster exists.
    bool isConnected() const;
    // The reserved nodes of the current connection (0 without one); the result is 0.
    int reservedNodeCount(int& count) const;

signals:
    void signalClusterChanged();
    void signalConnectionChanged();
    void signalReservedNodesChanged();
    void signalRemoteConnectionChanged();

private:
    std::unique_ptr<detail::ClusterMgrState> impl_;
};

} // namespace IRay
} // namespace Qvx
