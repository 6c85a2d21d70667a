/*
 * Hands log messages to the one installed logger: log() drops what lies above the current level,
 * then takes its own reference to the logger and calls it with the lock released.
 */
#include "Logging.h"

namespace ptsdk::core {

void Logging::set_receiving_logger(ILogger* logger)
{
    if (logger != nullptr)
        logger->retain();
    Handle<ILogger> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = logger_;
        logger_ = logger;
    }
    // `old` releases the previous logger here, outside the lock.
}

ILogger* Logging::get_receiving_logger() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    Handle<ILogger> copy = logger_;
    return copy.extract();
}

Sint32 Logging::set_log_level(Uint32 level)
{
    if (level > MESSAGE_SEVERITY_DEBUG)
        return -1;
    level_ = level;
    return 0;
}

Uint32 Logging::get_log_level() const
{
    return level_;
}

void Logging::log(Uint32 level, const char* category, const std::string& text) const
{
    // Larger numbers are less severe; dropping a message here costs an atomic read and no lock.
    if (level > level_)
        return;
    Handle<ILogger> logger(get_receiving_logger());
    if (logger)
        logger->message(level, category, text.c_str());
}

} // namespace ptsdk::core
