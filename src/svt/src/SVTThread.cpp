/*
 * Runs the stored function as the body of the thread.
 */
#include "svt/src/SVTThread.h"

namespace Qvx::SVT {

SVTThread::~SVTThread() = default;

void SVTThread::run()
{
    runFunction_();
}

} // namespace Qvx::SVT
