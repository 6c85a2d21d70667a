#pragma once

// The thread of a sparse-texture worker: a QThread whose body is a stored function, named after its worker.
#include <QThread>
#include <functional>

namespace Qvx::SVT {

class SVTThread : public QThread
{
public:
    SVTThread() = default;
    ~SVTThread() override;
    SVTThread(const SVTThread&) = delete;
    SVTThread& operator=(const SVTThread&) = delete;

protected:
    // Calls the run function; std::bad_function_call when none was set.
    void run() override;
    void setRunFunction(std::function<void()> function) { runFunction_ = std::move(function); }

private:
    std::function<void()> runFunction_;
};

} // namespace Qvx::SVT
