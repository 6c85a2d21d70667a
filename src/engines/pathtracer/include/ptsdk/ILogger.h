#pragma once

#include "ptsdk/IInterface.h"

namespace ptsdk {

// Message levels, most severe first. A message is produced only when its level is at most the configured
// log level.
enum Message_severity : Uint32
{
    MESSAGE_SEVERITY_FATAL = 0,
    MESSAGE_SEVERITY_ERROR = 1,
    MESSAGE_SEVERITY_WARNING = 2,
    MESSAGE_SEVERITY_INFO = 3,
    MESSAGE_SEVERITY_VERBOSE = 4,
    MESSAGE_SEVERITY_DEBUG = 5,
};

// A receiver of the library's messages, implemented by the caller. The library calls it from any of its
// threads, also several at once.
class ILogger : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x10, 0x4c4f4700u); }

    virtual void message(Uint32 level, const char* module_category, const char* message) = 0;
};

} // namespace ptsdk
