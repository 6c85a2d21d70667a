#pragma once

// How the channels of one output map are combined: the colour transform of each destination channel, the pixel
// format the map is combined in on the GPU and written in, and which channels are dithered. Pure computation:
// no GL call, no message; any thread.

#include "data/src/Object.h"
#include "export/src/ExportConfig.h"
#include "export/src/MapID.h"
#include "oglutils/src/OglTexture.h"
#include "resourceexportpreset/src/DataExportChannel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Qvx {

// A source texture as the input resolution gives it; name 0 = none.
struct ResolvedInput
{
    GLuint texture = 0;
    OglUtils::OglTextureDesc desc;
};

// One channel of an output map with the texture of its source.
struct ResolvedChannel
{
    ExportData::DataExportChannel channel;
    ResolvedInput input;
};

// The transform of one destination channel. `matrix` is 5 x 5, column-major: row r is output component r
// (R, G, B, A, homogeneous), column c source component c (R, G, B, A, the constant 1). `srgb[i]` is -1 when
// output component i is converted from linear to sRGB as the map is written.
struct ChannelTransform
{
    std::array<float, 25> matrix {};
    std::array<int32_t, 4> srgb {};

    float at(int row, int column) const { return matrix[std::size_t(column * 5 + row)]; }
    float& at(int row, int column) { return matrix[std::size_t(column * 5 + row)]; }
};

// The channels of a map that take a height or normal source, to be dithered when reduced to 8 bits.
struct DitherSources
{
    bool any = false;
    uint8_t mask = 0; // bit i = channel position i
    GLenum componentType = 0; // the most precise type among the masked channels; meaningful only when `any`
};

struct OutputFormatDecision
{
    GLenum inputType = 0; // the most precise component type of all sources
    uint32_t channelCount = 0;
    OglUtils::OglFormatInfo fileFormat; // the pixels written to the file
    GLenum combineType = 0; // the map is combined on the GPU in this type, with fileFormat's count and flags
    uint8_t ditherMask = 0;
};

// The source of an exported channel.
MapID mapIdOf(const ExportData::DataExportChannel& channel);
// Destination 0..3 as given; anything else counts as 0.
int outputChannelIndex(int destination);
// Neither GL_FLOAT nor GL_HALF_FLOAT.
bool isIntegerComponentType(GLenum type);
// Fewer bytes per component, or the same size with only `b` floating point.
bool isLessPrecise(GLenum a, GLenum b);

ChannelTransform computeChannelTransform(const ExportData::DataExportChannel& channel, const Object& stack,
    const ResolvedInput& source, int destination, GLenum outputInternalFormat);
// Takes component `channelSrc` (1, 2, 3; anything else R) into `destination` (1, 2, 3; anything else R).
std::array<float, 25> channelSelectionMatrix(int channelSrc, int destination);
DitherSources normalSourcesMask(const std::vector<ResolvedChannel>& channels);
// The file pixels of a map of `parameters` whose sources are of `inputType` with `channelCount` channels.
OglUtils::OglFormatInfo exportPixelFormat(const ExportConfig& parameters, GLenum inputType, uint32_t channelCount);
OutputFormatDecision decideOutputFormat(const ExportConfig& parameters, const std::vector<ResolvedChannel>& channels);

} // namespace Qvx
