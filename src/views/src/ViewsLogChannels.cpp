/*
 * Builds, once at start-up, the named channels on which the panels log, each from the text that
 * stands for it in the log lines, as in "[Action Fill View]". Including the header matters beyond
 * the types: a const at namespace scope has internal linkage unless an extern declaration comes
 * first, so without it the other files would not link. The order of static initialisation between
 * files is not fixed, so no other file's static initialiser may count on these values.
 */
#include "views/src/ViewsLogChannels.h"

namespace Qvx {

// Capitals and wording vary from one text to the next and do not follow from the constant's name,
// so a filter on the log has to take the text as it is written here.
const LogChannel kLayersStackViewLog = QStringLiteral("Layers stack view");
const LogChannel kLayerUtilsLog = QStringLiteral("Layer utils");
const LogChannel kLayersStackSelectionLog = QStringLiteral("Layers stack selection");
const LogChannel kActionViewLog = QStringLiteral("Action view");
const LogChannel kLayerActionsLog = QStringLiteral("Layer actions");
const LogChannel kLayerViewLog = QStringLiteral("Layer view");
const LogChannel kStackActionsViewLog = QStringLiteral("Stack Actions View");

const LogChannel kTweaksViewLog = QStringLiteral("Tweaks view");
// ActionFillViewTest filters the log on this exact text in brackets, so a change here has to be
// made there too.
const LogChannel kActionFillViewLog = QStringLiteral("Action Fill View");
const LogChannel kAnchorPointViewLog = QStringLiteral("Anchor point view");
const LogChannel kChannelViewLog = QStringLiteral("Channel view");
const LogChannel kMaterialViewLog = QStringLiteral("Material view");
const LogChannel kEffectLevelsViewLog = QStringLiteral("Effect Levels View");
const LogChannel kEffectProceduralViewLog = QStringLiteral("Effect Procedural View");
const LogChannel kEffectSelectColorViewLog = QStringLiteral("Effect Select Color View");
const LogChannel kCompareMaskViewLog = QStringLiteral("Compare Mask View");
const LogChannel kGeneratorViewLog = QStringLiteral("Generator view");
const LogChannel kDecalViewLog = QStringLiteral("Decal view");
const LogChannel kLayerInstanceViewLog = QStringLiteral("Layer instance view");

const LogChannel kToolbarBrushParametersViewLog = QStringLiteral("toolbar brush parameters view");
const LogChannel kToolbarDecalParametersViewLog = QStringLiteral("toolbar decal parameters view");
const LogChannel kToolViewLog = QStringLiteral("Tool view");
const LogChannel kBrushParametersViewLog = QStringLiteral("Brush parameters view");
const LogChannel kParticleParametersViewLog = QStringLiteral("Particle Parameters View");
const LogChannel kProjectionParametersViewLog = QStringLiteral("Projection parameters view");
const LogChannel kStencilParamsViewLog = QStringLiteral("Stencil params view");
const LogChannel kMaterialParametersViewLog = QStringLiteral("Material parameters view");
const LogChannel kEffectTavrelViewLog = QStringLiteral("Effect Tavrel View");
const LogChannel kTavrelAttributesViewLog = QStringLiteral("Tavrel attributes view");
const LogChannel kDynamicStrokeViewLog = QStringLiteral("Dynamic Stroke View");
const LogChannel kTavrelTweaksDelegateLog = QStringLiteral("Tavrel Tweaks Delegate");
const LogChannel kSourceParamsViewLog = QStringLiteral("Source params view");
const LogChannel kMaterialModeParametersViewLog = QStringLiteral("Material mode parameters view");
const LogChannel kSourceReferenceViewLog = QStringLiteral("Source reference view");
const LogChannel kSourceSelectorLog = QStringLiteral("Source Selector");

// Projection3DView logs here: the channel's name does not lead to the class, so search for the
// constant to find the writers.
const LogChannel kTriplanarViewLog = QStringLiteral("Triplanar view");
const LogChannel kLevelsViewLog = QStringLiteral("Levels View");
const LogChannel kPrimitiveViewLog = QStringLiteral("Primitive View");
const LogChannel kPrimitiveEditorsLog = QStringLiteral("Primitive Editors");
const LogChannel kProceduralViewLog = QStringLiteral("Procedural view");

} // namespace Qvx
