/*
 * Works out how source textures are packed into one output map: a colour matrix and an sRGB flag
 * for a destination channel, and the component types of the file and of the combining pass.
 * computeChannelTransform composes its matrix step by step, each new step multiplied on the left.
 * decideOutputFormat finds the most precise source type, asks exportPixelFormat what the file will
 * hold, and turns to normalSourcesMask only when the file is less precise than the sources.
 */
#include "export/src/ExportChannelMixing.h"

#include "datautils/src/ChannelPresenter.h"
#include "export/src/ExportConstants.h"
#include "image/src/PixelFormat.h"
#include "resources/src/SurfaceExporter.h"

#include <QByteArray>
#include <cstdlib>

namespace Qvx {

namespace {

using Matrix = std::array<float, 25>;

constexpr uint32_t kHeight = 0x2, kDisplacement = 0x20, kNormal = 0x400000;
constexpr uint32_t kUserChannels = 0x3FC000;
constexpr int kSrgb8Format = 0;

// Row 0, column 4 is element 4 * 5 + 0 = 20, the constant added to red.
float& cell(Matrix& m, int row, int column)
{
    return m[std::size_t(column * 5 + row)];
}

Matrix identity()
{
    Matrix m {};
    for (int i = 0; i < 5; ++i)
        cell(m, i, i) = 1.f;
    return m;
}

// The product a * b applies b first and a second, which is why computeChannelTransform passes each
// new step as `a`.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix out {};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            float sum = 0.f;
            for (int k = 0; k < 5; ++k)
                sum += a[std::size_t(k * 5 + r)] * b[std::size_t(c * 5 + k)];
            cell(out, r, c) = sum;
        }
    return out;
}

// Scales R, G and B by `scale` and adds `offset`; alpha and the homogeneous row stay.
Matrix affineRgb(float scale, float offset)
{
    Matrix m = identity();
    for (int i = 0; i < 3; ++i) {
        cell(m, i, i) = scale;
        cell(m, i, 4) = offset;
    }
    return m;
}

// The three colour rows carry the same weights, so R, G and B all hold the luminance and any of
// them can be selected afterwards. The weights add up to 1, so white stays 1; alpha passes
// through.
Matrix luminance()
{
    Matrix m {};
    for (int r = 0; r < 3; ++r) {
        cell(m, r, 0) = 0.299f;
        cell(m, r, 1) = 0.587f;
        cell(m, r, 2) = 0.114f;
    }
    cell(m, 3, 3) = 1.f;
    cell(m, 4, 4) = 1.f;
    return m;
}

int bytesPerComponent(GLenum type)
{
    return int(OglUtils::componentSize(type));
}

bool isFloatType(GLenum type)
{
    return type == GL_FLOAT || type == GL_HALF_FLOAT;
}

// Walks from the first element and moves on only to a strictly more precise one: ties keep the earlier.
template <typename Range, typename TypeOf> GLenum mostPrecise(const Range& range, TypeOf typeOf)
{
    // Keeps the placeholder 0 in `best` from being compared as if it were a component type. An
    // empty range returns that 0.
    bool first = true;
    GLenum best = 0;
    for (const auto& element : range) {
        const GLenum type = typeOf(element);
        if (first || isLessPrecise(best, type))
            best = type;
        first = false;
    }
    return best;
}

GLenum sourceType(const ResolvedChannel& c)
{
    return OglUtils::internalFormatInfo(c.input.desc.internalFormat).type;
}

bool userChannelSrgbRule(uint32_t channelType, const Object& stack)
{
    // The variable counts by being set, whatever its value; channel types outside kUserChannels
    // never reach the format lookup.
    if (!std::getenv("QVX_LIMNEX_SRGB_USER_CHANNEL_EXPORT") || !(channelType & kUserChannels))
        return false;
    // A stack without that channel has no format to read: it is not an sRGB8 channel.
    if (stack.isNull())
        return false;
    try {
        return ChannelPresenter::createForType(int(channelType), stack).format() == kSrgb8Format;
    } catch (...) {
        // A channel that cannot be read counts as not sRGB instead of stopping the export.
        return false;
    }
}

Image::PixelFormat adjustedToBitDepth(Image::PixelFormat format, uint32_t bitDepth)
{
    using namespace Image;
    // Depth 0, the ExportConfig default, and values above 3 leave the format as the writer chose
    // it.
    if (bitDepth < 1 || bitDepth > 3)
        return format;
    switch (format) {
    case LUM8:
    case LUM16:
    case LUM32F:
        return bitDepth == 1 ? LUM8 : bitDepth == 2 ? LUM16 : LUM32F;
    case RGBA8:
    case RGBA16:
    case RGBA32F:
        return bitDepth == 1 ? RGBA8 : bitDepth == 2 ? RGBA16 : RGBA32F;
    // Only 8 bits keeps the BGRA order; the deeper choices change to the RGBA formats.
    case BGRA8:
        return bitDepth == 1 ? BGRA8 : bitDepth == 2 ? RGBA16 : RGBA32F;
    // Formats outside the families above, such as RGB8, LUMA8 or UNKNOWN, come back unchanged
    // whatever depth was asked for.
    default:
        return format;
    }
}

OglUtils::OglFormatInfo glFormatOf(Image::PixelFormat format)
{
    using namespace Image;
    OglUtils::OglFormatInfo info;
    const int bytes = bytesPerChannel(format);
    const bool floating = format == LUM16F || format == LUMA16F || format == RGB16F || format == RGBA16F
        || format == LUM32F || format == LUMA32F || format == RGB32F || format == RGBA32F;
    if (bytes == 2)
        info.type = floating ? GL_HALF_FLOAT : GL_UNSIGNED_SHORT;
    else if (bytes == 4 && floating)
        info.type = GL_FLOAT;
    else
        info.type = GL_UNSIGNED_BYTE;
    info.count = uint32_t(channelCount(format));
    // The flags are looked up through an internal format, which is derived from the type and
    // count, so both must be filled in before this line.
    info.flags = OglUtils::internalFormatInfo(OglUtils::internalFormatFor(info)).flags;
    return info;
}

// The image pixel format of `count` components of `type`; UNKNOWN for other types or counts.
Image::PixelFormat pixelFormatOf(GLenum type, uint32_t count)
{
    using namespace Image;
    if (count < 1 || count > 4)
        return UNKNOWN;
    static const PixelFormat byType[4][4] = {
        { LUM8, LUMA8, RGB8, RGBA8 },
        { LUM16, LUMA16, RGB16, RGBA16 },
        { LUM16F, LUMA16F, RGB16F, RGBA16F },
        { LUM32F, LUMA32F, RGB32F, RGBA32F },
    };
    int row = -1;
    switch (type) {
    case GL_UNSIGNED_BYTE:
        row = 0;
        break;
    case GL_UNSIGNED_SHORT:
        row = 1;
        break;
    case GL_HALF_FLOAT:
        row = 2;
        break;
    case GL_FLOAT:
        row = 3;
        break;
    default:
        return UNKNOWN;
    }
    // Indexed by type, then by component count less one: GL_HALF_FLOAT with 3 components reads
    // byType[2][2], RGB16F.
    return byType[row][count - 1];
}

} // namespace

MapID mapIdOf(const ExportData::DataExportChannel& channel)
{
    return MapID(channel.mapIdType.value, QByteArray(channel.mapId.data(), static_cast<int>(channel.mapId.size())));
}

int outputChannelIndex(int destination)
{
    return destination >= 0 && destination <= 3 ? destination : 0;
}

bool isIntegerComponentType(GLenum type)
{
    return !isFloatType(type);
}

// GL_UNSIGNED_SHORT is less precise than GL_HALF_FLOAT although both take 2 bytes, and
// GL_HALF_FLOAT is less precise than GL_FLOAT by size. Equal types give false both ways, which is
// how mostPrecise keeps the earlier element on a tie.
bool isLessPrecise(GLenum a, GLenum b)
{
    const int sa = bytesPerComponent(a), sb = bytesPerComponent(b);
    if (sa != sb)
        return sa < sb;
    return isFloatType(b) && !isFloatType(a);
}

std::array<float, 25> channelSelectionMatrix(int channelSrc, int destination)
{
    // Multiplied on the left of another matrix, this copies that matrix's row `source`, constant
    // offset included, into row `target` and leaves the other three component rows zero.
    Matrix s {};
    const int source = channelSrc >= 1 && channelSrc <= 3 ? channelSrc : 0;
    const int target = destination >= 1 && destination <= 3 ? destination : 0;
    cell(s, target, source) = 1.f;
    cell(s, 4, 4) = 1.f;
    return s;
}

ChannelTransform computeChannelTransform(const ExportData::DataExportChannel& channel, const Object& stack,
    const ResolvedInput& source, int destination, GLenum outputInternalFormat)
{
    const OglUtils::OglFormatInfo sourceFormat = OglUtils::internalFormatInfo(source.desc.internalFormat);
    const OglUtils::OglFormatInfo combineFormat = OglUtils::internalFormatInfo(outputInternalFormat);
    const MapID mapId = mapIdOf(channel);
    const int channelSrc = channel.channelSrc.value;
    const uint32_t channelType = mapId.isChannel() ? uint32_t(mapId.channelType()) : 0u;
    const bool isSigned = mapId.isChannel() && (channelType == kHeight || channelType == kDisplacement);

    Matrix m = identity();
    // Integer textures store signed values as 0..1, so they are first expanded to -1..1: 0.25
    // becomes -0.5. Float sources already hold the signed value and skip this.
    if (isSigned && isIntegerComponentType(sourceFormat.type))
        m = multiply(affineRgb(2.f, -1.f), m);
    // Must follow the expansion, so that the weights act on signed values. A source of one or two
    // components has no RGB to weight.
    if (sourceFormat.count > 2 && channelSrc == ChannelSource::Luminance)
        m = multiply(luminance(), m);
    // Packs signed values back into 0..1 for an integer target: -0.5 becomes 0.25. From integer to
    // integer the two steps cancel out; from float to integer only this one applies.
    if (isSigned && isIntegerComponentType(combineFormat.type))
        m = multiply(affineRgb(0.5f, 0.5f), m);
    // Selection comes last because the earlier steps work on the source's components, while this
    // one moves the chosen component to its destination.
    m = multiply(channelSelectionMatrix(channelSrc, destination), m);

    ChannelTransform transform;
    transform.matrix = m;
    if (mapId.isChannel()) {
        // The second component of a two-component source is treated as alpha.
        const bool readsAlpha = channelSrc == ChannelSource::Alpha || (channelSrc == 1 && sourceFormat.count == 2);
        const bool colour = channelType == 0x1 || channelType == 0x4 || channelType == 0x10 || channelType == 0x400
            || channelType == 0x1000000;
        // Alpha and float targets stay linear. Channel type 0x1 read from red into destination 2
        // of an 8-bit map sets srgb[2] to -1 and leaves the other entries 0.
        if ((colour || userChannelSrgbRule(channelType, stack)) && !readsAlpha
            && isIntegerComponentType(combineFormat.type))
            transform.srgb[std::size_t(outputChannelIndex(destination))] = -1;
    }
    return transform;
}

DitherSources normalSourcesMask(const std::vector<ResolvedChannel>& channels)
{
    DitherSources result;
    std::vector<const ResolvedChannel*> masked;
    // The mask has eight bits, so channels from position 8 on are never marked.
    for (std::size_t i = 0; i < channels.size() && i < 8; ++i) {
        const MapID mapId = mapIdOf(channels[i].channel);
        bool normal = false;
        switch (mapId.type()) {
        case MapIdType::DocumentChannel:
            normal = mapId.channelType() == int32_t(kHeight) || mapId.channelType() == int32_t(kNormal);
            break;
        case MapIdType::VirtualMap:
            normal = isNormalConvertedMap(mapId);
            break;
        case MapIdType::MeshMap:
            normal = mapId.toUInt() == 3 || mapId.toUInt() == 6;
            break;
        default:
            break;
        }
        if (normal) {
            // Sources at positions 0 and 2 give the mask 1 + 4 = 5.
            result.mask = uint8_t(result.mask | (1u << i));
            masked.push_back(&channels[i]);
        }
    }
    result.any = result.mask != 0;
    if (result.any)
        result.componentType = mostPrecise(masked, [](const ResolvedChannel* c) { return sourceType(*c); });
    return result;
}

OglUtils::OglFormatInfo exportPixelFormat(const ExportConfig& parameters, GLenum inputType, uint32_t channelCount)
{
    Image::PixelFormat chosen = Image::UNKNOWN;
    if (parameters.extension() == QLatin1String("psd")) {
        // The sources do not influence this format, but bitDepth still does: depth 1 turns it into
        // RGBA8 and depth 3 into RGBA32F.
        chosen = Image::RGBA16;
    } else {
        const Image::PixelFormat inputFormat = pixelFormatOf(inputType, channelCount);
        // With no matching input format, as for more than four channels, `chosen` stays UNKNOWN
        // and the writer is not asked.
        if (inputFormat != Image::UNKNOWN)
            chosen = SurfaceExporter::writtenPixelFormat(inputFormat, parameters.extension());
    }
    return glFormatOf(adjustedToBitDepth(chosen, parameters.bitDepth));
}

OutputFormatDecision decideOutputFormat(const ExportConfig& parameters, const std::vector<ResolvedChannel>& channels)
{
    OutputFormatDecision decision;
    decision.inputType = mostPrecise(channels, sourceType);
    // Counts the output map's channels, not the components of their source textures: three grey
    // sources make a three-component file.
    decision.channelCount = uint32_t(channels.size());
    decision.fileFormat = exportPixelFormat(parameters, decision.inputType, decision.channelCount);
    decision.combineType = decision.fileFormat.type;
    if (isLessPrecise(decision.fileFormat.type, decision.inputType)) {
        const DitherSources sources = normalSourcesMask(channels);
        // Dithering needs the precision that the file lacks, so the map is then combined in the
        // type of the masked sources. An 8-bit file with 8-bit colour in positions 0 to 2 and a
        // 16-bit height in position 3 is combined as GL_UNSIGNED_SHORT with mask 8. Only the
        // masked sources set the type: a float colour beside that height would not raise it.
        if (bytesPerComponent(decision.fileFormat.type) == 1 && sources.any && parameters.dithering != 0) {
            decision.combineType = sources.componentType;
            decision.ditherMask = sources.mask;
        }
    }
    return decision;
}

} // namespace Qvx
