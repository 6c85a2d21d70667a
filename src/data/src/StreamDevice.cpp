#include "data/src/StreamDevice.h"

#include <QIODevice>

namespace Qvx {
namespace Stream {
namespace details {

std::streamsize QIODevice_Device::read(char* buffer, std::streamsize count)
{
    if (!device_)
        return -1;
    const qint64 got = device_->read(buffer, count);
    return got <= 0 ? -1 : static_cast<std::streamsize>(got);
}

std::streamsize QIODevice_Device::write(const char* bytes, std::streamsize count)
{
    // A negative count would corrupt the stream buffer's put area, and bytes left behind are dropped by the next
    // seek: hand everything over or fail, so that the failure shows in the stream state.
    std::streamsize done = 0;
    while (!*failed_ && device_ && done < count) {
        const qint64 written = device_->write(bytes + done, count - done);
        if (written <= 0)
            break;
        done += static_cast<std::streamsize>(written);
    }
    if (done < count) {
        *failed_ = true;
        throw std::ios_base::failure("QIODevice write failed");
    }
    return done;
}

std::streampos QIODevice_Device::seek(boost::iostreams::stream_offset offset, std::ios_base::seekdir origin)
{
    if (!device_ || *failed_)
        return std::streampos(-1);
    qint64 target = offset;
    if (origin == std::ios_base::cur)
        target = device_->pos() + offset;
    else if (origin == std::ios_base::end)
        target = device_->size() + offset;
    if (target < 0 || !device_->seek(target))
        return std::streampos(-1);
    return std::streampos(device_->pos());
}

} // namespace details
} // namespace Stream
} // namespace Qvx
