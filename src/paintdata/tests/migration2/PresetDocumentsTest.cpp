// Smart-material and smart-mask documents: sixteen steps that keep the document, then the embedded layer group
// or mask stack through the paint-data chain from the version the document records.

#include "StoredTrees.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/TranslatedValue.h"
#include "data/src/Translation.h"
#include "paintdata/src/DataLayersLibrarySerializer.h"
#include "paintdata/src/DataSmartMaskSerializer.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataSerializer.h"

#include <QThread>
#include <algorithm>
#include <set>
#include <sstream>

using namespace StoredTrees;

namespace {

// What tells the two documents apart.
struct Kind
{
    const char* name;
    // A reference member lets a Kind be copied into the vector but not assigned, and the
    // serializer must outlive the table.
    const Qvx::IDataSerializer& serializer;
    const char* rootClass;
    // Besides naming the embedded content, this value is what the helpers and tests compare with
    // "actionsStack" to tell a mask stack from a layer group.
    const char* member;
    // Expected when the recorded paint version lies beyond 51; a header beyond 16 gives a general
    // message that is the same for both kinds.
    const char* tooRecent;
};

std::vector<Kind> kinds()
{
    return {
        { "smart material", Qvx::DataLayersLibrarySerializer::instance(), "DataLayersPreset", "layerGroup",
            "Smart material data too recent for this software version" },
        { "smart mask", Qvx::DataSmartMaskSerializer::instance(), "DataSmartMask", "actionsStack",
            "Smart mask data too recent for this software version" },
    };
}

// A layer folder or a mask stack as paint version 0 stored it: only the members that matter; step 0 adds the
// rest.
DynamicValue versionZeroContent(const Kind& kind)
{
    // Both kinds carry this one levels filter, so the paint-data steps have an action to rewrite
    // whichever document holds it. The uids differ from the document's own uid 1.
    const DynamicValue levels = dict("DataActionFilterLevels", { { "uid", u64(32) }, { "gamma", f3(1, 1, 1) } });
    const DynamicValue actions = dict("DataStackActions", { { "uid", u64(21) }, { "items", list({ levels }) } });
    // A smart mask embeds the action stack itself; the layer and folder around it are built just
    // for the smart material.
    if (std::string(kind.member) == "actionsStack")
        return actions;
    // The label is read back after lifting and binding, to show that the layer survived the whole
    // chain.
    const DynamicValue layer
        = dict("DataLayerColor", { { "uid", u64(20) }, { "label", bytes("Layer 1") }, { "actions", actions } });
    return dict("DataLayerGroup",
        { { "uid", u64(22) }, { "label", bytes("Folder") },
            { "subStack", dict("DataStackLayers", { { "uid", u64(23) }, { "items", list({ layer }) } }) } });
}

// The content as a later paint version stored it, made by the paint-data steps up to that version.
DynamicValue contentAt(const Kind& kind, std::uint32_t version)
{
    DynamicValue tree = versionZeroContent(kind);
    // Step v lifts version v to v + 1, so the bound is exclusive: version 28 runs steps 0 to 27,
    // and version 0 returns the tree untouched.
    for (std::uint32_t v = 0; v < version; ++v)
        runStep(v, tree);
    return tree;
}

// An empty savedVersion stands for a document that records no paint version.
DynamicValue document(const Kind& kind, DynamicValue content, DynamicValue savedVersion)
{
    DynamicValue root = dict(kind.rootClass, { { kind.member, content }, { "uid", u64(1) }, { "uuid", bytes("abc") } });
    // The member is left out altogether rather than stored empty, since a missing version is a
    // case of its own.
    if (!savedVersion.isEmpty())
        root.member("preset_dataversion") = savedVersion;
    return root;
}

// The root is taken by reference so that the caller can check afterwards whether the refused
// update had already changed it.
std::string errorOf(const Kind& kind, DynamicValue& root, std::uint32_t storedVersion)
{
    try {
        kind.serializer.updateData(root, storedVersion, nullptr);
    } catch (const Qvx::DataException& error) {
        return error.what();
    }
    // A text instead of an empty string makes a missing exception readable in the failed
    // comparison.
    return "no error";
}

// The stored bytes of a new document of the kind, with the content at the current version.
std::string storedFile(const Kind& kind, std::uint32_t dataVersion, std::uint32_t paintVersion)
{
    // The document is built from the registered classes rather than from a stored tree, so the
    // fixture's registrations must have run first.
    Qvx::DataContext context;
    Qvx::Object root = context.createObject(kind.rootClass);
    Qvx::Object content
        = context.createObject(std::string(kind.member) == "actionsStack" ? "DataStackActions" : "DataLayerGroup");
    root.setObject(kind.member, content);
    root.setPrimitive("preset_dataversion", Qvx::Primitive(paintVersion));
    root.setPrimitive("uuid", Qvx::Primitive("abc"));
    std::ostringstream out;
    // The two versions end up in different places: dataVersion goes to the encoder as the version
    // of the file, while paintVersion is an ordinary member of the root.
    Qvx::IDataSerializer::binaryEncode(out, Qvx::TranslatedValue(root), dataVersion);
    return out.str();
}

class PresetDocuments : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so both registrations have to tolerate being repeated
    // within one process.
    void SetUp() override
    {
        Qvx::PaintData::registerPaintDataClasses();
        Qvx::PaintData::registerPaintPresetClasses();
    }
};

} // namespace

TEST_F(PresetDocuments, SixteenStepsOneForEachVersionWhateverTheRegistrationOrder)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(kind.serializer.version(), 16u);
        // A multiset keeps duplicates, so two steps registered for the same source version show up
        // as a count of 2.
        std::multiset<std::uint32_t> sources;
        for (const auto& registered : kind.serializer.updaters())
            sources.insert(registered->sourceVersion());
        for (std::uint32_t v = 0; v < 16; ++v)
            EXPECT_EQ(sources.count(v), 1u) << v;
        // Together with the counts above, this rules out a step whose source version lies outside
        // 0 to 15.
        EXPECT_EQ(sources.size(), 16u);
    }
    // Smart-mask steps were registered out of order; the chain still runs from the stored version.
    std::vector<std::uint32_t> order;
    for (const auto& registered : Qvx::DataSmartMaskSerializer::instance().updaters())
        order.push_back(registered->sourceVersion());
    // Here 10 follows 0 directly. An update that walked the steps as listed would run 10 before 1,
    // so the serializer has to pick each step by its source version.
    EXPECT_EQ(order, (std::vector<std::uint32_t> { 0, 10, 11, 12, 13, 14, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

TEST_F(PresetDocuments, HeaderAndRecordedPaintVersionDecideWhatRuns)
{
    // A current folder holds nothing the steps 40 to 50 rewrite, except as noted in the expectations.
    const struct
    {
        std::uint32_t header;
        const char* recorded; // "none", "int" (a signed Int 51) or a number
        // The expected return value of updateData. With header 0 and recorded 51 it is true
        // although the tree stays equal: running the document steps counts as an update.
        bool changed;
        const char* error; // the kind's own message stands for "too recent"
    } cases[] = {
        { 16, "51", false, nullptr },
        { 0, "51", true, nullptr },
        { 16, "40", true, nullptr },
        { 16, "none", true, nullptr },
        { 16, "int", true, nullptr },
        { 16, "52", false, "too recent" },
        { 17, "51", false, "Data too recent for this software version" },
    };
    for (const Kind& kind : kinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " header " + std::to_string(c.header) + " recorded " + c.recorded);
            const std::string recorded(c.recorded);
            // A missing version and a signed one are both treated as paint version 0, so the
            // content for these two cases is built at version 0 and goes through the full chain.
            const std::uint32_t paintVersion
                = recorded == "none" || recorded == "int" ? 0 : static_cast<std::uint32_t>(std::stoul(recorded));
            DynamicValue saved = recorded == "none" ? empty()
                : recorded == "int"                 ? DynamicValue::fromInt(51)
                                                    : u(paintVersion);
            // Content can be built up to 51 at most, the last paint step being 50. The case that
            // records 52 therefore holds version 51 content and differs just in the number.
            const DynamicValue stored = document(kind, contentAt(kind, std::min(paintVersion, 51u)), saved);
            DynamicValue root = stored;
            if (c.error) {
                const std::string expected = std::string(c.error) == "too recent" ? kind.tooRecent : c.error;
                EXPECT_EQ(errorOf(kind, root, c.header), expected);
                // A header too recent is refused before the hook touches the document.
                if (c.header > 16) {
                    EXPECT_TRUE(sameTree(root, stored));
                }
                // For a recorded version of 52 the message alone is checked; nothing is asserted
                // about the tree after that refusal.
                continue;
            }
            EXPECT_EQ(kind.serializer.updateData(root, c.header, nullptr), c.changed);
            // The update leaves an unsigned 51 behind, also where the member was missing or held a
            // signed value before.
            EXPECT_TRUE(sameTree(at(root, "preset_dataversion"), u(51)));
            if (paintVersion == 51) {
                EXPECT_TRUE(sameTree(root, stored)) << "the no-op steps keep the document";
            } else {
                // The content went through the paint-data steps, and only the content.
                DynamicValue expected = contentAt(kind, paintVersion);
                // The expected content is lifted on its own by the paint-data serializer. Equality
                // shows that embedding it in a document changes neither the starting version nor
                // the result.
                Qvx::PaintDataSerializer::instance().updateData(expected, paintVersion, nullptr);
                EXPECT_TRUE(sameTree(at(root, kind.member), expected));
                EXPECT_TRUE(sameTree(at(root, "uuid"), bytes("abc")));
            }
        }
    }
}

TEST_F(PresetDocuments, OldContentLiftsAndBindsToTheCurrentClasses)
{
    for (const Kind& kind : kinds()) {
        // Version 0 runs all paint steps; the later versions enter the chain part way, for
        // instance at step 40, with content already shaped by the earlier steps.
        for (const std::uint32_t version : { 0u, 16u, 28u, 40u }) {
            SCOPED_TRACE(std::string(kind.name) + " paint version " + std::to_string(version));
            DynamicValue root = document(kind, contentAt(kind, version), u(version));
            // Header 16 leaves no document step to run, so the true result comes from the recorded
            // paint version alone.
            EXPECT_TRUE(kind.serializer.updateData(root, 16, nullptr));
            try {
                // Binding throws a DataException for a tree that does not fit the classes. The
                // catch below reports it and lets the remaining versions run.
                auto [value, context] = Qvx::translateToData(root);
                ASSERT_TRUE(context);
                const Qvx::Object bound = context->root();
                EXPECT_EQ(bound.typeName(), kind.rootClass);
                EXPECT_EQ(bound.getPrimitive("preset_dataversion").uint32Value(), 51u);
                const Qvx::Object content = bound.getObject(kind.member);
                if (std::string(kind.member) == "actionsStack") {
                    // The one item is the levels filter from the version 0 content.
                    EXPECT_EQ(content.arraySize("items"), 1u);
                } else {
                    EXPECT_EQ(content.getObject("subStack").getObjectAt("items", 0).getPrimitive("label").stringValue(),
                        "Layer 1");
                }
            } catch (const Qvx::DataException& error) {
                ADD_FAILURE() << error.what();
            }
        }
    }
}

TEST_F(PresetDocuments, FilesReadBackEqualAlsoOnAFreshThread)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // ASSERT macros return without a value, so the lambda must be void and hands its results
        // out through pointers.
        const auto decode = [&kind](const std::string& bytes, std::string* dumpOut, bool* updated) {
            std::istringstream in(bytes);
            auto read = kind.serializer.binaryDecode(in, nullptr);
            ASSERT_TRUE(read);
            *updated = read->updated;
            const Qvx::Object root = read->context->root();
            EXPECT_EQ(root.getPrimitive("preset_dataversion").uint32Value(), 51u);
            std::ostringstream again;
            // No version is passed here, yet the result is compared with a file written as version
            // 16, so the encoder's default has to be the current version.
            kind.serializer.binaryEncode(again, Qvx::TranslatedValue(root));
            *dumpOut = again.str();
        };
        const std::string current = storedFile(kind, 16, 51);
        std::string here;
        // Starts with the opposite of the expected value, so the check fails if decode leaves
        // early without setting it; updatedThere below does the same the other way round.
        bool updated = true;
        decode(current, &here, &updated);
        EXPECT_FALSE(updated);
        EXPECT_EQ(here, current) << "encode after decode writes the same bytes";

        std::string there;
        bool updatedThere = false;
        // The file is both written and read on the new thread, so nothing prepared per thread by
        // the first decode can help. Header 0 makes the document steps run there too.
        std::unique_ptr<QThread> thread(
            QThread::create([&] { decode(storedFile(kind, 0, 51), &there, &updatedThere); }));
        thread->start();
        // The lambda writes to locals captured by reference, so they may be read just after the
        // thread has finished.
        ASSERT_TRUE(thread->wait(30000));
        EXPECT_TRUE(updatedThere);
        // The file read had header 0, but encoding writes the current version, and the sixteen
        // steps kept the document, so the bytes match the version 16 file.
        EXPECT_EQ(there, current);
    }
}
