/*
 * Funnels two sources of messages into one delivery routine: the bridge's own posting methods, and
 * the path tracer's calls to the receiver object. The receiver holds the delegate list, its mutex
 * and the context, so it can keep delivering after the bridge itself is gone. Attaching needs a
 * context whose library object exists; detaching looks the logging configuration up again and so
 * has to come while that library is still there.
 */
#include "iray/src/LogMgr.h"

#include "iray/src/IRayContext.h"
#include "ptsdk/ILoggingConfiguration.h"
#include "ptsdk/INeuray.h"
#include "ptsdk/InterfaceImpl.h"

#include <mutex>
#include <vector>

namespace Qvx {
namespace IRay {

// The receiver: reference counted, since the path tracer holds it as its logger and may outlive the bridge.
class LogMgr::Impl_ : public ptsdk::InterfaceImpl<ptsdk::ILogger>
{
public:
    void message(ptsdk::Uint32 level, const char*, const char* text) override
    {
        // The library's errors read as warnings here; only fatal messages are errors. Debug output is dropped.
        int severity = 0;
        switch (level) {
        case ptsdk::MESSAGE_SEVERITY_FATAL:
            severity = 2;
            break;
        case ptsdk::MESSAGE_SEVERITY_ERROR:
        case ptsdk::MESSAGE_SEVERITY_WARNING:
            severity = 1;
            break;
        case ptsdk::MESSAGE_SEVERITY_DEBUG:
            return;
        default:
            severity = 0;
            break;
        }
        deliver(text, sdkCategory, severity);
    }

    // Runs on the posting thread and returns after the last delegate. The pointers are passed
    // straight through, so a delegate that needs the text later must copy it, and it must accept a
    // null category, the default of the posting methods. Adding or removing a delegate from inside
    // `log` would block on this same mutex.
    void deliver(const char* text, const char* category, int severity)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::shared_ptr<Delegate>& delegate : delegates)
            delegate->log(text, category, severity);
    }

    // Empty before `attach` has stored a context and while that context has no library object.
    ptsdk::Handle<ptsdk::ILogging_configuration> loggingConfiguration() const
    {
        if (context == nullptr || !context->neuray())
            return ptsdk::Handle<ptsdk::ILogging_configuration>();
        return ptsdk::Handle<ptsdk::ILogging_configuration>(
            context->neuray()->get_api_component<ptsdk::ILogging_configuration>());
    }

    IRayContext* context = nullptr;
    std::vector<std::shared_ptr<Delegate>> delegates;
    std::mutex mutex;
};

LogMgr::Delegate::~Delegate() = default;

LogMgr::LogMgr()
    : impl_(new Impl_())
{
}

LogMgr::~LogMgr()
{
    // Gives up the bridge's own reference. While the library still holds one, the receiver and its
    // delegates stay alive.
    impl_->release();
}

// The delegate must not be null, since delivery calls through every entry. One added twice gets
// each message twice and takes two removals.
void LogMgr::addDelegate(const std::shared_ptr<Delegate>& delegate)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->delegates.push_back(delegate);
}

bool LogMgr::removeDelegate(const std::shared_ptr<Delegate>& delegate)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (auto it = impl_->delegates.begin(); it != impl_->delegates.end(); ++it) {
        if (it->get() == delegate.get()) {
            impl_->delegates.erase(it);
            return true;
        }
    }
    return false;
}

void LogMgr::message(const char* text, const char* category, int severity)
{
    impl_->deliver(text, category, severity);
}

void LogMgr::info(const char* text, const char* category)
{
    message(text, category, 0);
}

void LogMgr::info(const std::string& text, const char* category)
{
    message(text.c_str(), category, 0);
}

void LogMgr::warning(const char* text, const char* category)
{
    message(text, category, 1);
}

void LogMgr::warning(const std::string& text, const char* category)
{
    message(text.c_str(), category, 1);
}

void LogMgr::error(const char* text, const char* category)
{
    message(text, category, 2);
}

void LogMgr::error(const std::string& text, const char* category)
{
    message(text.c_str(), category, 2);
}

bool LogMgr::attach(Context* context)
{
    // Stored first because the lookup on the next line reads it.
    impl_->context = toIRayContext(context);
    ptsdk::Handle<ptsdk::ILogging_configuration> logging = impl_->loggingConfiguration();
    if (!logging)
        return false;
    // Set before the receiver is installed, so that it starts out under this level.
    logging->set_log_level(ptsdk::MESSAGE_SEVERITY_WARNING);
    logging->set_receiving_logger(impl_);
    return true;
}

void LogMgr::detach()
{
    // Without a configuration there is nothing to undo, and the call does nothing.
    if (ptsdk::Handle<ptsdk::ILogging_configuration> logging = impl_->loggingConfiguration())
        logging->set_receiving_logger(nullptr);
}

} // namespace IRay
} // namespace Qvx
