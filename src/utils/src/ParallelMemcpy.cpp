/*
 * Copies memory with a plain memcpy or, for large ranges, in equal chunks on the global thread
 * pool. The caller blocks until the chunks are done, then copies the remainder itself. Chunk sizes
 * are multiples of 64, which the streaming loop relies on.
 */
#include "utils/src/ParallelMemcpy.h"

#include "utils/src/AlignedBuffer.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <numeric>
#include <vector>

namespace Qvx {

namespace {

// 64 bytes per step: four loads, four non-temporal stores, the source prefetched 512 bytes ahead.
void streamCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes)
{
    // Copies whole 64-byte steps only, so a remainder in `bytes` would be left out. The loads and
    // stores need both pointers 16-byte aligned and fault otherwise.
    for (std::size_t offset = 0; offset + 64 <= bytes; offset += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(src + offset + 512), _MM_HINT_NTA);
        const auto* s = reinterpret_cast<const __m128i*>(src + offset);
        auto* d = reinterpret_cast<__m128i*>(dst + offset);
        const __m128i a = _mm_load_si128(s);
        const __m128i b = _mm_load_si128(s + 1);
        const __m128i c = _mm_load_si128(s + 2);
        const __m128i e = _mm_load_si128(s + 3);
        _mm_stream_si128(d, a);
        _mm_stream_si128(d + 1, b);
        _mm_stream_si128(d + 2, c);
        _mm_stream_si128(d + 3, e);
    }
    // Streaming stores are weakly ordered: make them visible before the piece is reported done.
    _mm_sfence();
}

} // namespace

int parallelCopyPieceCount(std::size_t length, int threads)
{
    // One piece per 16 MiB, at least two.
    std::size_t pieces = length >> 24;
    if (pieces < 2)
        pieces = 2;
    const auto t = static_cast<std::size_t>(threads > 0 ? threads : 1);
    // Avoids a second round that would keep only some threads busy. 160 MiB gives 10 pieces: 8
    // threads reduce them to 8, while 4 threads keep 10, as 10 is not below 2 * 4.
    if (t < pieces && pieces < 2 * t)
        pieces = t;
    return static_cast<int>(pieces);
}

void parallelMemcpy(void* destination, const void* source, std::size_t length)
{
    if (length == 0)
        return;
    auto* dst = static_cast<std::uint8_t*>(destination);
    const auto* src = static_cast<const std::uint8_t*>(source);
    const int pieces = parallelCopyPieceCount(length, QThreadPool::globalInstance()->maxThreadCount());
    // Offsets that are multiples of 64 pass the alignment of the base pointers on to each piece.
    // With 1000 bytes in 2 pieces, 500 rounds down to 448, and the last 104 bytes are left for the
    // final memcpy. Under 128 bytes the chunk is 0 and that memcpy does everything.
    const std::size_t chunk = (length / static_cast<std::size_t>(pieces)) & ~std::size_t(63);
    // The OR has its low four bits clear only when both addresses are 16-byte aligned.
    const bool aligned = ((reinterpret_cast<std::uintptr_t>(dst) | reinterpret_cast<std::uintptr_t>(src)) & 15) == 0;

    if (chunk > 0) {
        std::vector<int> indices(static_cast<std::size_t>(pieces));
        std::iota(indices.begin(), indices.end(), 0);
        QtConcurrent::blockingMap(indices, [=](int index) {
            const std::size_t offset = static_cast<std::size_t>(index) * chunk;
            if (aligned)
                streamCopy(dst + offset, src + offset, chunk);
            else
                std::memcpy(dst + offset, src + offset, chunk);
        });
    }
    const std::size_t done = static_cast<std::size_t>(pieces) * chunk;
    if (done < length)
        std::memcpy(dst + done, src + done, length - done);
}

void copyMemory(void* destination, const void* source, std::size_t length)
{
    if (length >= ParallelCopyThreshold)
        parallelMemcpy(destination, source, length);
    else if (length > 0)
        std::memcpy(destination, source, length);
}

} // namespace Qvx
