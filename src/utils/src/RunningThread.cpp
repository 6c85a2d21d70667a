#include "utils/src/RunningThread.h"

namespace Qvx {

RunningThread::RunningThread(const char* name)
    : QThread(nullptr)
{
    setObjectName(QString::fromUtf8(name));
    start(QThread::InheritPriority);
}

RunningThread::~RunningThread()
{
    // An exit asked before the loop runs makes the loop return at once.
    exit(0);
    wait();
}

void RunningThread::run()
{
    exec();
}

} // namespace Qvx
