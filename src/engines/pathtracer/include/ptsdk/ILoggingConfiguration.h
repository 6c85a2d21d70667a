#pragma once

#include "ptsdk/ILogger.h"

namespace ptsdk {

// The logging component: which messages the library produces and who receives them. Without a receiving
// logger messages are dropped. May be used from any thread.
class ILogging_configuration : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x11, 0x4c4f4700u); }

    // The logger is retained; null removes it.
    virtual void set_receiving_logger(ILogger* logger) = 0;
    // The current logger with a new reference, or null.
    virtual ILogger* get_receiving_logger() const = 0;
    // Levels above this one (see Message_severity) are not produced. 0 when the level is valid, -1 for a level
    // above MESSAGE_SEVERITY_DEBUG.
    virtual Sint32 set_log_level(Uint32 level) = 0;
    virtual Uint32 get_log_level() const = 0;
};

} // namespace ptsdk
