/*
 * Brings a pixel format into one canonical form and compares and hashes it. Equality and hash read
 * the fields as they stand, so formats meant to share an image must go through normalize first.
 */
#include "paintengine/src/mirrors/EngineSourceFormat.h"

#include "paintengine/src/mirrors/EngineBitmapSettings.h"

namespace Qvx::PaintEngine {

// The same rules as the bitmap settings' channel kinds and encodings, under the source format's names.
int32_t channelSemantic(uint32_t channelType)
{
    return channelKind(channelType);
}

int32_t defaultColorSpace(int32_t semantic)
{
    return defaultEncoding(semantic);
}

int32_t colorSpaceFor(int32_t semantic, bool isFloat)
{
    return encodingForData(semantic, isFloat);
}

void EngineSourceFormat::normalize()
{
    // Set before normalizeAlpha runs, so that it sees the dropped target alpha.
    if (layout == 2)
        targetAlphaType = 3;
    normalizeCodes(sourceColorSpace, targetColorSpace);
    normalizeAlpha(sourceAlphaType, targetAlphaType);
}

bool EngineSourceFormat::operator==(const EngineSourceFormat& o) const
{
    return layout == o.layout && sourceColorSpace == o.sourceColorSpace && targetColorSpace == o.targetColorSpace
        && sourceAlphaType == o.sourceAlphaType && targetAlphaType == o.targetAlphaType && mipmapped == o.mipmapped
        && ((sourceColorSpace != 0 && targetColorSpace != 0) || semantic == o.semantic);
}

uint64_t EngineSourceFormat::hash() const
{
    auto wide = [](int32_t v) { return uint64_t(int64_t(v)); };
    // For example, layout 1 with both colour spaces 3, both alpha types 3 and no mipmaps gives
    // 0x33331.
    uint64_t h = wide(layout) | wide(sourceColorSpace) << 4 | wide(targetColorSpace) << 8 | wide(sourceAlphaType) << 12
        | wide(targetAlphaType) << 16 | wide(mipmapped) << 20;
    // Same condition as in operator==, so equal formats hash alike.
    if (sourceColorSpace == 0 || targetColorSpace == 0)
        h |= wide(semantic) << 21;
    return h;
}

} // namespace Qvx::PaintEngine
