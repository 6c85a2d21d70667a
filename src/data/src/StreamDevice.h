#pragma once

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/positioning.hpp>
#include <boost/iostreams/stream.hpp>
#include <boost/iostreams/stream_buffer.hpp>
#include <ios>
#include <memory>

class QIODevice;

namespace Qvx {
namespace Stream {
namespace details {

/// Seekable boost iostreams device forwarding to a Qt I/O device, so that the codecs' standard streams can
/// read and write archive entries, files and buffers. It never closes or deletes the Qt device: whoever
/// opened the device closes it.
///
/// Reading returns the device's count, -1 (error or no more data) ending the stream. Writes are handed over
/// whole: a device that refuses bytes raises std::ios_base::failure, which the stream turns into its bad state.
/// The failure sticks: the stream buffer swallows errors of the flush it makes before a seek, so every later
/// write and seek fails too, and a failed seek returns position -1, which the stream turns into its fail
/// state. Writers can therefore rely on the stream state after seeking and flushing.
class QIODevice_Device
{
public:
    using char_type = char;
    using category = boost::iostreams::seekable_device_tag;

    explicit QIODevice_Device(QIODevice* device)
        : device_(device)
        , failed_(std::make_shared<bool>(false))
    {
    }

    QIODevice* device() const { return device_; }

    std::streamsize read(char* buffer, std::streamsize count);
    std::streamsize write(const char* bytes, std::streamsize count);
    std::streampos seek(boost::iostreams::stream_offset offset, std::ios_base::seekdir origin);

private:
    QIODevice* device_;
    // Shared by the copies the stream machinery makes of the device.
    std::shared_ptr<bool> failed_;
};

} // namespace details

/// Standard input-and-output stream over a Qt I/O device (4096-byte buffer shared by reading and writing).
using QIODeviceStream = boost::iostreams::stream<details::QIODevice_Device>;
/// Standard stream buffer over a Qt I/O device.
using QIODeviceStreamBuffer = boost::iostreams::stream_buffer<details::QIODevice_Device>;

} // namespace Stream
} // namespace Qvx
