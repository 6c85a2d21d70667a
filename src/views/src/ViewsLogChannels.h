#pragma once

#include "log/src/LogManager.h"

// The channels of the parameter panels, one per panel, all here so that the names stay unique and a log filter
// can list them. Each comment names who writes on it, mostly a DataException caught while reading or editing.
namespace Qvx {

// Of the layer stack panel.
extern const LogChannel kLayersStackViewLog; // "Layers stack view": the layer stack tree view and its items
extern const LogChannel kLayerUtilsLog; // "Layer utils": the layer helpers behind the panel's actions
extern const LogChannel kLayersStackSelectionLog; // "Layers stack selection": the layer stack's selection
extern const LogChannel kActionViewLog; // "Action view": ActionView
extern const LogChannel kLayerActionsLog; // "Layer actions": the context actions on layers
extern const LogChannel kLayerViewLog; // "Layer view": LayerView, its enable state included
extern const LogChannel kStackActionsViewLog; // "Stack Actions View": ActionsStackView and its action list delegate

// Of the layer and effect property panels.
extern const LogChannel kTweaksViewLog; // "Tweaks view": TweaksView
extern const LogChannel kActionFillViewLog; // "Action Fill View": ActionFillView and its projection editors
extern const LogChannel kAnchorPointViewLog; // "Anchor point view": AnchorView and its reference widget
extern const LogChannel kChannelViewLog; // "Channel view": ChannelView (renaming a channel)
extern const LogChannel kMaterialViewLog; // "Material view": MaterialView
extern const LogChannel kEffectLevelsViewLog; // "Effect Levels View": the levels effect view
extern const LogChannel kEffectProceduralViewLog; // "Effect Procedural View": EffectProceduralView
extern const LogChannel kEffectSelectColorViewLog; // "Effect Select Color View": EffectColorSelectionView
extern const LogChannel kCompareMaskViewLog; // "Compare Mask View": the compare mask view
extern const LogChannel kGeneratorViewLog; // "Generator view": GeneratorView
extern const LogChannel kDecalViewLog; // "Decal view": GeometryDecalView
extern const LogChannel kLayerInstanceViewLog; // "Layer instance view": LayerInstanceView

// Of the tool parameter panels.
extern const LogChannel kToolbarBrushParametersViewLog; // "toolbar brush parameters view": ToolBarBrushParametersView
extern const LogChannel kToolbarDecalParametersViewLog; // "toolbar decal parameters view": ToolBarDecalParametersView
extern const LogChannel kToolViewLog; // "Tool view": the tool view
extern const LogChannel kBrushParametersViewLog; // "Brush parameters view": BrushParametersView
extern const LogChannel kParticleParametersViewLog; // "Particle Parameters View": PhysicsParametersView and delegate
extern const LogChannel kProjectionParametersViewLog; // "Projection parameters view": ProjectionParametersView
extern const LogChannel kStencilParamsViewLog; // "Stencil params view": the stencil parameters view
extern const LogChannel kMaterialParametersViewLog; // "Material parameters view": MaterialParametersView
extern const LogChannel kEffectTavrelViewLog; // "Effect Tavrel View": ProceduralInputView
extern const LogChannel kTavrelAttributesViewLog; // "Tavrel attributes view": TavrelAttributesView
extern const LogChannel kDynamicStrokeViewLog; // "Dynamic Stroke View": DynamicStrokeView
extern const LogChannel kTavrelTweaksDelegateLog; // "Tavrel Tweaks Delegate": the procedural tweaks delegate
extern const LogChannel kSourceParamsViewLog; // "Source params view": SourceParametersView and its behaviours
extern const LogChannel kMaterialModeParametersViewLog; // "Material mode parameters view": MaterialModeParametersView
extern const LogChannel kSourceReferenceViewLog; // "Source reference view": SourceReferenceView
extern const LogChannel kSourceSelectorLog; // "Source Selector": SourceSelector

// Of the data views.
extern const LogChannel kTriplanarViewLog; // "Triplanar view": Projection3DView: an object it cannot read
extern const LogChannel kLevelsViewLog; // "Levels View": the levels view and its clamp editor
extern const LogChannel kPrimitiveViewLog; // "Primitive View": PrimitiveView: a member it could not read or request
extern const LogChannel kPrimitiveEditorsLog; // "Primitive Editors": the value editors: a value of the wrong kind
extern const LogChannel kProceduralViewLog; // "Procedural view": ProceduralView

} // namespace Qvx
