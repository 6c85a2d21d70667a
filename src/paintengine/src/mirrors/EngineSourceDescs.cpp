/*
 * Defines when two source descriptions count as the same and gives each kind a matching hash. A
 * hash covers the same fields as its equality, so equal descriptions hash alike as long as the
 * format's and image's own hash and equality agree. A field added to a hash must also enter the
 * equality, or equal descriptions would hash apart; one missing from the equality lets different
 * renders pass as one.
 */
#include "paintengine/src/mirrors/EngineSourceDescs.h"

#include <boost/container_hash/hash.hpp>
#include <cstring>

namespace Qvx::PaintEngine {

namespace {

static_assert(sizeof(std::size_t) == 8, "source hashes are 64-bit");

// The bit pattern, with -0 folded onto +0 so that equal colours hash alike.
uint32_t floatBits(float f)
{
    if (f == 0.0f)
        return 0;
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

void combineBytes(std::size_t& seed, const std::string& bytes)
{
    // The cast fixes the sign, so byte 0xE9 hashes as -23 whether plain char is signed or not.
    for (char c : bytes)
        boost::hash_combine(seed, static_cast<signed char>(c));
}

} // namespace

bool sourceDescEquals(const EngineBitmapDesc& a, const EngineBitmapDesc& b)
{
    return a.format == b.format && a.url == b.url && a.width == b.width && a.height == b.height;
}

bool sourceDescEquals(const EngineProceduralDesc& a, const EngineProceduralDesc& b)
{
    if (a.url != b.url || a.outputId != b.outputId || a.alphaOutputId != b.alphaOutputId
        || a.tweaks.size() != b.tweaks.size())
        return false;
    // Tweaks are compared by position: the same values in another order make a different
    // description.
    for (std::size_t i = 0; i < a.tweaks.size(); ++i) {
        const EngineProceduralTweakValue& x = a.tweaks[i];
        const EngineProceduralTweakValue& y = b.tweaks[i];
        // Past this check both tweaks have an image or neither has, so testing x.image alone is
        // enough to read y.image below.
        if (x.inputId != y.inputId || bool(x.image) != bool(y.image))
            return false;
        if (x.image ? !x.image->equals(*y.image) : x.words != y.words)
            return false;
    }
    return a.format == b.format;
}

bool sourceDescEquals(const EngineReferenceSourceDesc& a, const EngineReferenceSourceDesc& b)
{
    return a.nodeId == b.nodeId && a.nodeVersion == b.nodeVersion && a.nodeTag == b.nodeTag && a.layout == b.layout
        && a.colorSpace == b.colorSpace && a.alphaType == b.alphaType && a.levels == b.levels && a.clamp == b.clamp
        && a.alphaMatte == b.alphaMatte;
}

bool sourceDescEquals(const EngineUniformDesc& a, const EngineUniformDesc& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

uint64_t sourceDescHash(const EngineBitmapDesc& d)
{
    std::size_t seed = d.format.hash();
    boost::hash_combine(seed, uint32_t(d.width));
    boost::hash_combine(seed, uint32_t(d.height));
    combineBytes(seed, d.url);
    return seed;
}

uint64_t sourceDescHash(const EngineProceduralDesc& d)
{
    std::size_t seed = d.format.hash();
    boost::hash_combine(seed, d.outputId);
    boost::hash_combine(seed, d.alphaOutputId);
    for (const EngineProceduralTweakValue& t : d.tweaks) {
        // A tweak is hashed by itself and then folded in as one value. With an image the words are
        // left out, just as the comparison ignores them.
        std::size_t v = t.inputId;
        if (t.image) {
            boost::hash_combine(v, t.image->hash());
        } else {
            for (uint32_t w : t.words)
                boost::hash_combine(v, w);
        }
        boost::hash_combine(seed, v);
    }
    combineBytes(seed, d.url);
    return seed;
}

uint64_t sourceDescHash(const EngineReferenceSourceDesc& d)
{
    std::size_t seed = d.nodeId;
    boost::hash_combine(seed, d.nodeVersion);
    boost::hash_combine(seed, d.nodeTag);
    boost::hash_combine(seed, d.layout);
    boost::hash_combine(seed, d.colorSpace);
    boost::hash_combine(seed, d.alphaType);
    // Levels go through floatBits because the comparison takes 0 and -0 as equal; hashing raw bits
    // would split such a pair.
    for (float f : d.levels)
        boost::hash_combine(seed, floatBits(f));
    boost::hash_combine(seed, d.clamp);
    boost::hash_combine(seed, d.alphaMatte);
    return seed;
}

uint64_t sourceDescHash(const EngineUniformDesc& d)
{
    // Components enter in index order, so position matters: (1, 0, 0, 1) and (0, 1, 0, 1) feed
    // different sequences.
    std::size_t seed = 0;
    for (int i = 0; i < 4; ++i)
        boost::hash_combine(seed, floatBits(d[i]));
    return seed;
}

} // namespace Qvx::PaintEngine
