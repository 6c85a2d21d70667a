/*
 * Collects text like a string stream and passes it to the sink on flush(), which the destructor
 * calls too.
 */
#include "log/src/StreamLogger.h"

namespace Qvx {

StreamLogger::StreamLogger(Sink sink)
    : sink_(std::move(sink))
{
}

StreamLogger::StreamLogger(StreamLogger&& other)
    : std::stringstream()
{
    std::stringstream::swap(other);
    sink_.swap(other.sink_);
}

StreamLogger::~StreamLogger()
{
    flush();
}

void StreamLogger::flush()
{
    std::string text = str();
    if (sink_ && !text.empty())
        sink_(std::move(text));
    str(std::string());
    // Resets the stream's error flags, which str() leaves as they are.
    clear();
}

} // namespace Qvx
