#pragma once

#include <QThread>

namespace Qvx {

// A named worker thread that starts itself at construction, with the creator's priority, and runs an event loop,
// so that objects moved to it receive queued calls and signals there. Destruction ends the loop with code 0 and
// joins the thread, however long that takes: release the objects living on it first.
// The name is the object name and the system thread name (cut to 15 bytes by the system).
// Constructed and destroyed on the thread that owns it (the main thread at start-up).
class RunningThread : public QThread
{
    Q_OBJECT

public:
    explicit RunningThread(const char* name);
    ~RunningThread() override;

protected:
    void run() override;
};

} // namespace Qvx
