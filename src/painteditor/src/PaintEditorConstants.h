#pragma once

// The constants the paint editor module and the viewport code read: their log channels, the project entry of
// the layer-stack state, the default path-tracer material, two property keys of the path-tracer renderer and
// the routing of mesh maps to the viewport material's slots. Built before main, never changed; readable from
// any thread.
#include "datautils/src/MeshMapUsage.h"
#include "log/src/LogManager.h"

#include <QMap>
#include <QString>

namespace Qvx {

namespace PaintEditorChannel {
extern const LogChannel PaintEditor;
extern const LogChannel IrayService;
extern const LogChannel LoadTexturesFromScene;
extern const LogChannel LayerUtils;
extern const LogChannel MaterialPreview;
extern const LogChannel PaintDocument;
// Two modules log as "Paint Viewer": the viewer widget and the viewer core with its shader fetcher.
extern const LogChannel PaintViewerWidget;
extern const LogChannel PaintViewer;
extern const LogChannel StrokePreview;
extern const LogChannel TextureSetsController;
extern const LogChannel TextureSetsView;
extern const LogChannel ToolEditor;
extern const LogChannel ViewerSettings;
extern const LogChannel IrayRenderer;
extern const LogChannel EngineIntegration;
extern const LogChannel EngineIntegrationHelpers;
extern const LogChannel CameraManipulation;
extern const LogChannel StencilPreview;
extern const LogChannel DuplicationPresenter;
extern const LogChannel DocumentTexturesCache;
extern const LogChannel GeometryDecalEditionDelegate;
extern const LogChannel GraphicsSceneSynchronizer;
extern const LogChannel LayerPreviewService;
extern const LogChannel MaterialPicker;
extern const LogChannel ParticlesPreview;
extern const LogChannel SelectionEditor;
extern const LogChannel SkyBoxManipulator;
extern const LogChannel StrokeEditionDelegate;
extern const LogChannel ToolModifier;
extern const LogChannel ToolPreview;
extern const LogChannel RemappingDialog;
extern const LogChannel TextureSetView;
extern const LogChannel ShaderView;
extern const LogChannel PostEffectsParameters;
extern const LogChannel StrokeBuilder;
extern const LogChannel MaterialStackView;
extern const LogChannel DisplacementTessellationView;
} // namespace PaintEditorChannel

// The MDL material a texture set without one gets when a project opens in the path tracer.
extern const QString kDefaultIrayMaterial;
// The layer-stack state document's entry in the project archive.
extern const QString& kLayersStackStateEntry;
// Property keys of the path-tracer renderer: a scene object's MDL identifier, a texture's cache key.
extern const char* const kIrayMdlIdKey;
extern const char* const kIrayTextureCacheKey;

// Mesh-map usage -> the viewport material's mesh-map slot, all seven usages in key order.
extern const QMap<MeshMapUsage, int> kMeshMapMaterialSlots;

} // namespace Qvx
