#pragma once

// The names under which the baker property bags declare, read and write their parameters. Every module that looks
// a parameter up by name uses these, so a bag and its readers can never drift apart. Constants: any thread.

#include <string>

namespace Qvx::Baking {

// Common to every map baker.
constexpr char kOutputSizeParameter[] = "AbstractMapBaker.OutputSize";
constexpr char kUvMaxParameter[] = "AbstractMapBaker.UVMax";
constexpr char kUvSetParameter[] = "AbstractMapBaker.UVSet";
constexpr char kUdimNumberParameter[] = "AbstractMapBaker.UDIMNumber";
constexpr char kApplyDiffusionParameter[] = "AbstractMapBaker.ApplyDiffusion";
constexpr char kDilationWidthParameter[] = "AbstractMapBaker.DilationWidth";

// The high-to-low-poly (detail) bakers.
constexpr char kHiPolyMeshParameter[] = "HiPolyMesh";
constexpr char kUseLowPolyAsHighPolyParameter[] = "UseLowPolyAsHighPoly";
constexpr char kUseCageParameter[] = "UseCage";
constexpr char kCageMeshParameter[] = "CageMesh";
constexpr char kMaxHeightParameter[] = "MaxHeight";
constexpr char kMaxDepthParameter[] = "MaxDepth";
constexpr char kRelativeScaleParameter[] = "RelativeScale";
constexpr char kSkewCorrectionParameter[] = "SkewCorrection";
constexpr char kInvertSkewCorrectionParameter[] = "InvertSkewCorrection";
constexpr char kSkewMapParameter[] = "SkewMap";
constexpr char kSmoothNormalsParameter[] = "SmoothNormals";
constexpr char kIgnoreBackfaceParameter[] = "IgnoreBackface";
constexpr char kFilterMethodParameter[] = "FilterMethod";
constexpr char kSubSamplingParameter[] = "SubSampling";

// Particular map kinds.
constexpr char kCurvatureMultiplierParameter[] = "CurvatureMapBaker.CurvMult";
constexpr char kCurvatureEnableSeamsParameter[] = "CurvatureMapBaker.EnableSeams";
constexpr char kCurvaturePerVertexParameter[] = "CurvatureMapBaker.PerVertex";
constexpr char kCurvatureSeamsPowerParameter[] = "CurvatureMapBaker.SeamsPower";
constexpr char kNormalMapParameter[] = "NormalMap";
// The curvature baker's world-space flag; the ambient-occlusion bag has its own name for the same key.
constexpr char kNormalWorldSpaceParameter[] = "NormalWP";
constexpr char kAoNormalWorldSpaceParameter[] = "NormalWP";
constexpr char kInvertGreenParameter[] = "InvertGreen";
constexpr char kAttenuationParameter[] = "Attenuation";
constexpr char kSecondaryRayCountParameter[] = "NbSecondary";
constexpr char kMinDistanceParameter[] = "MinDistance";
constexpr char kMaxDistanceParameter[] = "MaxDistance";
constexpr char kMaxDistanceRelativeScaleParameter[] = "MaxDistanceRelativeScale";
constexpr char kDistributionParameter[] = "Distribution";
constexpr char kSpreadParameter[] = "Spread";
constexpr char kFilterMethodSecondaryParameter[] = "FilterMethodSecondary";
constexpr char kIgnoreBackfaceSecondaryParameter[] = "IgnoreBackfaceSecondary";
constexpr char kColorSourceParameter[] = "ColorSource";
constexpr char kColorGeneratorParameter[] = "ColorGenerator";
constexpr char kIntensityParameter[] = "Intensity";
constexpr char kSoftSaturateParameter[] = "SoftSaturate";
// The curvature-from-mesh baker's range; the distance bakers' automatic normalisation has its own name.
constexpr char kMaximizeRangeParameter[] = "MaximizeRange";
constexpr char kAutomaticNormalizationParameter[] = "MaximizeRange";
constexpr char kResultTypeParameter[] = "ResultType";
constexpr char kTextureFileNameParameter[] = "TextureFileName";
constexpr char kHighPolyUvSetParameter[] = "HighPolyUVSet";
constexpr char kFilteringModeParameter[] = "FilteringMode";
constexpr char kBakeTypeParameter[] = "BakeType";
constexpr char kAxisParameter[] = "Axis";
constexpr char kModeParameter[] = "Mode";
constexpr char kNormalizationParameter[] = "Normalization";
constexpr char kNormalizationScaleParameter[] = "NormalizationScale";
constexpr char kConstDirectionParameter[] = "ConstDirection";
constexpr char kDirectionMapParameter[] = "DirectionMap";
constexpr char kWorldDirectionXParameter[] = "WorldDirectionX";
constexpr char kWorldDirectionYParameter[] = "WorldDirectionY";
constexpr char kWorldDirectionZParameter[] = "WorldDirectionZ";
// Set by the application side on the position baker; the position bag itself declares "Axis".
constexpr char kPositionMapBakerAxisParameter[] = "PositionMapBaker.Axis";

// The log category of the GPU bakers' shader compile and link checks.
extern const std::string kBakingGlLogCategory;

} // namespace Qvx::Baking
