#pragma once

// The names the baking side shares: its log channels, the parameters a bake preparation treats apart, the
// texture-set member of the user's normal map, and the bakers of the mesh maps in the order the baking document
// walks them. Constants: any thread.

#include "baking/src/BakingParameterIds.h"
#include "log/src/LogManager.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace Qvx::Baking {

// "Baking": the bake preparation (invalid baker types, missing high-poly scenes or cages).
extern const LogChannel kBakingLog;
// "Baker Tweaks View": the baker parameter views and their delegate.
extern const LogChannel kBakerTweaksViewLog;
// "Processing Context": the baking context (meshes and cage).
extern const LogChannel kProcessingContextLog;
// "Baking dialog".
extern const LogChannel kBakingDialogLog;
// "Baking Document": the baking project document.
extern const LogChannel kBakingDocumentLog;
// "NormalMapProperties": the normal-map properties of the baking parameters.
extern const LogChannel kNormalMapPropertiesLog;
// " Baker common parameters view", leading blank included.
extern const LogChannel kBakerCommonParametersViewLog;
// "Baker map definition view": the per-map baking definition view.
extern const LogChannel kBakerMapDefinitionViewLog;

// Not given to the baker: its text becomes the process-wide high-poly mesh-name suffix (meshNameSuffixes()[1]).
constexpr char kHighPolySuffixParameter[] = "CustomTweaks.Hp_Suffix_Identifier";
// Not given to the baker: its text becomes the process-wide low-poly mesh-name suffix (meshNameSuffixes()[0]).
constexpr char kLowPolySuffixParameter[] = "CustomTweaks.Lp_Suffix_Identifier";
// The texture-set member holding the user's own normal map, watched with "additionalMaps".
constexpr char kNormalMapBitmapMember[] = "normalMapBitmap";

struct MapBaker
{
    // A mesh-map usage (MeshMapUsage of the document model).
    std::int32_t usage;
    QByteArray bakerId;
};

// The bakers of the mesh maps, in the order the baking document creates their definitions: Normal (6) from
// "GLMapBakerManager.NormalFromDetail", World space normal (3), ID (0), Ambient occlusion (1), Curvature (2),
// Position (4), Thickness (5).
extern const std::array<MapBaker, 7> kMapBakers;

} // namespace Qvx::Baking
