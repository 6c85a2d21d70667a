#pragma once

// The offscreen GL context of a GL worker: made on the constructing thread for the worker's thread, then made
// current at the start of the worker's thread body and kept current for the thread's life.
#include <functional>

class QThread;

namespace Qvx::OglUtils {
class OglContextData;
} // namespace Qvx::OglUtils

namespace Qvx::SVT {

// Asks the application's GL manager for a context destined for `thread`; nothing without a manager.
void createWorkerContext(QThread* thread);
// Runs `body` on the calling thread with its context current and that context's data, or with null (and an
// error on "SVT pool factory") when the thread has no context.
void runWithWorkerContext(const std::function<void(OglUtils::OglContextData*)>& body);

} // namespace Qvx::SVT
