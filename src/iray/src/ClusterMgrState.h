#pragma once

// The private state of ClusterMgr, whose signals the manager forwards as its own. Lives on the thread that
// drives the integration; `mutex` guards the connection.

#include <QMutex>
#include <QObject>

namespace Qvx {
namespace IRay {

class Context;

namespace detail {

class ClusterMgrState : public QObject
{
    Q_OBJECT

public:
    explicit ClusterMgrState(Context* context);

    Context* const context;
    mutable QMutex mutex;
    // Whether a connection to a rendering cluster exists; none is made yet.
    bool connected = false;
    int reservedNodes = 0;

signals:
    void signalClusterChanged();
    void signalConnectionChanged();
    void signalReservedNodesChanged();
    void signalRemoteConnectionChanged();
};

} // namespace detail
} // namespace IRay
} // namespace Qvx
