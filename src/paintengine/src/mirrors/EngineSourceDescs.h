#pragma once

// The descriptions a source image is cached and keyed under: a bitmap at a size bound and format, one output
// of a procedural package with its tweak values, the result of a referenced stack with its levels, or a plain
// colour. Each kind has its equality (floats ordered: a NaN never equals) and its 64-bit hash, combined the
// way boost::hash_combine does on 64-bit size_t (floats as their bit patterns, -0 as +0). Plain values.

#include "paintengine/src/mirrors/EngineSourceFormat.h"
#include "paintengine/src/mirrors/EngineSourceKeyBase.h"

#include <Eigen/Core>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {

class EngineBitmapEntryHandle;
struct EngineBitmapLoadContext;

struct EngineBitmapDesc
{
    std::string url; // the bitmap resource's URL, bytes
    int32_t width = -1;
    int32_t height = -1;
    EngineSourceFormat format;

    // The bitmap's cache entry: the cached one of an equal description, else the resource loaded at the size
    // bound and converted into a new entry; none for an empty URL, a URL that names no image, or an image that
    // loads nothing (then logged). EngineBitmapCacheEntry.h.
    EngineBitmapEntryHandle decode(const EngineBitmapLoadContext& context) const;
    // The bitmap entries' names for the size bound.
    int32_t loadWidth() const { return width; }
    int32_t loadHeight() const { return height; }
};

// One tweak of a procedural render: the input, its value words, and the key of the source feeding an image
// input (then the words do not count).
struct EngineProceduralTweakValue
{
    uint32_t inputId = 0;
    std::array<uint32_t, 4> words { 0, 0, 0, 0 };
    EngineSourceKeyPtr image;
};

struct EngineProceduralDesc
{
    std::string url;
    uint32_t outputId = 0;
    uint32_t alphaOutputId = 0; // 0: no separate alpha output
    std::vector<EngineProceduralTweakValue> tweaks;
    EngineSourceFormat format;
};

struct EngineReferenceSourceDesc
{
    uint64_t nodeId = 0;
    uint32_t nodeVersion = 0;
    uint64_t nodeTag = 0;
    int32_t layout = 0;
    int32_t colorSpace = 0;
    int32_t alphaType = 0;
    // Levels: input minimum and maximum, gamma, output minimum and maximum, three floats each.
    std::array<float, 15> levels {};
    int32_t clamp = 0;
    int32_t alphaMatte = 0;
};

// A plain colour with opacity.
using EngineUniformDesc = Eigen::Matrix<float, 4, 1, Eigen::DontAlign, 4, 1>;

bool sourceDescEquals(const EngineBitmapDesc& a, const EngineBitmapDesc& b);
bool sourceDescEquals(const EngineProceduralDesc& a, const EngineProceduralDesc& b);
bool sourceDescEquals(const EngineReferenceSourceDesc& a, const EngineReferenceSourceDesc& b);
bool sourceDescEquals(const EngineUniformDesc& a, const EngineUniformDesc& b);

uint64_t sourceDescHash(const EngineBitmapDesc& d);
uint64_t sourceDescHash(const EngineProceduralDesc& d);
uint64_t sourceDescHash(const EngineReferenceSourceDesc& d);
uint64_t sourceDescHash(const EngineUniformDesc& d);

} // namespace Qvx::PaintEngine
