// The display-settings records: their stored members, class defaults, copies, registration and the default
// settings of a project.

#include "painteditor/src/ViewerSettingsData.h"

#include "MigrationTrees.h"
#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Object.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewerSettingsDefaults.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Qvx {
namespace {

using namespace PaintData;

// Fills the process-wide type registry before each test, because the tests look classes up and
// create records by name. They approach the same records from several sides: through descriptors
// and context objects, as plain C++ values, as an owned tree that is cloned and assigned, and as
// the finished default document. Since SetUp repeats in one process, registration has to tolerate
// being run again.
class ViewerSettingsDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerPaintDataClasses();
        registerViewerSettingsClasses();
    }
};

// Exposes the exact representation of a float, so a default that is one step off its neighbour
// fails where a tolerant comparison would pass. For example 1.0f gives 0x3F800000.
uint32_t bitsOf(float value)
{
    uint32_t bits;
    // memcpy reads the bytes without breaking the aliasing rules that a pointer cast would break.
    // It fills all of bits, which is why that variable needs no initial value.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One expected stored member. The field index is not written in the row: the test derives it from
// the row's place among the rows of its class, so those rows must be adjacent and in descriptor
// order.
struct MemberRow
{
    const char* className;
    const char* member;
    // Selects how the default is checked: a null pointer, an empty array or a compared primitive.
    DataType kind;
    Primitive classDefault; // Void for Pointer and PointerArray members
    const char* nested; // declared class of Pointer and PointerArray members
    // Compared for equality, so an unexpected extra flag fails as much as a missing one.
    uint32_t flags;
};

// Gives null for a name that is not registered. The row loop asserts on that before using the
// result, and the counting loop relies on the names having passed that assertion.
const ClassDescriptor* descriptorOf(const std::string& className)
{
    const DataClassType* type = DataTypeRegistry::instance().findClass(className);
    return type ? type->descriptor() : nullptr;
}

// Checks the table in both directions: each row must match the field at its position, and
// afterwards each class must have exactly as many fields as rows. A new, moved or retyped member
// therefore needs a matching change here.
TEST_F(ViewerSettingsDataTest, MembersStandInOrderWithTheirKindsDefaultsAndUrlFlags)
{
    using F3 = Float3;
    // Placeholder for pointer and array rows. Its value is not compared, because those kinds take
    // the other two branches below.
    const Primitive none;
    // Order matters: currentMode is expected at field 0 of its class, perModeData at 1,
    // toolPreview at 2. Swapping two rows fails even when both members exist.
    const std::vector<MemberRow> rows = {
        { "ViewerSettingsData", "currentMode", DataType_UInt, Primitive(2u), nullptr, 0 },
        { "ViewerSettingsData", "perModeData", DataType_PointerArray, none, "DataObjectBase", 0 },
        { "ViewerSettingsData", "toolPreview", DataType_Pointer, none, "DataObjectBase", 0 },
        { "ViewerSettingsData", "cameraFrameSettings", DataType_Pointer, none, "SettingsCameraFrame", 0 },
        { "ViewerSettingsData", "symmetrySettings", DataType_Pointer, none, "SettingsSymmetry", 0 },
        { "ViewerSettingsData", "samplingSettings", DataType_Pointer, none, "SettingsSampling", 0 },
        { "SettingsSolo", "unlit", DataType_Bool, Primitive(true), nullptr, 0 },
        { "SettingsSolo", "channelType", DataType_UInt, Primitive(0u), nullptr, 0 },
        { "SettingsSolo", "enableScale", DataType_Bool, Primitive(false), nullptr, 0 },
        { "SettingsSolo", "scale", DataType_UInt, Primitive(2u), nullptr, 0 },
        { "SettingsSolo", "enableColors", DataType_Bool, Primitive(false), nullptr, 0 },
        { "SettingsSolo", "positiveColor", DataType_Float3, Primitive(F3(0, 1, 0)), nullptr, 0 },
        { "SettingsSolo", "negativeColor", DataType_Float3, Primitive(F3(1, 0, 0)), nullptr, 0 },
        { "SettingsAdditionalMap", "meshMapUsage", DataType_Int, Primitive(int32_t(0)), nullptr, 0 },
        { "SettingsAdditionalMap", "resourceImageUrl", DataType_ByteArray, Primitive(""), nullptr, 0 },
        { "SettingsMaterial", "shaders", DataType_PointerArray, none, "ShaderData", 0 },
        { "SettingsMaterial", "cubemapUrl", DataType_ByteArray, Primitive(""), nullptr, FieldFlag_ResourceUrl },
        { "SettingsMaterial", "cubemapRotation", DataType_Float, Primitive(0.f), nullptr, 0 },
        { "SettingsMaterial", "cubemapOpacity", DataType_Float, Primitive(0.f), nullptr, 0 },
        { "SettingsMaterial", "exposure", DataType_Float, Primitive(1.f), nullptr, 0 },
        { "SettingsMaterial", "cubemapBlur", DataType_Float, Primitive(35.f), nullptr, 0 },
        { "SettingsMaterial", "shadows", DataType_Bool, Primitive(false), nullptr, 0 },
        { "SettingsMaterial", "shadowmode", DataType_UInt, Primitive(2u), nullptr, 0 },
        { "SettingsMaterial", "shadowopacity", DataType_Float, Primitive(100.f), nullptr, 0 },
        { "ShaderData", "name", DataType_ByteArray, Primitive(""), nullptr, 0 },
        { "ShaderData", "shaderUrl", DataType_ByteArray, Primitive(""), nullptr, FieldFlag_ResourceUrl },
        { "ShaderData", "tweaks", DataType_PointerArray, none, "DataTweakBase", 0 },
        { "ShaderData", "dispTess", DataType_Pointer, none, "DisplacementTessellationData", 0 },
        { "DisplacementTessellationData", "source_channel", DataType_Enum, Primitive(EnumBase { 0 }), nullptr, 0 },
        { "DisplacementTessellationData", "scale", DataType_Float, Primitive(0.f), nullptr, 0 },
        { "DisplacementTessellationData", "subdiv_mode", DataType_Enum, Primitive(EnumBase { 0 }), nullptr, 0 },
        { "DisplacementTessellationData", "subdiv_count", DataType_Float, Primitive(1.f), nullptr, 0 },
        { "DisplacementTessellationData", "max_length", DataType_Float, Primitive(64.f), nullptr, 0 },
        { "DisplacementTessellationData", "enable", DataType_Bool, Primitive(true), nullptr, 0 },
        { "SettingsToolPreview", "stencilOpacity", DataType_Float, Primitive(0.25f), nullptr, 0 },
        { "SettingsToolPreview", "particleSizeCoef", DataType_Float, Primitive(0.25f), nullptr, 0 },
        { "SettingsToolPreview", "particleOpacity", DataType_Float, Primitive(0.5f), nullptr, 0 },
        { "SettingsToolPreview", "hideStencilWhenPainting", DataType_Bool, Primitive(true), nullptr, 0 },
        { "SettingsToolPreview", "enableWireframe", DataType_Bool, Primitive(false), nullptr, 0 },
        { "SettingsToolPreview", "wireframeColor", DataType_Float3, Primitive(F3(0.937f, 0.306f, 0.208f)), nullptr, 0 },
        { "SettingsToolPreview", "wireframeOpacity", DataType_Float, Primitive(0.4f), nullptr, 0 },
        { "SettingsCameraFrame", "enableCameraFrame", DataType_Bool, Primitive(true), nullptr, 0 },
        { "SettingsCameraFrame", "cameraFrameOpacity", DataType_Float, Primitive(0.25f), nullptr, 0 },
        { "SettingsSymmetry", "type", DataType_UInt, Primitive(0u), nullptr, 0 },
        { "SettingsSymmetry", "mirrorAxis", DataType_UInt, Primitive(0u), nullptr, 0 },
        { "SettingsSymmetry", "mirrorOffsets", DataType_Float3, Primitive(F3(0, 0, 0)), nullptr, 0 },
        { "SettingsSymmetry", "radialAxis", DataType_UInt, Primitive(2u), nullptr, 0 },
        { "SettingsSymmetry", "radialPoint", DataType_Float3, Primitive(F3(0, 0, 0)), nullptr, 0 },
        { "SettingsSymmetry", "radialDuplicationCount", DataType_UInt, Primitive(5u), nullptr, 0 },
        { "SettingsSymmetry", "radialAngleSpan", DataType_Float, Primitive(6.2831855f), nullptr, 0 },
        { "SettingsSymmetry", "color", DataType_Float3, Primitive(F3(1, 0, 0)), nullptr, 0 },
        { "SettingsSampling", "lodBias", DataType_Int, Primitive(int32_t(0)), nullptr, 0 },
        { "SettingsSampling", "anisotropy", DataType_Int, Primitive(int32_t(2)), nullptr, 0 },
    };

    DataContext context;
    std::string previousClass;
    uint32_t index = 0;
    std::vector<std::string> classes;
    for (const MemberRow& row : rows) {
        SCOPED_TRACE(std::string(row.className) + "." + row.member);
        // Compares the text, since previousClass is a std::string. A change of class name starts a
        // new run and sends the field index back to 0.
        if (row.className != previousClass) {
            previousClass = row.className;
            // Records one entry per run of rows. If the rows of a class were split into two runs,
            // its name would be listed twice and the final count of ten would fail.
            classes.push_back(row.className);
            index = 0;
        }
        const ClassDescriptor* descriptor = descriptorOf(row.className);
        // Fatal, because the descriptor is dereferenced next. This ends the whole test, so later
        // rows go unchecked after such a failure.
        ASSERT_NE(descriptor, nullptr);
        // "uid" comes first, from the identifiable base.
        ASSERT_NE(descriptor->base, nullptr);
        EXPECT_STREQ(descriptor->base->name, "DataObjectBase");
        // Guards the array access below when a class has fewer fields than rows.
        ASSERT_LT(index, descriptor->fieldCount);
        // The fields array holds the class's own members without the inherited uid, so index 0 is
        // the first member named in the table. The increment prepares the next row of the same
        // class.
        const FieldDescriptor& field = descriptor->fields[index++];
        EXPECT_STREQ(field.name, row.member);
        EXPECT_EQ(field.type, row.kind);
        EXPECT_EQ(field.flags, row.flags);
        // Rows without a nested class leave the descriptor's nested pointer unchecked.
        if (row.nested) {
            ASSERT_NE(field.nested, nullptr);
            EXPECT_STREQ(field.nested->name, row.nested);
        }

        // A fresh object for each row, so the value read is what creation gives and not something
        // left by an earlier row.
        Object object = context.createObject(row.className);
        ASSERT_TRUE(object.isValid());
        EXPECT_EQ(object.uid() == 0, false) << "objects made in a context get a uid";
        // A newly created record has no children: pointers are null and arrays are empty. Filling
        // them is the work of createDefaultViewerSettings, checked further down.
        if (row.kind == DataType_Pointer) {
            EXPECT_TRUE(object.getObject(row.member).isNull());
        } else if (row.kind == DataType_PointerArray) {
            EXPECT_EQ(object.arraySize(row.member), 0u);
        } else {
            const Primitive value = object.getPrimitive(row.member);
            // EXPECT_TRUE would report no more than a false condition, so the dump adds the value
            // that was actually found.
            EXPECT_TRUE(value == row.classDefault) << MigrationTest::dump(DynamicValue(value));
        }
    }
    // Every member of every class is in the table.
    for (const std::string& name : classes) {
        // The row loop cannot notice a field beyond the last row of its class. SettingsCameraFrame
        // has two rows, for instance, so a third field would pass above and fail here with 3
        // against 2.
        uint32_t count = 0;
        for (const MemberRow& row : rows)
            count += name == row.className ? 1 : 0;
        EXPECT_EQ(descriptorOf(name)->fieldCount, count) << name;
    }
    EXPECT_EQ(classes.size(), 10u);
}

// Reads the defaults from constructed C++ records instead of through the registry and compares
// them bit by bit. Worked case: 0.937 is 1.874 / 2, and 0.874 * 2^23 rounds to 7331643, or
// 0x6FDF3B, which with the exponent gives 0x3F6FDF3B.
TEST_F(ViewerSettingsDataTest, DecimalDefaultsAreTheNearestFloats)
{
    const SettingsToolPreview preview;
    EXPECT_EQ(bitsOf(preview.wireframeColor.x()), 0x3F6FDF3Bu);
    EXPECT_EQ(bitsOf(preview.wireframeColor.y()), 0x3E9CAC08u);
    EXPECT_EQ(bitsOf(preview.wireframeColor.z()), 0x3E54FDF4u);
    EXPECT_EQ(bitsOf(preview.wireframeOpacity), 0x3ECCCCCDu);
    // The nearest float to two pi, a full turn in radians.
    EXPECT_EQ(bitsOf(SettingsSymmetry().radialAngleSpan), 0x40C90FDBu);
}

// A settings tree with every kind of child: shader instances with tweaks and displacement settings.
std::unique_ptr<ViewerSettingsData> richSettings()
{
    // Each record gets a uid of its own, 1 to 7, so that a copy which renumbers or mixes up
    // records is noticed. expectSameTree repeats these values as literals, so the two functions
    // must be changed together.
    auto settings = std::make_unique<ViewerSettingsData>();
    settings->uid = 1;
    // Differs from the class default of 2, so a copy that leaves the default in place fails.
    settings->currentMode = 0;
    // Children are completed before they are moved into their parent, because the local pointer is
    // empty after the move.
    auto material = std::make_unique<SettingsMaterial>();
    material->uid = 2;
    material->cubemapUrl = "resource://viewer/panorama";
    auto shader = std::make_unique<ShaderData>();
    shader->uid = 3;
    shader->name = "Main shader";
    auto tweak = std::make_unique<DataTweakFloat>();
    tweak->uid = 4;
    tweak->identifier = "roughness";
    tweak->value = 0.75f;
    // The array takes ownership here, so the tweak's fields have to be set beforehand.
    shader->tweaks.pushBack(std::move(tweak));
    shader->dispTess.reset(std::make_unique<DisplacementTessellationData>());
    // dispTess was handed over straight away, so its fields are reached through the owner.
    shader->dispTess->uid = 5;
    shader->dispTess->scale = 0.5f;
    material->shaders.pushBack(std::move(shader));
    // The solo record goes in first and the material second, giving slots 0 and 1. This differs
    // from the default document, whose three slots are indexed by mode.
    settings->perModeData.pushBack(std::make_unique<SettingsSolo>());
    settings->perModeData[0]->uid = 6;
    settings->perModeData.pushBack(std::move(material));
    // toolPreview, cameraFrameSettings and samplingSettings stay null, so copying also has to cope
    // with missing children.
    settings->symmetrySettings.reset(std::make_unique<SettingsSymmetry>());
    settings->symmetrySettings->uid = 7;
    settings->symmetrySettings->type = 1;
    return settings;
}

// Checks that the values match those of richSettings and that the records are separate objects.
// The source serves for address comparisons alone. A failed ASSERT leaves this helper but not the
// calling test, which goes on with its next step.
void expectSameTree(const ViewerSettingsData& copy, const ViewerSettingsData& source)
{
    EXPECT_EQ(copy.uid, 1u);
    EXPECT_EQ(copy.currentMode, 0u);
    ASSERT_EQ(copy.perModeData.size(), 2u);
    // Equal addresses would mean that the copy shares the child with its source.
    EXPECT_NE(copy.perModeData[0], source.perModeData[0]);
    // The array is declared with the base class, so the cast proves that the copy kept the
    // concrete class and was not reduced to the common base.
    EXPECT_NE(dynamic_cast<SettingsSolo*>(copy.perModeData[0]), nullptr);
    EXPECT_EQ(copy.perModeData[0]->uid, 6u);
    const auto* material = dynamic_cast<SettingsMaterial*>(copy.perModeData[1]);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->uid, 2u);
    EXPECT_EQ(material->cubemapUrl, "resource://viewer/panorama");
    ASSERT_EQ(material->shaders.size(), 1u);
    const ShaderData* shader = material->shaders[0];
    // The static_cast holds because richSettings puts a SettingsMaterial in slot 1.
    EXPECT_NE(shader, static_cast<const SettingsMaterial*>(source.perModeData[1])->shaders[0]);
    EXPECT_EQ(shader->uid, 3u);
    EXPECT_EQ(shader->name, "Main shader");
    ASSERT_EQ(shader->tweaks.size(), 1u);
    // The tweak's value belongs to the derived class, so it can be read only after this cast has
    // succeeded.
    const auto* tweak = dynamic_cast<const DataTweakFloat*>(shader->tweaks[0]);
    ASSERT_NE(tweak, nullptr);
    EXPECT_EQ(tweak->uid, 4u);
    EXPECT_EQ(tweak->value, 0.75f);
    ASSERT_NE(shader->dispTess.get(), nullptr);
    EXPECT_EQ(shader->dispTess->uid, 5u);
    EXPECT_EQ(shader->dispTess->scale, 0.5f);
    ASSERT_NE(copy.symmetrySettings.get(), nullptr);
    EXPECT_NE(copy.symmetrySettings.get(), source.symmetrySettings.get());
    EXPECT_EQ(copy.symmetrySettings->uid, 7u);
    EXPECT_EQ(copy.symmetrySettings->type, 1u);
    // A child that is null in the source must stay null and not be created with defaults.
    EXPECT_EQ(copy.toolPreview.get(), nullptr);
}

// Sends the same tree through clone and assign, with one checker for both, so the two ways of
// copying have to agree.
TEST_F(ViewerSettingsDataTest, CloneAndAssignCopyTheWholeTreeWithItsUids)
{
    const std::unique_ptr<ViewerSettingsData> source = richSettings();
    // The clone belongs to the caller, hence the owning pointer. It arrives as the base type and
    // is cast back before its members are compared.
    const std::unique_ptr<DataContentBase> clone(source->clone());
    const auto* cloned = dynamic_cast<const ViewerSettingsData*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    expectSameTree(*cloned, *source);

    // The target starts with another uid and a child of its own. Assigning has to replace them:
    // uid 99 becomes 1, and perModeData ends with two entries, where appending would leave three.
    ViewerSettingsData target;
    target.uid = 99;
    target.perModeData.pushBack(std::make_unique<SettingsSampling>());
    target.assign(*source);
    expectSameTree(target, *source);

    // Assigning a record to itself changes nothing.
    target.assign(target);
    // An assign that emptied its own children before reading the source would fail here, with no
    // entries where two are expected.
    expectSameTree(target, *source);

    // Assigning from another class is refused.
    SettingsSolo solo;
    // assign accepts records of other classes at compile time, so the mismatch can show only at
    // run time, as this exception.
    EXPECT_THROW(solo.assign(*source), std::bad_cast);
}

TEST_F(ViewerSettingsDataTest, RegisteringAgainKeepsTheFirstEntries)
{
    const std::vector<std::string> names = { "SettingsSolo", "SettingsAdditionalMap", "SettingsMaterial",
        "SettingsToolPreview", "SettingsCameraFrame", "ViewerSettingsData", "DisplacementTessellationData",
        "ShaderData", "SettingsSymmetry", "SettingsSampling" };
    // Entry addresses taken before the second registration. Comparing pointers detects an entry
    // replaced by an equal one, which a comparison by name would miss.
    std::vector<const DataClassType*> first;
    for (const std::string& name : names)
        first.push_back(DataTypeRegistry::instance().findClass(name));
    registerViewerSettingsClasses();
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Checks the lookup made before the repeated call. Without it, two failed lookups would
        // compare equal as null and pass.
        ASSERT_NE(first[i], nullptr);
        EXPECT_EQ(DataTypeRegistry::instance().findClass(names[i]), first[i]);
        const std::unique_ptr<DataContentBase> made = DataTypeRegistry::instance().createInstance(names[i]);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->descriptor()->name, names[i].c_str());
        // An instance made directly by the registry has uid 0, unlike objects created in a
        // context, which the member test expects to have a nonzero one.
        EXPECT_EQ(static_cast<DataObjectBase*>(made.get())->uid, 0u);
    }
    // Other registered classes may derive from the same base, so the loop looks for each name and
    // does not compare the size of the set.
    const std::set<std::string> derived = DataTypeRegistry::instance().derivedClasses("DataObjectBase");
    for (const std::string& name : names)
        EXPECT_EQ(derived.count(name), 1u) << name;
}

TEST_F(ViewerSettingsDataTest, DefaultSettingsShowTheMaterialWithEveryRecordPresent)
{
    // The function hands over ownership of the context, which has to stay alive while the objects
    // below are read.
    const std::unique_ptr<DataContext> context(createDefaultViewerSettings());
    ASSERT_NE(context, nullptr);
    const Object root = context->root();
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(root.typeName(), "ViewerSettingsData");
    EXPECT_EQ(root.getIntegerMember("currentMode"), 2u);
    // The same four pointer members that are null in a freshly created ViewerSettingsData. Here
    // each must hold a record of its declared class.
    const std::vector<std::pair<const char*, const char*>> pointers
        = { { "toolPreview", "SettingsToolPreview" }, { "cameraFrameSettings", "SettingsCameraFrame" },
              { "symmetrySettings", "SettingsSymmetry" }, { "samplingSettings", "SettingsSampling" } };
    for (const auto& [member, className] : pointers) {
        const Object child = root.getObject(member);
        ASSERT_TRUE(child.isValid()) << member;
        EXPECT_EQ(child.typeName(), className);
        // Confirms that the child is attached to this tree and is not a loose object.
        EXPECT_EQ(child.parent(), root);
    }
    // Fatal, since the following lines index the array with the mode constants. The position in
    // the array is what ties a record to its mode.
    ASSERT_EQ(root.arraySize("perModeData"), 3u);
    EXPECT_EQ(root.getObjectAt("perModeData", Solo).typeName(), "SettingsSolo");
    EXPECT_EQ(root.getObjectAt("perModeData", AdditionalMap).typeName(), "SettingsAdditionalMap");
    const Object material = root.getObjectAt("perModeData", Material);
    EXPECT_EQ(material.typeName(), "SettingsMaterial");
    EXPECT_EQ(material.arraySize("shaders"), 0u);
    EXPECT_EQ(material.getByteArray("cubemapUrl"), "");
    // Every record has a uid of its own.
    std::set<uint64_t> uids = { root.uid() };
    // The root, four pointer children and three mode records make 1 + 4 + 3 = 8 uids.
    for (const auto& [member, className] : pointers)
        uids.insert(root.getObject(member).uid());
    for (int i = 0; i < 3; ++i)
        uids.insert(root.getObjectAt("perModeData", i).uid());
    // Zero means that no uid was given. Duplicates collapse in the set and a zero is removed here,
    // so either case leaves fewer than eight.
    uids.erase(0);
    EXPECT_EQ(uids.size(), 8u);
}

// The label comes from the channel type unless the channel object passed along has that same type
// and a user name. A null Object therefore gives the built-in label.
TEST_F(ViewerSettingsDataTest, SoloChannelLabels)
{
    EXPECT_EQ(soloChannelLabel(MaskChannel, Object()), QStringLiteral("Mask"));
    EXPECT_EQ(soloChannelLabel(NormalHeightMeshChannel, Object()), QStringLiteral("Normal+Height+Mesh"));
    EXPECT_EQ(soloChannelLabel(0x400000u, Object()), QStringLiteral("Normal"));

    // A channel of that type with a user name shows the user name.
    DataContext context;
    Object channel = context.createObject("DataChannel");
    // The type must equal the first argument of the call below for the user name to be used.
    channel.setPrimitive("type", Primitive(EnumBase { 0x400000 }));
    channel.setPrimitive("userName", Primitive("Bumps"));
    EXPECT_EQ(soloChannelLabel(0x400000u, channel), QStringLiteral("Bumps"));
    // A channel object of another type does not lend its name.
    EXPECT_EQ(soloChannelLabel(0x2u, channel), QStringLiteral("Height"));
}

} // namespace
} // namespace Qvx
