#pragma once

#include <QIODevice>
#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/positioning.hpp>
#include <boost/iostreams/stream.hpp>
#include <ios>

namespace Qvx {
namespace Stream {
namespace details {

// A seekable boost iostreams device over a Qt I/O device (not owned), so that stream-based readers and
// writers can work on archive entries and other Qt devices.
class QIODevice_Device
{
public:
    using char_type = char;
    using category = boost::iostreams::seekable_device_tag;

    explicit QIODevice_Device(QIODevice* device)
        : device_(device)
    {
    }

    std::streamsize read(char* buffer, std::streamsize count) { return device_->read(buffer, count); }
    std::streamsize write(const char* bytes, std::streamsize count) { return device_->write(bytes, count); }
    std::streampos seek(boost::iostreams::stream_offset offset, std::ios_base::seekdir origin)
    {
        qint64 position = offset;
        if (origin == std::ios_base::cur)
            position = device_->pos() + offset;
        else if (origin == std::ios_base::end)
            position = device_->size() + offset;
        device_->seek(position);
        return device_->pos();
    }

private:
    QIODevice* device_;
};

} // namespace details

// An std::iostream over a Qt device: `Qvx::Stream::QIODeviceStream stream(details::QIODevice_Device(&file));`
using QIODeviceStream = boost::iostreams::stream<details::QIODevice_Device>;

} // namespace Stream
} // namespace Qvx
