#pragma once

// The log bridge of the path-tracer integration: the integration's own messages and the path tracer's (which
// it receives as the library's logger once attached) go to the registered delegates. Any thread may post,
// add or remove delegates; one mutex (not recursive) guards the delegate list and is held for a whole
// delivery, so delegates are called one message at a time, in the order the lock was taken. A delegate must
// not post to the same bridge from inside `log`.

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;

class LogMgr
{
public:
    // Severities: 0 information, 1 warning, 2 error.
    class Delegate
    {
    public:
        virtual ~Delegate();
        virtual void log(const char* text, const char* category, int severity) = 0;
    };

    // The category of messages that come from the path tracer.
    static constexpr const char* sdkCategory = "IRay SDK";

    LogMgr();
    LogMgr(const LogMgr&) = delete;
    LogMgr& operator=(const LogMgr&) = delete;
    virtual ~LogMgr();

    void addDelegate(const std::shared_ptr<Delegate>& delegate);
    // Removes the first registration of that delegate; false when it is not registered.
    bool removeDelegate(const std::shared_ptr<Delegate>& delegate);

    void message(const char* text, const char* category, int severity);
    void info(const char* text, const char* category = nullptr);
    void info(const std::string& text, const char* category = nullptr);
    void warning(const char* text, const char* category = nullptr);
    void warning(const std::string& text, const char* category = nullptr);
    void error(const char* text, const char* category = nullptr);
    void error(const std::string& text, const char* category = nullptr);

    // Becomes the path tracer's receiving logger at its warning level. The context is kept even when the
    // library offers no logging configuration (then false).
    bool attach(Context* context);
    void detach();

private:
    class Impl_;
    Impl_* impl_;
};

} // namespace IRay
} // namespace Qvx
