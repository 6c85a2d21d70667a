#pragma once

#include "log/src/StreamLogger.h"

#include <functional>
#include <string>

namespace Qvx {

// The logger object of a library that does not know the log manager. Statements write into a stream
// opened on it; the text reaches the callback when the stream dies. Without a callback, messages are
// discarded.
class Logger
{
public:
    enum LogSeverity
    {
        Info = 0,
        Warning = 1,
        Error = 2,
    };
    using Callback = std::function<void(LogSeverity severity, std::string source, std::string message)>;

    // Streams already open keep the callback they were opened with.
    void setCallback(const Callback& callback);

    StreamLogger stream(LogSeverity severity, const std::string& source) const;
    StreamLogger info(const std::string& source = std::string()) const { return stream(Info, source); }
    StreamLogger warning(const std::string& source = std::string()) const { return stream(Warning, source); }
    StreamLogger error(const std::string& source = std::string()) const { return stream(Error, source); }

private:
    Callback callback_;
};

} // namespace Qvx
