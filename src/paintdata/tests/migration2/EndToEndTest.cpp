// Stored documents of old versions lifted through the whole chain and bound to the current classes.

#include "StoredTrees.h"
#include "data/src/BinaryCodec.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DynamicValueVisitor.h"
#include "data/src/TranslatedValue.h"
#include "data/src/Translation.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataSerializer.h"

#include <sstream>
#include <thread>

using namespace StoredTrees;

namespace {

// Version 0 stored only the class names that matter here: the first step gives every object the members of
// its class at version 1.
DynamicValue versionZeroDocument()
{
    const DynamicValue stroke = dict("DataStroke", { { "uid", u64(40) }, { "randomSeed", u(3) } });
    const DynamicValue brush = dict("DataBrush",
        { { "uid", u64(41) }, { "opacity", f(0.5f) }, { "alignment", e(0) },
            { "stampsEmitter", dict("DataEmitterStroke", { { "uid", u64(42) }, { "rotation", f(30.0f) } }) } });
    const DynamicValue paint = dict("DataActionPaint",
        { { "uid", u64(30) }, { "brush", brush }, { "strokes", list({ stroke }) },
            { "sourceColor", list({ dict("DataSourceUniform", { { "uid", u64(31) }, { "color", f3(1, 0, 0) } }) }) } });
    const DynamicValue levels = dict("DataActionFilterLevels", { { "uid", u64(32) }, { "gamma", f3(1, 1, 1) } });
    const DynamicValue layer = dict("DataLayerColor",
        { { "uid", u64(20) }, { "label", bytes("Layer 1") },
            { "actions", dict("DataStackActions", { { "uid", u64(21) }, { "items", list({ paint, levels }) } }) } });
    const DynamicValue folder = dict("DataLayerGroup",
        { { "uid", u64(22) }, { "label", bytes("Folder") },
            { "subStack", dict("DataStackLayers", { { "uid", u64(23) }, { "items", list() } }) } });
    return dict("DataDocument",
        { { "uid", u64(1) }, { "resolutionLog2", DynamicValue::fromInt2(11, 11) },
            { "channels",
                list({ dict("DataChannel", { { "uid", u64(2) }, { "type", e(0x1) }, { "format", e(0) } }),
                    dict("DataChannel", { { "uid", u64(4) }, { "type", e(0x400000) } }),
                    dict("DataChannel",
                        { { "uid", u64(3) }, { "type", e(0x4000) }, { "userName", bytes("User0") } }) }) },
            { "selections", list() },
            { "stack", dict("DataStackLayers", { { "uid", u64(10) }, { "items", list({ layer, folder }) } }) } });
}

// The fixture of version 0 as a later version stored it, made by the steps up to that version.
DynamicValue storedAt(std::uint32_t version)
{
    DynamicValue tree = versionZeroDocument();
    for (std::uint32_t v = 0; v < version; ++v)
        runStep(v, tree);
    return tree;
}

// Every uid of the subtree moved by `offset`, so that a copy does not share uids with its original.
void shiftUids(DynamicValue& tree, std::uint64_t offset)
{
    Qvx::DynamicValueVisitor visitor;
    visitor.addRule(Qvx::ruleIsDictionary, [offset](DynamicValue& node) {
        if (DynamicValue* uid = node.findMember("uid"))
            *uid = u64(uid->value<std::uint64_t>() + offset);
    });
    visitor.visit(tree);
}

// The stored bytes of a tree, as the program of that version wrote them: every dictionary as an object
// record, every array as an object array.
class StoredBytes
{
public:
    std::string of(const DynamicValue& root, std::uint32_t version)
    {
        scalar(Qvx::BinaryMagic);
        scalar(Qvx::BinaryFormatVersion);
        scalar(version);
        value(root);
        return bytes_;
    }

private:
    template <typename T> void scalar(T v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void text(const std::string& t)
    {
        scalar(static_cast<std::uint32_t>(t.size()));
        bytes_ += t;
    }
    // End positions are only used to skip records; the reader here never skips.
    void value(const DynamicValue& v)
    {
        using namespace Qvx::PaintData;
        if (v.isEmpty()) {
            scalar<std::uint8_t>(DataType_Pointer);
            scalar<std::uint8_t>(0xFF);
        } else if (const DynamicValue::Array* elements = v.array()) {
            scalar<std::uint8_t>(DataType_PointerArray);
            scalar<std::uint32_t>(0);
            scalar(static_cast<std::uint32_t>(elements->size()));
            for (const DynamicValue& element : *elements)
                value(element);
        } else if (v.isDictionary()) {
            scalar<std::uint8_t>(DataType_Pointer);
            scalar<std::uint8_t>(0);
            scalar<std::uint32_t>(0);
            text(v.typeName());
            scalar(static_cast<std::uint16_t>(v.size()));
            for (const auto& [id, member] : v.dictionary().members) {
                text(Qvx::DynamicValueNames::nameOf(id));
                value(member);
            }
        } else {
            const Qvx::Primitive& p = *v.primitive();
            scalar(static_cast<std::uint8_t>(p.type()));
            if (p.type() == DataType_Enum)
                scalar(static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.enumValue().value)));
            else if (p.type() == DataType_Bool)
                scalar<std::uint8_t>(p.boolValue() ? 1 : 0);
            else if (p.type() == DataType_WeakRef)
                scalar(p.weakRefValue().uid);
            else if (p.type() == DataType_ByteArray)
                text(p.stringValue());
            else
                bytes_.append(static_cast<const char*>(p.data()), p.byteSize());
        }
    }

    std::string bytes_;
};

class EndToEnd : public ::testing::Test
{
protected:
    // The classes stay registered for the whole program: binding keeps per-thread member tables of the
    // registered classes, which a new registry would leave behind.
    void SetUp() override { Qvx::PaintData::registerPaintDataClasses(); }

    // Lifts the stored tree from its version and binds it; a binding failure fails the test with its text.
    Qvx::Object bind(DynamicValue stored, std::uint32_t version)
    {
        EXPECT_TRUE(Qvx::PaintDataSerializer::instance().updateData(stored, version, nullptr));
        try {
            auto [value, context] = Qvx::translateToData(stored);
            context_ = std::move(context);
            return context_ ? context_->root() : Qvx::Object();
        } catch (const Qvx::DataException& error) {
            ADD_FAILURE() << error.what();
            return Qvx::Object();
        }
    }

    std::unique_ptr<Qvx::DataContext> context_;
};

} // namespace

TEST_F(EndToEnd, VersionZeroDocumentBindsToTheCurrentClasses)
{
    const Qvx::Object document = bind(versionZeroDocument(), 0);
    ASSERT_FALSE(document.isNull());
    EXPECT_EQ(document.typeName(), "DataDocument");

    // The single material of then is the one texture set, with one material stack.
    ASSERT_EQ(document.arraySize("materials"), 1u);
    const Qvx::Object material = document.getObjectAt("materials", 0);
    EXPECT_EQ(material.getPrimitive("sceneMaterialName").stringValue(), ".*");
    ASSERT_EQ(material.arraySize("stacks"), 1u);
    const Qvx::Object stack = material.getObjectAt("stacks", 0);
    ASSERT_EQ(stack.arraySize("channels"), 3u);
    // A user channel still named by its default ends unnamed.
    EXPECT_EQ(stack.getObjectAt("channels", 2).getPrimitive("userName").stringValue(), "");

    const Qvx::Object layers = stack.getObject("stack");
    ASSERT_EQ(layers.arraySize("items"), 2u);
    const Qvx::Object layer = layers.getObjectAt("items", 0);
    EXPECT_EQ(layer.getPrimitive("label").stringValue(), "Layer 1");
    EXPECT_EQ(layer.arraySize("perChannelBlending"), 32u);
    // The layer's actions sit in a group; its paint action has a flow from the former brush opacity.
    const Qvx::Object actions = layer.getObject("actions");
    ASSERT_EQ(actions.arraySize("items"), 1u);
    const Qvx::Object group = actions.getObjectAt("items", 0);
    EXPECT_EQ(group.typeName(), "DataActionGroup");
    const Qvx::Object grouped = group.getObject("subStack");
    ASSERT_EQ(grouped.arraySize("items"), 2u);
    const Qvx::Object paint = grouped.getObjectAt("items", 0);
    EXPECT_EQ(paint.typeName(), "DataActionPaint");
    EXPECT_EQ(paint.getObject("brush").getPrimitive("flow").floatValue(), 0.5f);
    EXPECT_EQ(paint.getPrimitive("opacity").floatValue(), 1.0f);
    EXPECT_EQ(grouped.getObjectAt("items", 1).typeName(), "DataActionFilterLevels");
    EXPECT_EQ(layers.getObjectAt("items", 1).typeName(), "DataLayerGroup");
}

TEST_F(EndToEnd, VersionSixteenNormalMapBecomesTheBaseNormalLayer)
{
    DynamicValue stored = storedAt(16);
    DynamicValue& material = stored.member("materials").elementAt(0);
    material.member("normalMapBitmap") = dict("DataBitmap",
        { { "uid", u64(50) }, { "urlToBitmapRes", bytes("resource://project/normal.png") }, { "colorSpace", e(0) },
            { "alphaType", e(0) } });

    const Qvx::Object document = bind(stored, 16);
    ASSERT_FALSE(document.isNull());
    const Qvx::Object layers = document.getObjectAt("materials", 0).getObjectAt("stacks", 0).getObject("stack");
    ASSERT_EQ(layers.arraySize("items"), 2u);
    const Qvx::Object base = layers.getObjectAt("items", 0);
    EXPECT_EQ(base.getPrimitive("label").stringValue(), "Base Normal");
    const Qvx::Object fill = base.getObject("actions").getObjectAt("items", 0);
    EXPECT_EQ(fill.typeName(), "DataActionFill");
    const Qvx::Object source = fill.getObjectAt("sources", 0);
    EXPECT_EQ(source.typeName(), "DataSourceBitmap");
    EXPECT_EQ(source.getObject("bitmap").getPrimitive("urlToBitmapRes").stringValue(), "resource://project/normal.png");
    // A fill first in its stack is not grouped.
    EXPECT_EQ(base.getObject("actions").arraySize("items"), 1u);

    const Qvx::Object group = layers.getObjectAt("items", 1);
    EXPECT_EQ(group.getPrimitive("label").stringValue(), "Group");
    const Qvx::Object former = group.getObject("subStack");
    ASSERT_EQ(former.arraySize("items"), 2u);
    EXPECT_EQ(former.getObjectAt("items", 0).getPrimitive("label").stringValue(), "Layer 1");
    EXPECT_EQ(former.getObjectAt("items", 1).getPrimitive("label").stringValue(), "Folder");
}

TEST_F(EndToEnd, VersionTwentyTextureSetContentMovesIntoItsMaterialStack)
{
    DynamicValue stored = storedAt(20);
    // A user channel named by its user keeps the name.
    stored.member("materials").elementAt(0).member("channels").elementAt(2).member("userName") = bytes("Wetness");

    const Qvx::Object document = bind(stored, 20);
    ASSERT_FALSE(document.isNull());
    const Qvx::Object material = document.getObjectAt("materials", 0);
    EXPECT_EQ(material.getPrimitive("shaderId").uint64Value(), 0u);
    ASSERT_EQ(material.arraySize("stacks"), 1u);
    const Qvx::Object stack = material.getObjectAt("stacks", 0);
    EXPECT_EQ(stack.getPrimitive("label").stringValue(), "");
    ASSERT_EQ(stack.arraySize("channels"), 3u);
    EXPECT_EQ(stack.getObjectAt("channels", 2).getPrimitive("userName").stringValue(), "Wetness");
    EXPECT_EQ(stack.getObject("stack").arraySize("items"), 2u);
}

TEST_F(EndToEnd, VersionTwentyEightForeignSelectionIsCopiedIntoTheSelectingStack)
{
    DynamicValue stored = storedAt(28);
    DynamicValue& stacks = stored.member("materials").elementAt(0).member("stacks");
    // Stacks saved at this version carry uids of their own.
    stacks.elementAt(0).member("uid") = u64(60);
    DynamicValue second = stacks.elementAt(0);
    shiftUids(second, 1000);
    stacks.append(second);

    // The first stack owns a selection node; an action of the second selects it.
    DynamicValue node = dict("DataSelectionNode",
        { { "uid", u64(500) }, { "actions", empty() }, { "children", list() }, { "maskInitial", e(1) } });
    stacks.elementAt(0).member("selections").append(node);
    DynamicValue& selecting = stacks.elementAt(1)
                                  .member("stack")
                                  .member("items")
                                  .elementAt(0)
                                  .member("actions")
                                  .member("items")
                                  .elementAt(0)
                                  .member("subStack")
                                  .member("items")
                                  .elementAt(0);
    ASSERT_EQ(selecting.typeName(), "DataActionPaint");
    selecting.member("selection") = ref(500);

    const Qvx::Object document = bind(stored, 28);
    ASSERT_FALSE(document.isNull());
    const Qvx::Object material = document.getObjectAt("materials", 0);
    const Qvx::Object owner = material.getObjectAt("stacks", 0);
    const Qvx::Object user = material.getObjectAt("stacks", 1);
    ASSERT_EQ(owner.arraySize("selections"), 1u);
    EXPECT_EQ(owner.getObjectAt("selections", 0).uid(), 500u);
    ASSERT_EQ(user.arraySize("selections"), 1u);
    const std::uint64_t copyUid = user.getObjectAt("selections", 0).uid();
    // The largest uid of the document was the second stack's.
    EXPECT_EQ(copyUid, 1061u);
    const Qvx::Object action = user.getObject("stack")
                                   .getObjectAt("items", 0)
                                   .getObject("actions")
                                   .getObjectAt("items", 0)
                                   .getObject("subStack")
                                   .getObjectAt("items", 0);
    EXPECT_EQ(action.getPrimitive("selection").weakRefValue().uid, copyUid);
}

TEST_F(EndToEnd, StoredVersionZeroFileIsReadAsACurrentDocument)
{
    std::istringstream in(StoredBytes().of(versionZeroDocument(), 0));
    const Qvx::PaintDataSerializer& serializer = Qvx::PaintDataSerializer::instance();
    std::uint32_t stored = 99;
    EXPECT_TRUE(serializer.isOutdated(in, &stored));
    EXPECT_EQ(stored, 0u);

    auto read = serializer.binaryDecode(in, nullptr);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->updated);
    const Qvx::Object document = read->context->root();
    EXPECT_EQ(document.typeName(), "DataDocument");
    const Qvx::Object layers = document.getObjectAt("materials", 0).getObjectAt("stacks", 0).getObject("stack");
    ASSERT_EQ(layers.arraySize("items"), 2u);
    EXPECT_EQ(layers.getObjectAt("items", 0).getPrimitive("label").stringValue(), "Layer 1");

    // Written back, it is current data.
    std::ostringstream out;
    serializer.binaryEncode(out, Qvx::TranslatedValue(document));
    std::istringstream again(out.str());
    EXPECT_FALSE(serializer.isOutdated(again));
    auto reread = serializer.binaryDecode(again, nullptr);
    ASSERT_TRUE(reread);
    EXPECT_FALSE(reread->updated);
}

TEST_F(EndToEnd, DocumentsLiftedOnSeveralThreadsAtOnceAgree)
{
    // Stored trees belong to the thread that built them (member names are numbered per thread), so each thread
    // builds its own.
    const auto lifted = [] {
        DynamicValue tree = versionZeroDocument();
        Qvx::PaintDataSerializer::instance().updateData(tree, 0, nullptr);
        return dump(tree);
    };
    const std::string expected = lifted();
    std::vector<std::string> results(6);
    std::vector<std::thread> threads;
    for (std::string& result : results)
        threads.emplace_back([&result, &lifted] { result = lifted(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& result : results)
        EXPECT_EQ(result, expected);
}
