#pragma once

#include <functional>
#include <sstream>
#include <string>

namespace Qvx {

// A string stream that hands its whole text to `sink` once, when it is destroyed (or flushed).
class StreamLogger : public std::stringstream
{
public:
    using Sink = std::function<void(std::string)>;

    explicit StreamLogger(Sink sink);
    // The new stream takes over text and sink; the moved-from one is left empty and without sink.
    StreamLogger(StreamLogger&& other);
    StreamLogger(const StreamLogger&) = delete;
    StreamLogger& operator=(const StreamLogger&) = delete;
    ~StreamLogger() override;

    // Delivers the collected text when there is some and a sink, then clears it.
    void flush();

private:
    Sink sink_;
};

} // namespace Qvx
