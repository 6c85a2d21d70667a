#include "baking/src/MeshNames.h"

#include <QByteArray>
#include <cstring>

namespace Qvx::Baking {

SuffixPair& meshNameSuffixes()
{
    static SuffixPair pair = [] {
        SuffixPair made(new QString[2] { QStringLiteral("_low"), QStringLiteral("_high") },
            [](QString* strings) { delete[] strings; });
        return made;
    }();
    return pair;
}

QStringRef meshBaseName(const QString& name, const QString& lowSuffix, const QString& highSuffix)
{
    const auto firstOf = [&name](const QString& suffix) {
        const int at = name.indexOf(suffix, 0, Qt::CaseSensitive);
        return at < 0 ? name.size() : at;
    };
    const int low = firstOf(lowSuffix);
    const int high = firstOf(highSuffix);
    if (low < high)
        return name.leftRef(low);
    if (high < low)
        return name.leftRef(high);
    return name.leftRef(name.size());
}

std::uint32_t murmurHash3(const char* data, std::size_t length, std::uint32_t seed)
{
    constexpr std::uint32_t c1 = 0xcc9e2d51u;
    constexpr std::uint32_t c2 = 0x1b873593u;
    const auto rotl = [](std::uint32_t x, int r) { return (x << r) | (x >> (32 - r)); };
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    std::uint32_t h = seed;
    const std::size_t blocks = length / 4;
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::uint8_t* b = bytes + i * 4;
        std::uint32_t k
            = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        k *= c1;
        k = rotl(k, 15);
        k *= c2;
        h ^= k;
        h = rotl(h, 13);
        h = h * 5u + 0xe6546b64u;
    }
    const std::uint8_t* tail = bytes + blocks * 4;
    std::uint32_t k = 0;
    switch (length & 3u) {
    case 3:
        k ^= std::uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= std::uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = rotl(k, 15);
        k *= c2;
        h ^= k;
    }
    h ^= std::uint32_t(length);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

std::uint32_t meshMatchKey(const SuffixPair& suffixes, const QString& name)
{
    const QString low = suffixes ? suffixes.data()[0] : QString();
    const QString high = suffixes ? suffixes.data()[1] : QString();
    const QByteArray utf8 = meshBaseName(name, low, high).toUtf8();
    // The bytes up to the first NUL, as a C string would give them.
    return murmurHash3(utf8.constData(), std::strlen(utf8.constData()));
}

} // namespace Qvx::Baking
