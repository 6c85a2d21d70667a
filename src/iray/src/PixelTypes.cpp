/*
 * Answers questions about pixel types and canvas kinds from two constant tables in which the
 * number itself is the row index. Each lookup checks the range first and returns its own fallback
 * for a number outside the table.
 */
#include "iray/src/PixelTypes.h"

#include <iterator>

namespace Qvx {
namespace IRay {

namespace {

struct PixelTypeRow
{
    const char* name;
    std::uint32_t bytes;
};

// Rows must stay in the order of the PixelTypes constants: Rgb_fp is 8, so row 8 holds its name
// and 12 bytes. A row inserted in the middle would shift every later type.
constexpr PixelTypeRow pixelTypes[] = {
    { "Sint8", 1 },
    { "Sint32", 4 },
    { "Rgb", 3 },
    { "Rgba", 4 },
    { "Rgbe", 4 },
    { "Rgbea", 5 },
    { "Rgb_16", 6 },
    { "Rgba_16", 8 },
    { "Rgb_fp", 12 },
    { "Float32", 4 },
    { "Float32<2>", 8 },
    { "Float32<3>", 12 },
    { "Float32<4>", 16 },
    { "Color", 16 },
};

struct CanvasKindRow
{
    const char* name;
    PixelType type;
};

// Indexed by canvas kind, so Irradiance (14) and Surface (19) must keep their rows.
constexpr CanvasKindRow canvasKinds[] = {
    { "result", PixelTypes::Rgba },
    { "result_fp", PixelTypes::Color },
    { "diffuse", PixelTypes::Rgba },
    { "specular", PixelTypes::Rgba },
    { "glossy", PixelTypes::Rgba },
    { "emission", PixelTypes::Rgba },
    { "shadow", PixelTypes::Rgba },
    { "alpha", PixelTypes::Rgba },
    { "depth", PixelTypes::Float32 },
    { "distance", PixelTypes::Float32 },
    { "State::parametric_uv", PixelTypes::Float32_4 },
    { "generated_material_id", PixelTypes::Sint32 },
    { "material_id", PixelTypes::Sint32 },
    { "object_id", PixelTypes::Sint32 },
    { "irradiance", PixelTypes::Rgb_fp },
    { "texture_coordinate[0]", PixelTypes::Rgb_fp },
    { "State::normal", PixelTypes::Rgb_fp },
    { "ambient_occlusion", PixelTypes::Float32 },
    { "normal", PixelTypes::Float32_3 },
    { "", PixelTypes::Rgba },
};

// The type is a signed int, so -1 has to be refused as well as 14, the first number past the end.
bool inPixelTable(PixelType type)
{
    return type >= 0 && type < PixelType(std::size(pixelTypes));
}

bool inKindTable(CanvasKind kind)
{
    return kind >= 0 && kind < CanvasKind(std::size(canvasKinds));
}

} // namespace

const char* pixelTypeName(PixelType type)
{
    return inPixelTable(type) ? pixelTypes[type].name : nullptr;
}

std::uint32_t bytesPerPixel(PixelType type)
{
    return inPixelTable(type) ? pixelTypes[type].bytes : 0;
}

PixelType canvasPixelType(CanvasKind kind)
{
    return inKindTable(kind) ? canvasKinds[kind].type : PixelTypes::Rgba;
}

const char* canvasName(CanvasKind kind)
{
    return inKindTable(kind) ? canvasKinds[kind].name : "result";
}

} // namespace IRay
} // namespace Qvx
