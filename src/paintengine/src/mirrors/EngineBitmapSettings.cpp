/*
 * Derives kinds and encodings from material channel types, and gives settings records one
 * canonical form to compare and hash. Neither sameSettings nor settingsKey normalises its input,
 * so records that spell the same settings differently match only once normalize has run on both.
 */
#include "paintengine/src/mirrors/EngineBitmapSettings.h"

namespace Qvx::PaintEngine {

int32_t channelKind(uint32_t channelType)
{
    switch (channelType) {
    case 0x1: // base colour
    case 0x4: // specular
    case 0x10: // emissive
    case 0x400: // transmissive
    case 0x1000000: // diffuse
        return 2;
    case 0x2: // height
    case 0x20: // displacement
        return 3;
    case 0x400000: // normal
        return 4;
    default:
        return 1;
    }
}

int32_t defaultEncoding(int32_t kind)
{
    return kind == 2 ? 1 : (kind == 4 ? 5 : 3);
}

int32_t encodingForData(int32_t kind, bool floatData)
{
    switch (kind) {
    case 2:
        return floatData ? 1 : 2;
    case 3:
        return floatData ? 3 : 4;
    case 4:
        return 6;
    default:
        return 3;
    }
}

bool dependsOnKind(const EngineBitmapSettings& s)
{
    return s.conversion == 0 || s.encoding == 0;
}

void normalizeAlpha(int32_t& a, int32_t& b)
{
    if (a == 3 || (a == 2 && b == 3)) {
        a = 3;
        b = 3;
    }
}

void normalizeCodes(int32_t& a, int32_t& b)
{
    if (a == 3)
        a = 1;
    if (b == 3)
        b = 1;
}

void normalize(EngineBitmapSettings& s)
{
    // Has to precede normalizeAlpha, which tests modeB: with mode 2 and modeA 2, modeB becomes 3
    // here and the pair ends as 3, 3.
    if (s.mode == 2)
        s.modeB = 3;
    normalizeCodes(s.conversion, s.encoding);
    normalizeAlpha(s.modeA, s.modeB);
}

bool sameSettings(const EngineBitmapSettings& x, const EngineBitmapSettings& y)
{
    // Testing only x for zero codes is enough, as both codes have already compared equal.
    return x.mode == y.mode && x.conversion == y.conversion && x.encoding == y.encoding && x.modeA == y.modeA
        && x.modeB == y.modeB && x.extra == y.extra
        && (x.channelKind == y.channelKind || (x.conversion != 0 && x.encoding != 0));
}

uint64_t settingsKey(const EngineBitmapSettings& s)
{
    const auto u = [](int32_t v) { return uint64_t(uint32_t(v)); };
    uint64_t key = u(s.mode) | (u(s.conversion) << 4) | (u(s.encoding) << 8) | (u(s.modeA) << 12) | (u(s.modeB) << 16)
        | (u(s.extra) << 20);
    // Mode 1, encoding 1, kind 2 and zeros elsewhere give 0x400101. Leaving the kind out otherwise
    // keeps the keys of records that sameSettings calls equal identical.
    if (dependsOnKind(s))
        key |= u(s.channelKind) << 21;
    return key;
}

} // namespace Qvx::PaintEngine
