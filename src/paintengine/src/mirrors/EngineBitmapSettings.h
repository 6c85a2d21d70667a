#pragma once

// The small rules that the engine's bitmap sources, its bitmap cache and the surface conversion share: the
// kind of a material channel, the default and derived encoding codes of a bitmap, and the normalisation,
// equality and cache key of a bitmap's settings record. Plain functions without state.

#include <cstdint>
#include <utility>

namespace Qvx::PaintEngine {

// How a bitmap is loaded and converted. A `conversion` or `encoding` of 0 is derived from `channelKind` by
// the user of the record; only then does `channelKind` take part in comparisons.
struct EngineBitmapSettings
{
    int32_t mode = 0;
    int32_t conversion = 0;
    int32_t encoding = 0;
    int32_t channelKind = 0;
    int32_t modeA = 0;
    int32_t modeB = 0;
    int32_t extra = 0;
};

// 2 colour channels (base colour, specular, emissive, transmissive, diffuse), 3 height and displacement,
// 4 normal, 1 every other channel type bit.
int32_t channelKind(uint32_t channelType);
// The same rule under the name the document side uses.
inline int32_t channelValueKind(uint32_t channelType)
{
    return channelKind(channelType);
}

int32_t defaultEncoding(int32_t kind);
int32_t encodingForData(int32_t kind, bool floatData);
bool dependsOnKind(const EngineBitmapSettings& settings);

void normalize(EngineBitmapSettings& settings);
void normalizeAlpha(int32_t& a, int32_t& b);
void normalizeCodes(int32_t& a, int32_t& b);

bool sameSettings(const EngineBitmapSettings& x, const EngineBitmapSettings& y);
// Only a hash: its bit fields overlap, so equal keys do not mean equal records (compare with sameSettings).
uint64_t settingsKey(const EngineBitmapSettings& settings);

} // namespace Qvx::PaintEngine
