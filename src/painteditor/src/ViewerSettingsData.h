#pragma once

// The display settings of a project: how the paint editor's viewport shows it. One tree of records per
// project, stored in "editor/viewersettings.ini"; the member names below are the stored format, and the dock,
// the viewport and the views reach the records by those names through Object handles.
//
// Like the paint document classes, each record lists its members once, as F(type, name, class default, flags)
// in declaration order; the header expands the list into members, the source file into the reflection table.
// The ten records share this header so that tables and members cannot drift apart.
//
// Records are used on the GUI thread; each reflection record is built once, safely from any thread.

#include "data/src/DataObjectModel.h"
#include "paintdata/src/DataTweaks.h"

#include <cstdint>

namespace Qvx {

// What the viewport shows; indexes "perModeData".
enum ViewerMode : std::int32_t
{
    Solo = 0, // one channel of the edited texture set alone (SettingsSolo)
    AdditionalMap = 1, // one mesh map, or an image (SettingsAdditionalMap)
    Material = 2, // the lit material (SettingsMaterial)
};

// Solo-channel values that exist only for the viewer, beside the single channel-type bits.
inline constexpr std::uint32_t MaskChannel = 0x80000000u; // the mask of the edited layer
// The combined normal of the normal channel (0x400000), the height channel (0x2) and the mesh.
inline constexpr std::uint32_t NormalHeightMeshChannel = 0x80400002u;

// "source_channel" of DisplacementTessellationData.
enum DisplacementSourceChannel : std::int32_t
{
    DisplacementSourceChannel_Height = 0,
    DisplacementSourceChannel_Displacement = 1,
};

// "subdiv_mode" of DisplacementTessellationData.
enum TessellationMode : std::int32_t
{
    TessellationMode_Uniform = 0,
    TessellationMode_EdgeLength = 1,
};

} // namespace Qvx

#define QVX_VIEWER_SETTINGS_MEMBER_(Type, name, value, flags) Type name = value;
#define QVX_VIEWER_SETTINGS_FIELD_(Type, name, value, flags) QVX_DATA_FIELD_FLAGS(name, flags)
#define QVX_VIEWER_SETTINGS_MEMBERS(FIELDS) FIELDS(QVX_VIEWER_SETTINGS_MEMBER_)
#define QVX_VIEWER_SETTINGS_DESCRIPTOR(Class, FIELDS)                                                                  \
    QVX_DATA_DESCRIPTOR(Class, ::Qvx::PaintData::DataObjectBase, FIELDS(QVX_VIEWER_SETTINGS_FIELD_))

// clang-format off
#define QVX_SETTINGS_SOLO_FIELDS_(F) \
    F(bool, unlit, true, 0) \
    F(std::uint32_t, channelType, 0u, 0) \
    F(bool, enableScale, false, 0) \
    F(std::uint32_t, scale, 2u, 0) \
    F(bool, enableColors, false, 0) \
    F(::Qvx::PaintData::Float3, positiveColor, ::Qvx::PaintData::Float3(0.f, 1.f, 0.f), 0) \
    F(::Qvx::PaintData::Float3, negativeColor, ::Qvx::PaintData::Float3(1.f, 0.f, 0.f), 0)

#define QVX_SETTINGS_ADDITIONAL_MAP_FIELDS_(F) \
    F(std::int32_t, meshMapUsage, 0, 0) \
    F(::Qvx::PaintData::ByteArray, resourceImageUrl, {}, 0)

#define QVX_DISPLACEMENT_TESSELLATION_FIELDS_(F) \
    F(::Qvx::DisplacementSourceChannel, source_channel, ::Qvx::DisplacementSourceChannel_Height, 0) \
    F(float, scale, 0.f, 0) \
    F(::Qvx::TessellationMode, subdiv_mode, ::Qvx::TessellationMode_Uniform, 0) \
    F(float, subdiv_count, 1.f, 0) \
    F(float, max_length, 64.f, 0) \
    F(bool, enable, true, 0)

#define QVX_SHADER_DATA_FIELDS_(F) \
    F(::Qvx::PaintData::ByteArray, name, {}, 0) \
    F(::Qvx::PaintData::ByteArray, shaderUrl, {}, ::Qvx::PaintData::FieldFlag_ResourceUrl) \
    F(::Qvx::PaintData::DataPointerArray<::Qvx::PaintData::DataTweakBase>, tweaks, {}, 0) \
    F(::Qvx::PaintData::DataPointer<::Qvx::DisplacementTessellationData>, dispTess, {}, 0)

#define QVX_SETTINGS_MATERIAL_FIELDS_(F) \
    F(::Qvx::PaintData::DataPointerArray<::Qvx::ShaderData>, shaders, {}, 0) \
    F(::Qvx::PaintData::ByteArray, cubemapUrl, {}, ::Qvx::PaintData::FieldFlag_ResourceUrl) \
    F(float, cubemapRotation, 0.f, 0) \
    F(float, cubemapOpacity, 0.f, 0) \
    F(float, exposure, 1.f, 0) \
    F(float, cubemapBlur, 35.f, 0) \
    F(bool, shadows, false, 0) \
    F(std::uint32_t, shadowmode, 2u, 0) \
    F(float, shadowopacity, 100.f, 0)

#define QVX_SETTINGS_TOOL_PREVIEW_FIELDS_(F) \
    F(float, stencilOpacity, 0.25f, 0) \
    F(float, particleSizeCoef, 0.25f, 0) \
    F(float, particleOpacity, 0.5f, 0) \
    F(bool, hideStencilWhenPainting, true, 0) \
    F(bool, enableWireframe, false, 0) \
    F(::Qvx::PaintData::Float3, wireframeColor, ::Qvx::PaintData::Float3(0.937f, 0.306f, 0.208f), 0) \
    F(float, wireframeOpacity, 0.4f, 0)

#define QVX_SETTINGS_CAMERA_FRAME_FIELDS_(F) \
    F(bool, enableCameraFrame, true, 0) \
    F(float, cameraFrameOpacity, 0.25f, 0)

#define QVX_SETTINGS_SYMMETRY_FIELDS_(F) \
    F(std::uint32_t, type, 0u, 0) \
    F(std::uint32_t, mirrorAxis, 0u, 0) \
    F(::Qvx::PaintData::Float3, mirrorOffsets, ::Qvx::PaintData::Float3(0.f, 0.f, 0.f), 0) \
    F(std::uint32_t, radialAxis, 2u, 0) \
    F(::Qvx::PaintData::Float3, radialPoint, ::Qvx::PaintData::Float3(0.f, 0.f, 0.f), 0) \
    F(std::uint32_t, radialDuplicationCount, 5u, 0) \
    F(float, radialAngleSpan, 6.2831855f, 0) \
    F(::Qvx::PaintData::Float3, color, ::Qvx::PaintData::Float3(1.f, 0.f, 0.f), 0)

#define QVX_SETTINGS_SAMPLING_FIELDS_(F) \
    F(std::int32_t, lodBias, 0, 0) \
    F(std::int32_t, anisotropy, 2, 0)

#define QVX_VIEWER_SETTINGS_DATA_FIELDS_(F) \
    F(std::uint32_t, currentMode, 2u, 0) \
    F(::Qvx::PaintData::DataPointerArray<::Qvx::PaintData::DataObjectBase>, perModeData, {}, 0) \
    F(::Qvx::PaintData::DataPointer<::Qvx::PaintData::DataObjectBase>, toolPreview, {}, 0) \
    F(::Qvx::PaintData::DataPointer<::Qvx::SettingsCameraFrame>, cameraFrameSettings, {}, 0) \
    F(::Qvx::PaintData::DataPointer<::Qvx::SettingsSymmetry>, symmetrySettings, {}, 0) \
    F(::Qvx::PaintData::DataPointer<::Qvx::SettingsSampling>, samplingSettings, {}, 0)

// The ten records in the order of their registration, X(class, field list).
#define QVX_VIEWER_SETTINGS_CLASSES_(X) \
    X(SettingsSolo, QVX_SETTINGS_SOLO_FIELDS_) \
    X(SettingsAdditionalMap, QVX_SETTINGS_ADDITIONAL_MAP_FIELDS_) \
    X(SettingsMaterial, QVX_SETTINGS_MATERIAL_FIELDS_) \
    X(SettingsToolPreview, QVX_SETTINGS_TOOL_PREVIEW_FIELDS_) \
    X(SettingsCameraFrame, QVX_SETTINGS_CAMERA_FRAME_FIELDS_) \
    X(ViewerSettingsData, QVX_VIEWER_SETTINGS_DATA_FIELDS_) \
    X(DisplacementTessellationData, QVX_DISPLACEMENT_TESSELLATION_FIELDS_) \
    X(ShaderData, QVX_SHADER_DATA_FIELDS_) \
    X(SettingsSymmetry, QVX_SETTINGS_SYMMETRY_FIELDS_) \
    X(SettingsSampling, QVX_SETTINGS_SAMPLING_FIELDS_)
// clang-format on

namespace Qvx {

#define QVX_VIEWER_SETTINGS_CLASS_(Class, FIELDS)                                                                      \
    class Class : public ::Qvx::PaintData::DataObjectBase                                                              \
    {                                                                                                                  \
        QVX_DATA_CLASS(Class)                                                                                          \
        QVX_VIEWER_SETTINGS_MEMBERS(FIELDS)                                                                            \
    };

// Declared so that a record holds the ones it points to; the order of definition follows what holds what.
QVX_VIEWER_SETTINGS_CLASS_(SettingsSolo, QVX_SETTINGS_SOLO_FIELDS_)
QVX_VIEWER_SETTINGS_CLASS_(SettingsAdditionalMap, QVX_SETTINGS_ADDITIONAL_MAP_FIELDS_)
// "enable", "source_channel", "scale", "subdiv_mode", "subdiv_count" and "max_length" of one shader instance.
QVX_VIEWER_SETTINGS_CLASS_(DisplacementTessellationData, QVX_DISPLACEMENT_TESSELLATION_FIELDS_)
// One shader instance of the material mode; texture sets name it by its index in "shaders" ("shaderId").
QVX_VIEWER_SETTINGS_CLASS_(ShaderData, QVX_SHADER_DATA_FIELDS_)
QVX_VIEWER_SETTINGS_CLASS_(SettingsMaterial, QVX_SETTINGS_MATERIAL_FIELDS_)
QVX_VIEWER_SETTINGS_CLASS_(SettingsToolPreview, QVX_SETTINGS_TOOL_PREVIEW_FIELDS_)
QVX_VIEWER_SETTINGS_CLASS_(SettingsCameraFrame, QVX_SETTINGS_CAMERA_FRAME_FIELDS_)
// "type" 0 off, 1 mirror (the symmetry tool defines further values); axes 0 X, 1 Y, 2 Z.
QVX_VIEWER_SETTINGS_CLASS_(SettingsSymmetry, QVX_SETTINGS_SYMMETRY_FIELDS_)
// "lodBias" and "anisotropy" are indices of the dock's choice lists.
QVX_VIEWER_SETTINGS_CLASS_(SettingsSampling, QVX_SETTINGS_SAMPLING_FIELDS_)
// The root. "perModeData" holds one record per ViewerMode, in mode order; "toolPreview" a SettingsToolPreview.
QVX_VIEWER_SETTINGS_CLASS_(ViewerSettingsData, QVX_VIEWER_SETTINGS_DATA_FIELDS_)

#undef QVX_VIEWER_SETTINGS_CLASS_

} // namespace Qvx
