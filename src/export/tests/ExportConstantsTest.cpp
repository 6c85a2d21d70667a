/*
 * Pins the export module's constant tables and strings against literal expectations, so a changed
 * id, order or default shows up here. The first test walks the converted map table in step with a
 * hand-written copy and asks the lookup functions for the same rows. The second runs the input
 * function of the one row whose answer depends on the stack it is given. The third writes the
 * Sketchfab API base to QSettings and compares the URLs built from it, removing the key before and
 * after because QSettings outlives the process.
 */
#include "export/src/ExportConstants.h"

#include "datautils/tests/TextureSetDocument.h"
#include "export/src/SketchfabConstants.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace Qvx;
using DataUtilsTest::TextureSetDocument;

namespace {

// Sets the fields that the expected rows share. The option fields keep their defaults, so an
// expected binding with an option has to set them itself, as the view test does.
BindingDesc binding(uint32_t channel, uint8_t renderFlag, uint8_t mandatory)
{
    BindingDesc made;
    made.channel = channel;
    made.renderFlag = renderFlag;
    made.mandatory = mandatory;
    return made;
}

} // namespace

TEST(ExportConstants, ConvertedMapTable)
{
    struct Row
    {
        const char* id;
        const char* label;
        bool isColor;
        int isNormal, uberMode, fallbackKind;
        QList<BindingDesc> inputs;
    };
    const BindingDesc M_metallic = binding(0x2000, 0, 1), M_basecolor = binding(0x1, 0, 1),
                      M_roughness = binding(0x80, 0, 1);
    const QList<BindingDesc> normals { binding(0x2, 1, 0), binding(0x400000, 0, 0) };
    // Same order as the table under test, since the loop pairs rows by index. Order inside an
    // input list counts too, because QList compares element by element: "Diffuse" wants metallic
    // first, "reflection" wants base colour first.
    const Row rows[] = {
        { "Normal_OpenGL", "Normal OpenGL", true, 1, 9, 0, normals },
        { "Normal_DirectX", "Normal DirectX", true, 1, 9, 0, normals },
        { "AO_Mixed", "Mixed AO", false, 0, 9, 1, { binding(0x800000, 0, 0) } },
        { "Diffuse", "Diffuse", true, 0, 1, 2, { M_metallic, M_basecolor } },
        { "Specular", "Specular", true, 0, 0, 2, { M_metallic, M_basecolor } },
        { "Glossiness", "Glossiness", false, 0, 2, 2, { M_roughness } },
        { "Unity4Diff", "Unity4 Diffuse", true, 0, 3, 2, { M_basecolor } },
        { "Unity4Gloss", "Unity4 Gloss", false, 0, 4, 2, { M_metallic, M_roughness } },
        { "reflection", "Reflection", true, 0, 5, 2, { M_basecolor, M_metallic } },
        { "1/ior", "1/ior", false, 0, 6, 2, { M_metallic } },
        { "Glossiness2", "Glossiness\u00b2", false, 0, 7, 2, { M_roughness } },
        { "f0", "f0", false, 0, 8, 2, { M_metallic } },
    };
    const QList<ConvertedMapDesc>& table = convertedMaps();
    // Ends the test on a wrong size, because the loop and the checks of row 12 index the table
    // directly.
    ASSERT_EQ(table.size(), 13);
    // Row 12, the 2D view, is checked apart because its inputs come from a stack. These twelve
    // must give their inputs even for a default-made Object.
    for (int i = 0; i < 12; ++i) {
        const Row& row = rows[i];
        const ConvertedMapDesc& desc = table[i];
        SCOPED_TRACE(row.id);
        EXPECT_STREQ(desc.id, row.id);
        EXPECT_EQ(desc.label, QString::fromUtf8(row.label));
        EXPECT_EQ(desc.isColor, row.isColor);
        EXPECT_EQ(desc.isNormal, row.isNormal);
        EXPECT_EQ(desc.uberMode, row.uberMode);
        EXPECT_EQ(desc.fallbackKind, row.fallbackKind);
        EXPECT_EQ(desc.inputs(Object()), row.inputs);
        // Any spelling of the id finds the row; the label does not (unless it is the id).
        EXPECT_EQ(findConvertedMap(QString::fromLatin1(row.id).toUpper()), &desc);
        EXPECT_EQ(findConvertedMap(QString::fromLatin1(row.id).toLower()), &desc);
        // value() gives a default-made label for a key that isn't there, and the comparisons below
        // then fail instead of crashing.
        const ConvertedMapLabel label = convertedMapLabels().value(QString::fromLatin1(row.id).toLower());
        EXPECT_EQ(label.key, MapID(QString::fromLatin1(row.id)));
        EXPECT_EQ(label.isColor, row.isColor);
        EXPECT_EQ(label.label, QString::fromUtf8(row.label));
        EXPECT_EQ(isNormalConvertedMap(MapID(QString::fromLatin1(row.id))), row.isNormal == 1);
    }
    EXPECT_STREQ(table[12].id, "View_2D");
    EXPECT_EQ(table[12].label, QStringLiteral("2D View"));
    EXPECT_EQ(findConvertedMap(QStringLiteral("Normal OpenGL")), nullptr);
    EXPECT_EQ(findConvertedMap(QStringLiteral("Normal")), nullptr);
    EXPECT_EQ(convertedMapLabels().size(), 13);
    // A document channel of the same number is not a converted map.
    EXPECT_FALSE(isNormalConvertedMap(MapID(MapIdType::DocumentChannel, 0x400000u)));
    EXPECT_STREQ(kGltfImageFormat, "png");
    EXPECT_EQ(ExportChannel::GltfExporter, QStringLiteral("glTF Exporter"));
    EXPECT_EQ(ExportChannel::MeshExporter, QStringLiteral("Mesh Exporter"));
}

TEST(ExportConstants, ViewInputsFollowTheStackChannels)
{
    TextureSetDocument doc;
    // The channels go in with 0x400000 first, while the expected list runs 0x1, 0x80, 0x400000:
    // the result follows the channel number, not the order of insertion.
    Object stack = doc.addStack(doc.material, "View", { { 0x400000, 0 }, { 0x1, 0 }, { 0x80, 0 } });
    BindingDesc expected = binding(0, 0, 1);
    expected.hasOption = true;
    expected.option = 1;
    QList<BindingDesc> want;
    for (uint32_t channel : { 0x1u, 0x80u, 0x400000u }) {
        expected.channel = channel;
        want.append(expected);
    }
    const ConvertedMapDesc* view = findConvertedMap(QStringLiteral("view_2d"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->inputs(stack), want);
    EXPECT_TRUE(view->inputs(doc.addStack(doc.material, "Empty", {})).isEmpty());
}

// The Sketchfab endpoints follow the API base setting, unset by default.
TEST(ExportConstants, SketchfabEndpointsHangFromTheApiBaseSetting)
{
    using namespace SketchfabConstants;
    // A value left by an earlier run would break the check of the unset default.
    QSettings().remove(QStringLiteral("Sketchfab/apiBase"));
    EXPECT_TRUE(apiBase().isEmpty());
    QSettings().setValue(QStringLiteral("Sketchfab/apiBase"), QStringLiteral("http://127.0.0.1:9/v3"));
    // modelUrl() is a pattern with a place for the uid, which the caller fills through arg().
    EXPECT_EQ(modelUrl().arg(QStringLiteral("u1")), QStringLiteral("http://127.0.0.1:9/v3/models/u1"));
    EXPECT_EQ(modelsUrl(), QStringLiteral("http://127.0.0.1:9/v3/models"));
    EXPECT_EQ(myModelsUrl(), QStringLiteral("http://127.0.0.1:9/v3/me/models"));
    EXPECT_EQ(meUrl(), QStringLiteral("http://127.0.0.1:9/v3/me"));
    QSettings().remove(QStringLiteral("Sketchfab/apiBase"));
    EXPECT_EQ(fixedTags(), QStringList({ "tavrellimnex", "tavrel" }));
    EXPECT_EQ(kSketchfabExporterLog, QStringLiteral("Sketchfab Exporter"));
    EXPECT_EQ(kSketchfabModelFileName, QStringLiteral("model.dae"));
    EXPECT_EQ(kSketchfabExportFolder, QStringLiteral("/exportsketchfab/"));
    EXPECT_EQ(kSketchfabAssetUidKey, QStringLiteral("asset_uid"));
}
