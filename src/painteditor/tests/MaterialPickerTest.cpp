// The material picker: the texel decoding of every channel format against values an outside tool wrote with
// numpy; the clamped texel lookup; the action's shortcut, its enabling by tool and document and the end of
// picking it brings; a hover over a texture set on the software renderer reading each document channel once
// per revision, and a press leaving exactly one uniform source per picked channel in the tool, without undo.
#include "painteditor/src/MaterialPicker.h"

#include "GuiFixture.h"
#include "PaintEditorTestSupport.h"
#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "k7settings/src/ShortcutSettings.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/MaterialPickerGizmo.h"
#include "renderer/src/MeshHit.h"
#include "renderer/src/TexturesGroup.h"
#include "renderer/src/World.h"
#include "shaders/src/TextureCache.h"
#include "PrivateGlContext.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Runs the script and returns its cases as JSON. A failure is recorded and gives an empty array,
// which the caller's check of the size turns into an early stop.
QJsonArray texelCases()
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/material_texels.py") });
    // The exit code is read only once the process has finished. A Python that cannot be started
    // also ends up in this branch.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        // ADD_FAILURE is used because the ASSERT macros return without a value and do not compile
        // in a function that returns one.
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// The tolerance is absolute up to 1 and relative above it: 1e-4 for an expected 0.5, but 0.1 for
// an expected 1000. Float formats can hold values far above 1.
void expectNear(double actual, double expected)
{
    EXPECT_NEAR(actual, expected, 1e-4 * std::max(1.0, std::fabs(expected)));
}

TEST(MaterialPickerDecode, EveryFormatDecodesAsTheOutsideToolReadsIt)
{
    const QJsonArray cases = texelCases();
    // Without this check an empty array would skip the loop and the test would pass without
    // decoding anything.
    ASSERT_EQ(cases.size(), 10);
    for (const QJsonValue& value : cases) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c.value("name").toString().toStdString());
        // The raw bytes travel as hex text, because JSON has no type for them.
        const QByteArray pixels = QByteArray::fromHex(c.value("pixels").toString().toLatin1());
        const auto column = uint32_t(c.value("column").toInt());
        const auto row = uint32_t(c.value("row").toInt());
        OglUtils::OglFormatInfo format;
        format.type = GLenum(c.value("type").toInt());
        format.count = uint32_t(c.value("components").toInt());
        // This overload is told the component type, the row length and the sRGB flag. The one
        // further down has to work them out from the texture's description.
        const MaterialPicker::PickedChannel decoded = MaterialPicker::decodeTexel(
            pixels, format, uint64_t(c.value("rowBytes").toInt()), column, row, c.value("srgb").toBool());
        EXPECT_EQ(decoded.valid, c.value("valid").toBool());
        const QJsonArray color = c.value("color").toArray();
        const QJsonArray display = c.value("display").toArray();
        // The colours are compared for invalid cases too, so the script has to supply what
        // decodeTexel() returns for those as well.
        for (int i = 0; i < 3; ++i)
            expectNear(decoded.color[size_t(i)], color.at(i).toDouble());
        for (int i = 0; i < 4; ++i)
            expectNear(decoded.displayColor[i], display.at(i).toDouble());

        // The textures' own formats give the same through their descriptions; three components are no format
        // of a channel texture.
        if (format.count == 3)
            continue;
        // All cases share an image size of 3 x 2 texels.
        const OglUtils::OglTextureDesc description { 3, 2, 0, GLenum(c.value("format").toInt()) };
        const MaterialPicker::PickedChannel byFormat = MaterialPicker::decodeTexel(pixels, description, column, row);
        EXPECT_EQ(byFormat.valid, decoded.valid);
        // Exact equality is meant: both ways read the same bytes, so not even a rounding
        // difference is accepted.
        EXPECT_EQ(byFormat.color, decoded.color);
        EXPECT_EQ(byFormat.displayColor, decoded.displayColor);
    }
}

TEST(MaterialPickerDecode, OtherFormatsAndTexelsOutsideTheBytesAreNotValid)
{
    // 64 bytes are enough for a 4 x 4 image in each of the formats below (4 bytes per texel at
    // most), so a refusal comes from the format and not from a lack of data.
    const QByteArray pixels(64, char(255));
    for (const GLenum internal :
        { GLenum(GL_R8I), GLenum(GL_R32UI), GLenum(GL_R11F_G11F_B10F), GLenum(GL_RGB9_E5), GLenum(GL_RGB8) }) {
        SCOPED_TRACE(internal);
        EXPECT_FALSE(MaterialPicker::decodeTexel(pixels, OglUtils::OglTextureDesc { 4, 4, 0, internal }, 1, 1).valid);
    }
    // An RGBA8 image of 4 x 4 needs 64 bytes: a shorter read-back reads nothing past its end.
    EXPECT_TRUE(MaterialPicker::decodeTexel(pixels, OglUtils::OglTextureDesc { 4, 4, 0, GL_RGBA8 }, 3, 3).valid);
    // Texel (3, 3) takes bytes 60 to 63. Cutting the last one removes just its alpha, and that
    // already makes the texel invalid.
    EXPECT_FALSE(
        MaterialPicker::decodeTexel(pixels.left(63), OglUtils::OglTextureDesc { 4, 4, 0, GL_RGBA8 }, 3, 3).valid);
}

TEST(MaterialPickerDecode, TextureCoordinatesAreClampedIntoTheImage)
{
    struct Case
    {
        float u;
        uint32_t size;
        uint32_t texel;
    };
    // The texel is the coordinate times the size, rounded down and clamped: 0.5 * 8 = 4, 0.9999 *
    // 8 = 7.9992 gives 7, and 1 * 8 = 8 is brought back to 7. A size of 0 must give 0, as size - 1
    // would wrap round in unsigned arithmetic.
    for (const Case c : { Case { 2.25f, 8, 7 }, Case { -0.25f, 8, 0 }, Case { 0.5f, 8, 4 }, Case { 1.f, 8, 7 },
             Case { 0.9999f, 8, 7 }, Case { 0.5f, 0, 0 } }) {
        SCOPED_TRACE(c.u);
        // Each case is run on both axes, with the other axis one texel wide, so swapped axes are
        // noticed.
        EXPECT_EQ(MaterialPicker::texelAt(c.u, 0.f, c.size, 1).first, c.texel);
        EXPECT_EQ(MaterialPicker::texelAt(0.f, c.u, 1, c.size).second, c.texel);
    }
}

class MaterialPickerTest : public test::DocumentFixture
{
protected:
    void SetUp() override
    {
        test::DocumentFixture::SetUp();
        // The classes are registered before createObject() below asks for them by name.
        PaintData::registerPaintDataClasses();
        // Made before the picker, whose action carries a shortcut, and released after it.
        registry = std::make_unique<ShortcutSettings_>();
        picker = std::make_unique<MaterialPicker>(world);
        enter = std::make_unique<QSignalSpy>(picker.get(), &MaterialPicker::materialPickerEnter);
        exit = std::make_unique<QSignalSpy>(picker.get(), &MaterialPicker::materialPickerExit);
        tool = context.createObject("DataActionPaint");
        // The tool starts with a bitmap source, so the tests can tell a list that was replaced
        // from one left alone.
        tool.appendObject("sourceColor", context.createObject("DataSourceBitmap"));
    }
    void TearDown() override
    {
        // The spies watch the picker and go first; the rest follows in reverse order of creation.
        exit.reset();
        enter.reset();
        picker.reset();
        registry.reset();
        test::DocumentFixture::TearDown();
    }

    // The tool type and the document come first because the action is enabled only with both.
    // Checking it is what starts picking.
    void arm()
    {
        picker->setToolType(MaterialPicker::kPaintToolType);
        picker->setDocumentAvailable(true);
        picker->action()->setChecked(true);
    }

    // Returns the class names in list order, so one comparison covers the number, the kind and the
    // order of the sources.
    std::vector<std::string> sourceClasses() const
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < tool.arraySize("sourceColor"); ++i)
            names.push_back(tool.getObjectAt("sourceColor", int32_t(i)).typeName());
        return names;
    }

    ecs::World world;
    DataContext context;
    std::unique_ptr<ShortcutSettings_> registry;
    std::unique_ptr<MaterialPicker> picker;
    std::unique_ptr<QSignalSpy> enter;
    std::unique_ptr<QSignalSpy> exit;
    Object tool;
};

TEST_F(MaterialPickerTest, TheActionIsOfferedForAPaintToolWithADocumentAndLeavingEitherEndsPicking)
{
    QAction* action = picker->action();
    EXPECT_EQ(action->objectName(), QStringLiteral("PICK_STROKE_MATERIAL"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Material picker"));
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_P));
    EXPECT_TRUE(action->isCheckable());

    struct Step
    {
        int toolType;
        bool document;
        bool enabled;
    };
    // The first three steps each lack at least one condition and the last has both. The two
    // setters are independent, so each step sets the full state.
    for (const Step s :
        { Step { 14, false, false }, Step { 1, false, false }, Step { 14, true, false }, Step { 1, true, true } }) {
        picker->setToolType(s.toolType);
        picker->setDocumentAvailable(s.document);
        EXPECT_EQ(action->isEnabled(), s.enabled) << s.toolType << " " << s.document;
    }
    action->setChecked(true);
    EXPECT_TRUE(picker->isActive());
    EXPECT_EQ(enter->count(), 1);
    picker->setToolType(0); // the eraser: no paint tool
    EXPECT_FALSE(picker->isActive());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(exit->count(), 1);
    picker->setToolType(1);
    EXPECT_TRUE(action->isEnabled());
    // Coming back to a paint tool offers the action again but does not resume picking. The check
    // was cleared, unlike that of the lazy modifier, which survives a change of tool.
    EXPECT_FALSE(picker->isActive());

    // A press while picking with nothing picked is taken, writes nothing and ends picking.
    EXPECT_FALSE(picker->applyOnPress(tool)) << "not picking";
    action->setChecked(true);
    // True means that the press was used up by the picker, even though there was nothing to write.
    EXPECT_TRUE(picker->applyOnPress(tool));
    // With nothing picked the bitmap source stays; the list is not emptied.
    EXPECT_EQ(sourceClasses(), std::vector<std::string>({ "DataSourceBitmap" }));
    EXPECT_EQ(exit->count(), 2);
    EXPECT_FALSE(picker->isActive());
}

class MaterialPickerGlTest : public MaterialPickerTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        // The GL functions are loaded once the context is valid and before anything here makes GL
        // calls.
        ASSERT_TRUE(OglUtils::initializeGl());
        glContext = std::make_unique<OglUtils::OglContextData>();
        MaterialPickerTest::SetUp();
        // Three document channels (base colour, roughness, metallic), a baked map and a parent's channel that
        // the picker must not read.
        parent.insert(TexturesGroup::DocumentChannelKey { QString(), 8 }, uniform({ 1, 1, 1, 1 }));
        // The parent's channel 8 can be reached through the group but is not one of its own
        // entries, so it must not turn up among the picked keys.
        group.setParent(&parent);
        // The channels go in as 4, 1, 2, which makes the ascending order expected of the picked
        // keys a real check.
        group.insert(TexturesGroup::DocumentChannelKey { QString(), 4 }, uniform({ 0.75f, 0.75f, 0.75f, 1 }));
        group.insert(TexturesGroup::DocumentChannelKey { QString(), 1 }, uniform({ 0.2f, 0.4f, 0.6f, 1 }));
        group.insert(TexturesGroup::DocumentChannelKey { QString(), 2 }, uniform({ 0.5f, 0.5f, 0.5f, 1 }));
        group.insert(TexturesGroup::AdditionalKeys::Normal, uniform({ 0.5f, 0.5f, 1, 1 }));
    }
    void TearDown() override
    {
        MaterialPickerTest::TearDown();
        // The textures are released while the GL context still exists.
        group.clear();
        parent.clear();
        glContext.reset();
    }

    static OGLHelpers::SharedTexture uniform(const OGLHelpers::TextureColor& color)
    {
        return OGLHelpers::createUniformColorTexture(color);
    }

    static MeshHit hit(float u, float v)
    {
        MeshHit h;
        h.valid = true;
        h.u = u;
        h.v = v;
        h.sceneMaterialUid = 77;
        return h;
    }

    // Hands the group straight to the picker, so no scene or mesh is needed. The default hit is
    // the middle of the texture.
    void hover(const MeshHit& at = hit(0.5f, 0.5f))
    {
        picker->hoverGroup(*glContext, at, QPoint(100, 50), &group, nullptr);
    }

    // Declared first and so destroyed last, after the groups and the context data that depend on
    // it.
    test::PrivateGlContext gl;
    std::unique_ptr<OglUtils::OglContextData> glContext;
    TexturesGroup parent;
    TexturesGroup group;
};

TEST_F(MaterialPickerGlTest, AHoverReadsEachChannelOncePerRevisionAndAPressLeavesOneUniformSourcePerChannel)
{
    hover();
    EXPECT_EQ(picker->readBackCount(), 0u) << "not picking: nothing read";
    EXPECT_TRUE(picker->picked().isEmpty());

    arm();
    hover();
    // The normal map and the parent's channel 8 are missing, and the keys come in ascending order.
    ASSERT_EQ(picker->picked().keys(), QList<uint32_t>({ 1, 2, 4 }));
    EXPECT_EQ(picker->readBackCount(), 3u);
    const MaterialPicker::PickedChannel base = picker->picked().value(1);
    EXPECT_TRUE(base.valid);
    EXPECT_NEAR(base.color[0], 0.2f, 1e-4f);
    EXPECT_NEAR(base.color[1], 0.4f, 1e-4f);
    EXPECT_NEAR(base.color[2], 0.6f, 1e-4f);
    EXPECT_TRUE(picker->gizmo().isVisible());
    // The preview gets its own entries for the three picked channels and shares the group's parent
    // for the rest.
    EXPECT_EQ(picker->previewTextures().parent(), &parent);
    EXPECT_EQ(picker->previewTextures().entries().size(), 3u);

    // The same revision reads nothing again, wherever the cursor is (clamped coordinates); a new one reads all.
    hover(hit(2.25f, -0.25f));
    EXPECT_EQ(picker->readBackCount(), 3u);
    EXPECT_EQ(picker->picked().size(), 3);
    // The new revision makes the kept copies out of date, although no texture has changed.
    group.bumpRevision();
    hover();
    // 3 reads from the first hover plus 3 for the new revision.
    EXPECT_EQ(picker->readBackCount(), 6u);

    // Beside the mesh the last pick stays, the preview hides.
    hover(MeshHit());
    EXPECT_EQ(picker->picked().size(), 3);
    EXPECT_FALSE(picker->gizmo().isVisible());
    hover();
    EXPECT_TRUE(picker->gizmo().isVisible());
    // Leaving hides the preview but does not end picking: the press below is still taken and
    // writes the last pick.
    picker->leave();
    EXPECT_FALSE(picker->gizmo().isVisible());

    QUndoStack undo;
    EXPECT_TRUE(picker->applyOnPress(tool));
    EXPECT_EQ(undo.count(), 0);
    EXPECT_FALSE(picker->isActive());
    EXPECT_EQ(exit->count(), 1);
    // Three uniform sources and no bitmap: the press replaces the list instead of adding to it.
    ASSERT_EQ(sourceClasses(), std::vector<std::string>(3, "DataSourceUniform"));
    const uint32_t types[] = { 1, 2, 4 };
    for (int i = 0; i < 3; ++i) {
        const Object source = tool.getObjectAt("sourceColor", i);
        // Each source is limited to one channel, and the sources follow the ascending order of the
        // picked keys.
        EXPECT_EQ(source.getIntegerMember("channelTypes"), types[i]);
        EXPECT_FLOAT_EQ(getFloatPrimitive(source, "opacity"), 1.f);
    }
    EXPECT_NEAR(tool.getObjectAt("sourceColor", 0).getFloat3Member("color").y(), 0.4f, 1e-4f);
    // Index 2 is channel 4. In 8 bits 0.75 would become 191 / 255 = 0.7490 and miss this
    // tolerance, so the value must have been kept more finely.
    EXPECT_NEAR(tool.getObjectAt("sourceColor", 2).getFloat3Member("color").x(), 0.75f, 1e-4f);

    // Picking again keeps the old values until a new pick: an immediate press writes them again, and the
    // copies were dropped with the end of picking.
    picker->action()->setChecked(true);
    EXPECT_TRUE(picker->applyOnPress(tool));
    // Three again and not six, since a second press also replaces what the first one wrote.
    EXPECT_EQ(sourceClasses().size(), 3u);
    picker->action()->setChecked(true);
    hover();
    // 6 + 3 = 9: the group's revision is unchanged since the last read, so these reads come from
    // the copies being dropped.
    EXPECT_EQ(picker->readBackCount(), 9u);
}

TEST_F(MaterialPickerGlTest, AToolThatCannotTakeSourcesIsLoggedAndPickingStillEnds)
{
    arm();
    hover();
    // Makes sure there is something to write; otherwise the press would have no reason to touch
    // the tool's sources.
    ASSERT_FALSE(picker->picked().isEmpty());
    // Set up just before the press, after arming and hovering are done.
    test::QtMessageCapture messages;
    // A source object has no sourceColor list of its own, so the picked values have nowhere to go.
    const Object notATool = context.createObject("DataSourceUniform");
    // The press still counts as taken, as it does when nothing was picked.
    EXPECT_TRUE(picker->applyOnPress(notATool));
    const QStringList lines = messages.taken().filter(QStringLiteral("[Material Picker]"));
    // One line for the whole press, not one for each of the three picked channels.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("sourceColor"))) << lines[0].toStdString();
    EXPECT_FALSE(picker->isActive());
}

} // namespace
} // namespace Qvx
