#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <exception>
#include <future>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Qvx {
namespace Concurrent {
namespace detail_ {

// The part of every worker that Qt's meta-object system can invoke by name.
class AbstractWorker : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE virtual void run() = 0;
};

template <typename Callable> class Worker : public AbstractWorker
{
public:
    using Result = std::invoke_result_t<Callable&>;

    Worker(std::promise<Result> promise, Callable callable)
        : promise_(std::move(promise))
        , callable_(std::move(callable))
    {
    }

    void run() override
    {
        // Work that throws completes the future with its exception instead of leaving the caller
        // waiting for ever.
        try {
            if constexpr (std::is_void_v<Result>) {
                callable_();
                promise_.set_value();
            } else {
                promise_.set_value(callable_());
            }
        } catch (...) {
            promise_.set_exception(std::current_exception());
        }
        delete this; // the worker owns itself from run() on
    }

private:
    std::promise<Result> promise_;
    Callable callable_;
};

} // namespace detail_

// Runs `callable` on `thread` (which must run a Qt event loop) and returns the future of its result.
// Called from `thread` itself, the work has finished when run() returns. A null thread gives a future
// holding std::invalid_argument.
template <typename Callable>
auto run(QThread* thread, Callable callable) -> std::future<std::invoke_result_t<Callable&>>
{
    using Result = std::invoke_result_t<Callable&>;
    std::promise<Result> promise;
    std::future<Result> future = promise.get_future();
    if (!thread) {
        promise.set_exception(std::make_exception_ptr(std::invalid_argument("Concurrent::run without a thread")));
        return future;
    }
    // Owned by itself: it deletes itself once its run() has fulfilled the promise.
    auto* worker = new detail_::Worker<Callable>(std::move(promise), std::move(callable));
    worker->moveToThread(thread);
    QMetaObject::invokeMethod(worker, "run");
    return future;
}

} // namespace Concurrent
} // namespace Qvx
