/*
 * Pins the editor's fixed texts and its table of mesh map slots to literal values, so that
 * changing one of them by accident fails a test. The texts are compared one by one through a table
 * of addresses and expected strings. The slot table is walked in its own iteration order and
 * compared as a whole, which catches a missing, extra or moved entry as well as a wrong slot.
 */
#include "painteditor/src/PaintEditorConstants.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

TEST(PaintEditorConstants, ChannelsAndKeysHoldTheirTexts)
{
    namespace C = PaintEditorChannel;
    // The rows hold addresses, so the constants themselves are compared and not copies. The
    // material name and the state entry are no log channels, but their type fits the same pointer.
    // PaintViewerWidget and PaintViewer share the text "Paint Viewer" on purpose of this table, so
    // the text alone does not tell them apart.
    const std::pair<const LogChannel*, const char*> rows[] = {
        { &C::PaintEditor, "Paint editor" },
        { &C::IrayService, "Iray Service" },
        { &C::LoadTexturesFromScene, "Load textures from scene" },
        { &C::LayerUtils, "Layer utils" },
        { &C::MaterialPreview, "Material Preview" },
        { &C::PaintDocument, "Paint Document" },
        { &C::PaintViewerWidget, "Paint Viewer" },
        { &C::PaintViewer, "Paint Viewer" },
        { &C::StrokePreview, "Stroke Preview" },
        { &C::TextureSetsController, "Texture Sets Controller" },
        { &C::TextureSetsView, "TextureSetsView" },
        { &C::ToolEditor, "Tool editor" },
        { &C::ViewerSettings, "Viewer settings" },
        { &C::IrayRenderer, "IrayRenderer" },
        { &C::EngineIntegration, "EngineIntegration" },
        { &C::EngineIntegrationHelpers, "EngineIntegrationHelpers" },
        { &C::CameraManipulation, "Camera manipulation" },
        { &C::StencilPreview, "Stencil Preview" },
        { &C::DuplicationPresenter, "Duplication presenter" },
        { &C::DocumentTexturesCache, "DocumentTexturesCache" },
        { &C::GeometryDecalEditionDelegate, "GeometryDecalEditionDelegate" },
        { &C::GraphicsSceneSynchronizer, "Graphics Scene Synchronizer" },
        { &C::LayerPreviewService, "LayerPreviewService" },
        { &C::MaterialPicker, "Material Picker" },
        { &C::ParticlesPreview, "ParticlesPreview" },
        { &C::SelectionEditor, "Selection editor" },
        { &C::SkyBoxManipulator, "SkyBoxManipulator" },
        { &C::StrokeEditionDelegate, "StrokeEditionDelegate" },
        { &C::ToolModifier, "Tool Modifier" },
        { &C::ToolPreview, "Tool Preview" },
        { &C::RemappingDialog, "Remapping dialog" },
        { &C::TextureSetView, "TextureSetView" },
        { &C::ShaderView, "Shader view" },
        { &C::PostEffectsParameters, "Post Effects Parameters" },
        { &C::StrokeBuilder, "IStrokeBuilder" },
        { &C::MaterialStackView, "MaterialStackView" },
        { &C::DisplacementTessellationView, "Displacement Tessellation View" },
        { &kDefaultIrayMaterial, "mdl::qvx::materials::physically_metallic_roughness::physically_metallic_roughness" },
        { &kLayersStackStateEntry, "editor/layersstackstate.bin" },
    };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(*value, QString::fromUtf8(text));
    // These two keys are C strings; EXPECT_STREQ compares their characters, where EXPECT_EQ would
    // compare pointers.
    EXPECT_STREQ(kIrayMdlIdKey, "IRayRenderer::MdlId");
    EXPECT_STREQ(kIrayTextureCacheKey, "IRayRenderer::TextureCacheKey");
}

TEST(PaintEditorConstants, MeshMapsRouteToTheViewportMaterialSlotsInUsageOrder)
{
    // Slots 0 to 6 are each used once, but not in ascending order: the first usage goes to slot 2
    // and the last to slot 3.
    const QList<std::pair<MeshMapUsage, int>> expected {
        { MeshMapUsage_ID, 2 },
        { MeshMapUsage_AmbientOcclusion, 0 },
        { MeshMapUsage_Curvature, 1 },
        { MeshMapUsage_NormalWorldSpace, 4 },
        { MeshMapUsage_Position, 5 },
        { MeshMapUsage_Thickness, 6 },
        { MeshMapUsage_Normal, 3 },
    };
    // Copied into a list of pairs because the order of the entries is part of what is checked.
    QList<std::pair<MeshMapUsage, int>> routed;
    for (auto it = kMeshMapMaterialSlots.cbegin(); it != kMeshMapMaterialSlots.cend(); ++it)
        routed.append({ it.key(), it.value() });
    EXPECT_EQ(routed, expected);
    // Showing one mesh map alone: ambient occlusion in slot 0, the normal map in slot 3.
    EXPECT_EQ(kMeshMapMaterialSlots.value(MeshMapUsage_AmbientOcclusion, -1), 0);
    // The fallback of -1 is not a slot, so a missing usage fails here; a fallback of 0 would look
    // like the ambient occlusion slot.
    EXPECT_EQ(kMeshMapMaterialSlots.value(MeshMapUsage_Normal, -1), 3);
}

} // namespace
} // namespace Qvx
