/*
 * Turns a mesh name into a 32-bit match key by cutting it at a suffix and hashing what is left,
 * with one shared suffix pair behind it.
 */
#include "baking/src/MeshNames.h"

#include "utils/src/MurmurHash.h"

#include <QByteArray>
#include <cstring>

namespace Qvx::Baking {

SuffixPair& meshNameSuffixes()
{
    static SuffixPair pair = [] {
        // The pair is an array, so it carries its own deleter; the default one would call plain
        // delete.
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
    // For "Head_low_01" low is 4 and high is the full length 11, so "Head" is returned. Equal
    // positions, as when neither suffix occurs, keep the whole name.
    if (low < high)
        return name.leftRef(low);
    if (high < low)
        return name.leftRef(high);
    return name.leftRef(name.size());
}

std::uint32_t murmurHash3(const char* data, std::size_t length, std::uint32_t seed)
{
    return murmurHash3_x86_32(data, length, seed);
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
