/*
 * Defines the constants the paint editor's code shares: the log channels, the names used for Iray
 * rendering and the table that gives a mesh map its material slot. The channels, strings and map
 * are objects built at start-up, so an initializer of a global in another source file must not
 * rely on them being ready.
 */
#include "painteditor/src/PaintEditorConstants.h"

#include "painteditor/src/LayersStackStateDocument.h"

namespace Qvx {

namespace PaintEditorChannel {
// PaintEditor, PaintDocument and ToolEditor are also classes of Qvx, and the nested namespace
// keeps the two sets of names apart. Write the qualifier at the point of use: a using-directive
// inside Qvx would make those names ambiguous.
const LogChannel PaintEditor = QStringLiteral("Paint editor");
const LogChannel IrayService = QStringLiteral("Iray Service");
const LogChannel LoadTexturesFromScene = QStringLiteral("Load textures from scene");
const LogChannel LayerUtils = QStringLiteral("Layer utils");
const LogChannel MaterialPreview = QStringLiteral("Material Preview");
const LogChannel PaintDocument = QStringLiteral("Paint Document");
// Carries the same text as PaintViewer below, so the channel text alone does not tell the two
// apart.
const LogChannel PaintViewerWidget = QStringLiteral("Paint Viewer");
const LogChannel PaintViewer = QStringLiteral("Paint Viewer");
const LogChannel StrokePreview = QStringLiteral("Stroke Preview");
const LogChannel TextureSetsController = QStringLiteral("Texture Sets Controller");
const LogChannel TextureSetsView = QStringLiteral("TextureSetsView");
const LogChannel ToolEditor = QStringLiteral("Tool editor");
const LogChannel ViewerSettings = QStringLiteral("Viewer settings");
const LogChannel IrayRenderer = QStringLiteral("IrayRenderer");
const LogChannel EngineIntegration = QStringLiteral("EngineIntegration");
const LogChannel EngineIntegrationHelpers = QStringLiteral("EngineIntegrationHelpers");
const LogChannel CameraManipulation = QStringLiteral("Camera manipulation");
const LogChannel StencilPreview = QStringLiteral("Stencil Preview");
const LogChannel DuplicationPresenter = QStringLiteral("Duplication presenter");
const LogChannel DocumentTexturesCache = QStringLiteral("DocumentTexturesCache");
const LogChannel GeometryDecalEditionDelegate = QStringLiteral("GeometryDecalEditionDelegate");
const LogChannel GraphicsSceneSynchronizer = QStringLiteral("Graphics Scene Synchronizer");
const LogChannel LayerPreviewService = QStringLiteral("LayerPreviewService");
const LogChannel MaterialPicker = QStringLiteral("Material Picker");
const LogChannel ParticlesPreview = QStringLiteral("ParticlesPreview");
const LogChannel SelectionEditor = QStringLiteral("Selection editor");
const LogChannel SkyBoxManipulator = QStringLiteral("SkyBoxManipulator");
const LogChannel StrokeEditionDelegate = QStringLiteral("StrokeEditionDelegate");
const LogChannel ToolModifier = QStringLiteral("Tool Modifier");
const LogChannel ToolPreview = QStringLiteral("Tool Preview");
const LogChannel RemappingDialog = QStringLiteral("Remapping dialog");
const LogChannel TextureSetView = QStringLiteral("TextureSetView");
const LogChannel ShaderView = QStringLiteral("Shader view");
const LogChannel PostEffectsParameters = QStringLiteral("Post Effects Parameters");
// The text differs from the identifier here, so search a log for "IStrokeBuilder".
const LogChannel StrokeBuilder = QStringLiteral("IStrokeBuilder");
const LogChannel MaterialStackView = QStringLiteral("MaterialStackView");
const LogChannel DisplacementTessellationView = QStringLiteral("Displacement Tessellation View");
} // namespace PaintEditorChannel

// A qualified MDL name: the last part is the material, and the part before it is the module of the
// same name.
const QString kDefaultIrayMaterial
    = QStringLiteral("mdl::qvx::materials::physically_metallic_roughness::physically_metallic_roughness");
// The document's own name for its entry; a reference, so no start-up order is involved.
const QString& kLayersStackStateEntry = LayersStackStateDocument::Entry;
// Plain C strings, unlike the constants above; compare them by content, since == would compare
// addresses.
const char* const kIrayMdlIdKey = "IRayRenderer::MdlId";
const char* const kIrayTextureCacheKey = "IRayRenderer::TextureCacheKey";

// The seven usages take slots 0 to 6, one each, and the order of the entries has no effect because
// QMap sorts by key. A lookup with value() answers 0 for a usage that is not listed, which is also
// the ambient occlusion slot, so test contains() or pass a default such as -1.
const QMap<MeshMapUsage, int> kMeshMapMaterialSlots {
    { MeshMapUsage_ID, 2 },
    { MeshMapUsage_AmbientOcclusion, 0 },
    { MeshMapUsage_Curvature, 1 },
    { MeshMapUsage_NormalWorldSpace, 4 },
    { MeshMapUsage_Position, 5 },
    { MeshMapUsage_Thickness, 6 },
    { MeshMapUsage_Normal, 3 },
};

} // namespace Qvx
