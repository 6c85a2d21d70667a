#pragma once

// Enumerations of the paint document. Every enumeration is a plain 32-bit integer counted from 0; each
// enumerator is named after its enumeration, an underscore and the value, and these names are also what
// scripts see. Declaring an enumeration through QVX_PAINTDATA_ENUM gives it its name table in the same
// breath, so the two cannot drift.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Qvx {
namespace PaintData {

// Name table of an enumeration; specialised by QVX_PAINTDATA_ENUM.
template <typename E> struct DataEnumNames;

// The enumerator name of a value ("DataBlendingMode_Normal"); an empty string for a value outside the enumeration.
template <typename E> const char* enumeratorName(E value)
{
    using Names = DataEnumNames<E>;
    const auto index = static_cast<std::int64_t>(value);
    return index >= 0 && index < Names::count ? Names::names[index] : "";
}

// The value whose enumerator name is the given one, none for an unknown name.
template <typename E> std::optional<E> enumeratorFromName(std::string_view name)
{
    using Names = DataEnumNames<E>;
    for (std::int32_t i = 0; i < Names::count; ++i) {
        if (name == Names::names[i]) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

#define QVX_PAINTDATA_ENUMERATOR_(E, N) E##_##N,
#define QVX_PAINTDATA_ENUMERATOR_NAME_(E, N) #E "_" #N,

// QVX_PAINTDATA_ENUM(Name, LIST) with LIST(X, E) expanding X(E, Value) once per value, in value order.
#define QVX_PAINTDATA_ENUM(E, LIST)                                                                                    \
    enum E : std::int32_t                                                                                              \
    {                                                                                                                  \
        LIST(QVX_PAINTDATA_ENUMERATOR_, E)                                                                             \
    };                                                                                                                 \
    template <> struct DataEnumNames<E>                                                                                \
    {                                                                                                                  \
        static constexpr const char* names[] = { LIST(QVX_PAINTDATA_ENUMERATOR_NAME_, E) };                            \
        static constexpr std::int32_t count = static_cast<std::int32_t>(sizeof(names) / sizeof(names[0]));             \
    };

// clang-format off
#define QVX_DATA_CHANNEL_FORMAT_(X, E) \
    X(E, sRGB8) X(E, L8) X(E, RGB8) X(E, L16) X(E, RGB16) X(E, L16F) X(E, RGB16F) X(E, L32F) X(E, RGB32F)
#define QVX_DATA_BLENDING_MODE_(X, E) \
    X(E, Disable) X(E, Replace) X(E, Normal) X(E, Darken) X(E, Multiply) X(E, ColorBurn) X(E, LinearBurn) \
    X(E, Lighten) X(E, Screen) X(E, ColorDodge) X(E, LinearDodge) X(E, Overlay) X(E, SoftLight) X(E, HardLight) \
    X(E, VividLight) X(E, LinearLight) X(E, PinLight) X(E, Difference) X(E, Exclusion) X(E, Tint) \
    X(E, Saturation) X(E, Color) X(E, Value) X(E, Divide) X(E, InverseDivide) X(E, Passthru) X(E, NM_Combine) \
    X(E, NM_Oriented) X(E, NM_InverseOriented) X(E, Subtract) X(E, InverseSubtract) X(E, AddSub)
#define QVX_DATA_MASK_INITIAL_(X, E) X(E, None) X(E, All)
#define QVX_DATA_COLOR_SPACE_(X, E) \
    X(E, Auto) X(E, Linear) X(E, sRGB) X(E, Passthru) X(E, SNorm) X(E, NormalXYZRight) X(E, NormalXYZLeft)
#define QVX_DATA_ALPHA_TYPE_(X, E) X(E, Auto) X(E, Premultiplied) X(E, Straight) X(E, None)
#define QVX_DATA_LEVELS_CLAMP_(X, E) X(E, None) X(E, InputSaturate)
#define QVX_DATA_BRUSH_ALIGNMENT_(X, E) X(E, Camera) X(E, Tangent) X(E, UV) X(E, TangentWrap) X(E, CameraPlane)
#define QVX_DATA_BRUSH_FILTERING_(X, E) X(E, HQ) X(E, FastSharp)
#define QVX_DATA_BRUSH_SIZE_SPACE_(X, E) X(E, Viewport) X(E, Object) X(E, Texture)
#define QVX_DATA_EMITTER_PHYSICS_SOURCE_(X, E) X(E, Camera) X(E, NearPos)
#define QVX_DATA_KEY_TYPE_(X, E) X(E, Vertex) X(E, BezierHandlePre) X(E, BezierHandlePost)
#define QVX_DATA_VIEW_TYPE_(X, E) X(E, 2D) X(E, 3D)
#define QVX_DATA_SOURCE_MODE_(X, E) X(E, UNKNOWN) X(E, MATERIAL) X(E, SINGLE_CHANNEL)
#define QVX_DATA_ALPHA_MATTE_(X, E) X(E, Passthru) X(E, ExtractAlpha) X(E, MatteWithDefaultColor)
#define QVX_DATA_NORMAL_MAP_SYSCOORD_(X, E) X(E, RightHanded) X(E, LeftHanded)
#define QVX_DATA_TANGENT_SPACE_MODE_(X, E) X(E, PerVertex) X(E, PerFragment)
#define QVX_DATA_PADDING_MODE_(X, E) X(E, DilationUV) X(E, Dilation3D)
#define QVX_DATA_ADDITIONAL_MAP_USAGE_(X, E) \
    X(E, ID) X(E, AO) X(E, Curvature) X(E, Normal_WS) X(E, Position) X(E, Thickness)
#define QVX_DATA_LAYER_COLOR_TAG_(X, E) \
    X(E, None) X(E, Red) X(E, Orange) X(E, Yellow) X(E, Olive) X(E, Green) X(E, Blue) X(E, Purple)
#define QVX_DATA_PROJECTION_(X, E) \
    X(E, UV) X(E, 3D_Planar) X(E, 3D_Cube) X(E, 3D_Spherical) X(E, 3D_Cylindrical) X(E, 3D_Cylindrical_Caps) \
    X(E, Identity)
#define QVX_DATA_PROJECTION_3D_WRAP_(X, E) X(E, None) X(E, Repeat)
#define QVX_DATA_IMAGE_FILTERING_(X, E) X(E, BilinearFastSharp) X(E, Nearest) X(E, BilinearHQ)
#define QVX_DATA_SAMPLING_WRAP_(X, E) \
    X(E, UClamp0VClamp0) X(E, URepeatVClamp0) X(E, UClamp0VRepeat) X(E, URepeatVRepeat)
#define QVX_DATA_COMPARE_OPERAND_(X, E) X(E, LayerDestination) X(E, LayerSource) X(E, Value) X(E, Destination)
#define QVX_DATA_COMPARE_OPERATION_(X, E) X(E, CloseTo) X(E, Lower) X(E, Greater)
#define QVX_DATA_ERASER_MODE_(X, E) X(E, SetAlphaTo0) X(E, ComposePasstrhu)
#define QVX_DATA_DECAL_GRANULARITY_(X, E) X(E, Polygon) X(E, Triangle) X(E, Element) X(E, UVChunk)
// clang-format on

// Texture format of a channel (`format` of a channel). L: one component, RGB: three; the number is the bits
// per component; F: floating point; sRGB8: 8-bit RGB in sRGB encoding.
QVX_PAINTDATA_ENUM(DataChannelFormat, QVX_DATA_CHANNEL_FORMAT_)
// How a layer, action or folder is combined with what lies below it.
QVX_PAINTDATA_ENUM(DataBlendingMode, QVX_DATA_BLENDING_MODE_)
// Initial content of a mask: empty (None) or full (All).
QVX_PAINTDATA_ENUM(DataMaskInitial, QVX_DATA_MASK_INITIAL_)
QVX_PAINTDATA_ENUM(DataColorSpace, QVX_DATA_COLOR_SPACE_)
QVX_PAINTDATA_ENUM(DataAlphaType, QVX_DATA_ALPHA_TYPE_)
QVX_PAINTDATA_ENUM(DataLevelsClamp, QVX_DATA_LEVELS_CLAMP_)
QVX_PAINTDATA_ENUM(DataBrushAlignment, QVX_DATA_BRUSH_ALIGNMENT_)
QVX_PAINTDATA_ENUM(DataBrushFiltering, QVX_DATA_BRUSH_FILTERING_)
QVX_PAINTDATA_ENUM(DataBrushSizeSpace, QVX_DATA_BRUSH_SIZE_SPACE_)
QVX_PAINTDATA_ENUM(DataEmitterPhysicsSource, QVX_DATA_EMITTER_PHYSICS_SOURCE_)
QVX_PAINTDATA_ENUM(DataKeyType, QVX_DATA_KEY_TYPE_)
// The view a stroke or a decal hit was made in: the 2D texture view or the 3D view.
QVX_PAINTDATA_ENUM(DataViewType, QVX_DATA_VIEW_TYPE_)
// Whether a source gives a whole material or a single channel.
QVX_PAINTDATA_ENUM(DataSourceMode, QVX_DATA_SOURCE_MODE_)
// What a reference source does with the referenced alpha.
QVX_PAINTDATA_ENUM(DataAlphaMatte, QVX_DATA_ALPHA_MATTE_)
// Coordinate convention of the tangent-space normal maps: right-handed ("OpenGL") or left-handed ("DirectX").
QVX_PAINTDATA_ENUM(DataNormalMapSyscoord, QVX_DATA_NORMAL_MAP_SYSCOORD_)
QVX_PAINTDATA_ENUM(DataTangentSpaceMode, QVX_DATA_TANGENT_SPACE_MODE_)
// How texture content is padded past the UV islands.
QVX_PAINTDATA_ENUM(DataPaddingMode, QVX_DATA_PADDING_MODE_)
// Which mesh map an additional map of a texture set is (the tangent-space normal map has its own member).
QVX_PAINTDATA_ENUM(DataAdditionalMapUsage, QVX_DATA_ADDITIONAL_MAP_USAGE_)
// Colour tag of a layer in the layer stack.
QVX_PAINTDATA_ENUM(DataLayerColorTag, QVX_DATA_LAYER_COLOR_TAG_)
// How the sources of a fill are mapped onto the mesh.
QVX_PAINTDATA_ENUM(DataProjection, QVX_DATA_PROJECTION_)
// Whether a 3D projection is cropped to its shape (None) or extends outside it (Repeat).
QVX_PAINTDATA_ENUM(DataProjection3DWrap, QVX_DATA_PROJECTION_3D_WRAP_)
QVX_PAINTDATA_ENUM(DataImageFiltering, QVX_DATA_IMAGE_FILTERING_)
// Repetition of images in U and V.
QVX_PAINTDATA_ENUM(DataSamplingWrap, QVX_DATA_SAMPLING_WRAP_)
QVX_PAINTDATA_ENUM(DataCompareOperand, QVX_DATA_COMPARE_OPERAND_)
QVX_PAINTDATA_ENUM(DataCompareOperation, QVX_DATA_COMPARE_OPERATION_)
QVX_PAINTDATA_ENUM(DataEraserMode, QVX_DATA_ERASER_MODE_)
// What one hit of a geometry fill selects.
QVX_PAINTDATA_ENUM(DataDecalGranularity, QVX_DATA_DECAL_GRANULARITY_)

// Bit-flag enumerations keep one entry per bit, in the order in which their names are joined.
struct DataFlagName
{
    std::uint32_t bit;
    const char* name;
};

// The names of the bits of the mask that the table knows, in table order, joined with ",".
template <std::size_t N> std::string joinFlagNames(const DataFlagName (&table)[N], std::uint32_t mask)
{
    std::string names;
    for (const DataFlagName& entry : table) {
        if (mask & entry.bit) {
            if (!names.empty()) {
                names += ',';
            }
            names += entry.name;
        }
    }
    return names;
}

// The mask named by a ","-joined list of names of the table; none when a name is unknown. An empty text is 0.
template <std::size_t N>
std::optional<std::uint32_t> flagMaskFromNames(const DataFlagName (&table)[N], std::string_view names)
{
    std::uint32_t mask = 0;
    if (names.empty()) {
        return mask;
    }
    for (;;) {
        const std::size_t comma = names.find(',');
        const std::string_view name = names.substr(0, comma);
        bool known = false;
        for (const DataFlagName& entry : table) {
            if (name == entry.name) {
                mask |= entry.bit;
                known = true;
                break;
            }
        }
        if (!known) {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        names = names.substr(comma + 1);
    }
    return mask;
}

// Graph inputs that painting drives, a bit set held in the UInt `strokeWires` of a procedural source.
enum DataProceduralWire : std::int32_t
{
    DataProceduralWire_Time = 1,
    DataProceduralWire_Index = 2,
    DataProceduralWire_Random = 4,
    DataProceduralWire_RandomPerStroke = 8,
    DataProceduralWire_OutputSize = 16,
    DataProceduralWire_IndexStartRand = 32,
};

inline constexpr DataFlagName proceduralWireNames[] = {
    { DataProceduralWire_Time, "DataProceduralWire_Time" },
    { DataProceduralWire_Index, "DataProceduralWire_Index" },
    { DataProceduralWire_Random, "DataProceduralWire_Random" },
    { DataProceduralWire_RandomPerStroke, "DataProceduralWire_RandomPerStroke" },
    { DataProceduralWire_OutputSize, "DataProceduralWire_OutputSize" },
    { DataProceduralWire_IndexStartRand, "DataProceduralWire_IndexStartRand" },
};

// Bits of the UInt `tags` of an action.
enum DataActionTag : std::int32_t
{
    DataActionTag_PostEffect = 1,
    DataActionTag_PreEffect = 2,
    DataActionTag_Generator = 4,
};

inline constexpr DataFlagName actionTagNames[] = {
    { DataActionTag_PostEffect, "DataActionTag_PostEffect" },
    { DataActionTag_PreEffect, "DataActionTag_PreEffect" },
    { DataActionTag_Generator, "DataActionTag_Generator" },
};

// Label and four-letter code of a blending mode, as source texts of the translation context "BlendingMode"
// (the edit layer translates them). Empty texts for a value outside the enumeration.
struct DataBlendingModeLabels
{
    const char* label;
    const char* shortLabel;
};
DataBlendingModeLabels blendingModeLabels(DataBlendingMode mode);

} // namespace PaintData
} // namespace Qvx
