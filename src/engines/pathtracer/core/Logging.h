#pragma once

#include "ptsdk/Handle.h"
#include "ptsdk/ILoggingConfiguration.h"
#include "ptsdk/InterfaceImpl.h"

#include <atomic>
#include <mutex>
#include <string>

namespace ptsdk::core {

// The logging component. Any thread may log; the logger is taken under the lock and called outside it, so
// a logger may itself take a long time (or change the configuration) without blocking the others.
class Logging : public InterfaceImpl<ILogging_configuration>
{
public:
    void set_receiving_logger(ILogger* logger) override;
    ILogger* get_receiving_logger() const override;
    Sint32 set_log_level(Uint32 level) override;
    Uint32 get_log_level() const override;

    void log(Uint32 level, const char* category, const std::string& text) const;

private:
    mutable std::mutex mutex_;
    Handle<ILogger> logger_;
    std::atomic<Uint32> level_ { MESSAGE_SEVERITY_INFO };
};

} // namespace ptsdk::core
