#pragma once

// The pixel types and canvas kinds of render canvases: type names as the renderer reads them, bytes per pixel,
// the canvas name and pixel type of each kind. Tables only; callable from any thread.

#include <cstdint>

namespace Qvx {
namespace IRay {

using PixelType = int;
using CanvasKind = int;

namespace PixelTypes {
constexpr PixelType Sint8 = 0;
constexpr PixelType Sint32 = 1;
constexpr PixelType Rgb = 2;
constexpr PixelType Rgba = 3;
constexpr PixelType Rgbe = 4;
constexpr PixelType Rgbea = 5;
constexpr PixelType Rgb_16 = 6;
constexpr PixelType Rgba_16 = 7;
constexpr PixelType Rgb_fp = 8;
constexpr PixelType Float32 = 9;
constexpr PixelType Float32_2 = 10;
constexpr PixelType Float32_3 = 11;
constexpr PixelType Float32_4 = 12;
constexpr PixelType Color = 13;
} // namespace PixelTypes

namespace CanvasKinds {
constexpr CanvasKind Result = 0;
constexpr CanvasKind ResultFp = 1;
constexpr CanvasKind Irradiance = 14;
// Every canvas built over an image surface; its pixel type comes from the surface.
constexpr CanvasKind Surface = 19;
} // namespace CanvasKinds

// Null for a value outside the table.
const char* pixelTypeName(PixelType type);
// 0 for a value outside the table.
std::uint32_t bytesPerPixel(PixelType type);
// Rgba for a kind outside the table.
PixelType canvasPixelType(CanvasKind kind);
// "result" for a kind outside the table; "" for surface canvases.
const char* canvasName(CanvasKind kind);

} // namespace IRay
} // namespace Qvx
