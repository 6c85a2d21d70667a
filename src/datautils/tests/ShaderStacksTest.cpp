// A texture set following its shader's stack layout.

#include "DocumentFixture.h"
#include "TextureSetDocument.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"

#include <QUndoStack>

using namespace Qvx;
using namespace DataUtilsTest;

namespace {

// Returns the types in array order, so a test that compares the result directly also checks the
// order of the channels.
std::vector<int> channelTypesOf(const Object& stack)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < stack.arraySize("channels"); ++i)
        out.push_back(stack.getObjectAt("channels", static_cast<int32_t>(i)).getIntValue("type"));
    return out;
}

// The name becomes the layout's id, which is matched against a stack's label; an empty name
// therefore means the unlabelled stack. Each channel map carries nothing but its "id" key.
ShaderStackDeclaration declaration(const QString& name, const QStringList& ids)
{
    ShaderStackDeclaration made;
    made.id = name;
    for (const QString& id : ids)
        made.channels.append(QVariantMap { { QStringLiteral("id"), id } });
    return made;
}

// One texture set whose stacks are given by label.
class ShaderStacks : public ::testing::Test
{
protected:
    ShaderStacks()
    {
        // The classes are registered first because the createObject() calls that follow ask for
        // them by name.
        PaintData::registerPaintDataClasses();
        document = context.createObject("DataDocument");
        context.setRoot(document);
        material = context.createObject("DataMaterial");
        document.appendObject("materials", material);
        undo.push(new QUndoCommand("before")); // what the document's stack held already
    }
    // Stacks are appended, so their index follows the order of the calls. The returned Object
    // refers to the stack inside the material, which lets a test read later changes through it.
    Object addStack(const std::string& label, std::initializer_list<int> types)
    {
        Object stack = context.createObject("DataMaterialStack");
        stack.setPrimitive("label", Primitive(label));
        stack.setObject("stack", context.createObject("DataStackLayers"));
        for (const int type : types) {
            Object channel = context.createObject("DataChannel");
            // Primitive takes its type from its argument, so the cast stores the enum's base type
            // and not a plain int.
            channel.setPrimitive("type", Primitive(PaintData::EnumBase(type)));
            stack.appendObject("channels", channel);
        }
        material.appendObject("stacks", stack);
        return stack;
    }
    Object stackAt(int i) const { return material.getObjectAt("stacks", i); }
    static bool used(const Object& stack) { return MaterialStackPresenter(stack).isUsed(); }

    // Declared before the objects made from it, so it is destroyed after them.
    DataContext context;
    Object document, material;
    QUndoStack undo;
};

} // namespace

TEST_F(ShaderStacks, NoDeclarationKeepsOrMakesTheUnlabelledStack)
{
    const Object main = addStack("", { 0x1 });
    const Object mask = addStack("Mask", { 0x8 });
    // With no layout the existing unlabelled stack is the one in use; "Mask" stays in the array
    // but is marked unused, and nothing is added.
    MaterialPresenter(material).applyShaderStacks({});
    EXPECT_EQ(material.arraySize("stacks"), 2u);
    EXPECT_TRUE(used(main));
    EXPECT_FALSE(used(mask));

    // A second context gives a material whose only stack is labelled, so the unlabelled one has to
    // be made.
    DataContext other;
    Object labelled = other.createObject("DataMaterial");
    Object only = other.createObject("DataMaterialStack");
    only.setPrimitive("label", Primitive(std::string("Mask")));
    labelled.appendObject("stacks", only);
    MaterialPresenter(labelled).applyShaderStacks({});
    ASSERT_EQ(labelled.arraySize("stacks"), 2u);
    // The new stack goes in at index 0, ahead of the existing one, and arrives with one item in
    // its layer stack.
    const Object made = labelled.getObjectAt("stacks", 0);
    EXPECT_EQ(made.getByteArray("label"), "");
    EXPECT_EQ(made.getObject("stack").arraySize("items"), 1u);
    EXPECT_TRUE(used(made));
    EXPECT_FALSE(used(only));
}

TEST_F(ShaderStacks, DeclaredStacksGetExactlyTheirChannelsWithoutUndo)
{
    const Object main = addStack("", { 0x1, 0x2, 0x80 });
    const Object legacy = addStack("Legacy", { 0x10 });
    // Attached after the stacks are set up, so their creation is not recorded.
    NotificationLog notifications(&context);
    const ShaderStackDeclaration first = declaration("", { "basecolor", "roughness" });
    const ShaderStackDeclaration second = declaration("Mask", { "opacity" });
    MaterialPresenter(material).applyShaderStacks({ &first, &second });

    ASSERT_EQ(material.arraySize("stacks"), 3u);
    // The matching stack is edited in place and not replaced: 0x2 is dropped because no declared
    // id maps to it, while 0x1 and 0x80 keep their order.
    EXPECT_EQ(stackAt(0), main);
    EXPECT_EQ(channelTypesOf(main), (std::vector<int> { 0x1, 0x80 }));
    // "Mask" has no match, so it is appended after main and legacy, at index 2. The undeclared
    // legacy stack is only marked unused and keeps its channel.
    const Object mask = stackAt(2);
    EXPECT_EQ(mask.getByteArray("label"), "Mask");
    EXPECT_EQ(channelTypesOf(mask), (std::vector<int> { 0x8 }));
    EXPECT_TRUE(used(main));
    EXPECT_TRUE(used(mask));
    EXPECT_FALSE(used(legacy));
    EXPECT_EQ(channelTypesOf(legacy), (std::vector<int> { 0x10 }));
    EXPECT_EQ(undo.count(), 1);

    // One runtime-property notice per stack, then the texture set's, after the edits.
    std::vector<std::string> flags = notifications.take();
    // Has to be an ASSERT, since end() - 4 below would point before the start of a shorter list.
    ASSERT_GE(flags.size(), 4u);
    // Three stacks plus the texture set give four notices. Only the tail is compared, so the
    // notices of the edits before it are left open.
    EXPECT_EQ(std::vector<std::string>(flags.end() - 4, flags.end()), (std::vector<std::string>(4, "2048")));
}

TEST_F(ShaderStacks, NewChannelsComeAfterTheKeptOnesWithTheirDefaultFormats)
{
    // The channels stand in the opposite order to the layout, which names basecolor before
    // roughness; the kept ones must not be reordered to match it.
    const Object main = addStack("", { 0x80, 0x1 });
    const ShaderStackDeclaration layout = declaration("", { "normal", "basecolor", "height", "roughness" });
    MaterialPresenter(material).applyShaderStacks({ &layout });
    const std::vector<int> types = channelTypesOf(main);
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 2), (std::vector<int> { 0x80, 0x1 }));
    std::vector<int> added(types.begin() + 2, types.end());
    // Sorted because the order of the two new channels among themselves is not part of what is
    // checked.
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<int> { 0x2, 0x400000 }));
    for (std::size_t i = 2; i < 4; ++i) {
        const Object channel = main.getObjectAt("channels", static_cast<int32_t>(i));
        // Of the two added channels, 0x2 must get format 5 and 0x400000 format 6.
        EXPECT_EQ(channel.getIntValue("format"), channel.getIntValue("type") == 0x2 ? 5 : 6);
    }
}

TEST_F(ShaderStacks, UnknownIdsAndTheMaskIdAreLoggedAndSkipped)
{
    const Object main = addStack("", { 0x1 });
    const ShaderStackDeclaration layout = declaration("", { "basecolor", "sparkle", "mask", "metallic" });
    ShaderStackDeclaration withoutId = declaration("Extra", { "emissive" });
    // A map without an "id" key reads as an empty id. It is put in front of emissive to show that
    // a skipped entry does not stop those after it.
    withoutId.channels.prepend(QVariantMap { { QStringLiteral("label"), QStringLiteral("no id") } });
    LogCapture log;
    MaterialPresenter(material).applyShaderStacks({ &layout, &withoutId });
    // 0x1 was there already; "sparkle" and "mask" add nothing, and metallic, which follows them,
    // is still added as 0x2000.
    EXPECT_EQ(channelTypesOf(main), (std::vector<int> { 0x1, 0x2000 }));
    ASSERT_EQ(material.arraySize("stacks"), 2u);
    EXPECT_EQ(channelTypesOf(stackAt(1)), (std::vector<int> { 0x10 }));
    EXPECT_TRUE(used(stackAt(1)));
    const auto entries = log.global.recorder->entries;
    // Two entries come from the first layout and one from the second, in the order the ids were
    // declared.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front().channel, "Material Presenter");
    EXPECT_EQ(entries.front().severity, LogSeverity::Error);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Unknown channel id 'sparkle'");

    EXPECT_TRUE(lines[1].contains("Unknown channel id 'mask'")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("Unknown channel id ''")) << lines[2].toStdString();
}
