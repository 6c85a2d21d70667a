/*
 * Checks how the image inputs and outputs of a procedural graph are sorted into a generic pair,
 * channel entries, parameters and leftovers, and which errors follow when the two sides don't
 * agree. Apart from the last test, graphs are built in memory from short tables, and hooks answer
 * for the layer stack, so the result depends on identifiers, channel names and the image flag. The
 * hooks are shared static state: the fixture installs them before a test body runs and clears them
 * afterwards. The last test writes a package to a temporary folder and lets the mapping read the
 * description from the graph resource itself.
 */
#include "datautils/src/ProceduralChannelMapping.h"

#include "DocumentFixture.h"
#include "archive/src/FileSystemArchive.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"
#include "resources/tests/TavrelTestSupport.h"
#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/InputDescNumerical.h"

#include <QTemporaryDir>
#include <set>

namespace DataUtilsTest {
namespace {

using Qvx::ProceduralChannelMapping;
using Mapping = ProceduralChannelMapping;

// Stack channels of the fake layer: an input or output feeds a channel when its first channel name is one of
// these (in the real program the layer-stack presenter answers).
const std::set<std::string> kStackChannels { "baseColor", "roughness", "height", "normal" };

// One table row, used for inputs and outputs alike. Rows are images by default, so a parameter has
// to add false, as the "seed" row does.
struct Io
{
    const char* identifier;
    const char* channel; // null: none declared
    bool image = true;
};

// Turns the two tables into a graph description, keeping the row order, which the id lists and
// warnings checked later depend on.
TavrelAir::GraphDesc graphOf(const std::vector<Io>& inputs, const std::vector<Io>& outputs)
{
    TavrelAir::GraphDesc graph;
    for (const Io& io : inputs) {
        // The cast gives both branches a common pointer type; without it the conditional would mix
        // two unrelated derived pointers and not compile.
        TavrelAir::InputDescBase* input = io.image
            ? static_cast<TavrelAir::InputDescBase*>(TavrelAir::frameworkNew<TavrelAir::InputDescImage>())
            : TavrelAir::frameworkNew<TavrelAir::InputDescNumerical<float>>();
        input->identifier = io.identifier;
        // A null channel leaves the name list empty, which is how a graph without a declared
        // channel looks to the mapping; the null is never turned into a string.
        if (io.channel)
            input->channelNames.push_back(io.channel);
        graph.inputs.emplace_back(input);
    }
    for (const Io& io : outputs) {
        TavrelAir::OutputDesc output;
        output.identifier = io.identifier;
        // The type code is what marks an output as an image here: 5 for image rows, 0 for the
        // others.
        output.type = io.image ? 5 : 0;
        if (io.channel)
            output.channelNames.push_back(io.channel);
        graph.outputs.push_back(output);
    }
    return graph;
}

// Installs channel hooks for the lifetime of one test and turns the mapping's pair lists into
// plain strings, so that a failed comparison prints readable names.
struct MappingFixture : ::testing::Test
{
    MappingFixture()
    {
        Mapping::Hooks hooks;
        // The hook returns a channel mask where 0 means that the stack has no such channel. The
        // lookup is exact, so "baseColor" gives 1 while "opacity" or a missing name gives 0.
        hooks.inputChannelType = [](const TavrelAir::InputDescBase& input, const Object&) {
            return kStackChannels.count(std::string(input.defaultChannelName().c_str())) ? 1u : 0u;
        };
        hooks.outputChannelType = [](const TavrelAir::OutputDesc& output, const Object&) {
            return kStackChannels.count(std::string(output.defaultChannelName().c_str())) ? 1u : 0u;
        };
        Mapping::setHooks(hooks);
    }
    // Empty hooks are put back because the setting outlives the fixture, and a later test would
    // otherwise still get these answers.
    ~MappingFixture() override { Mapping::setHooks({}); }

    // Writes a pair as "color+alpha", or just the color identifier when there is no companion.
    // Input pairs hold pointers, so a null alpha means none.
    static std::vector<std::string> ids(const QList<Mapping::InputPair>& pairs)
    {
        std::vector<std::string> out;
        for (const Mapping::InputPair& p : pairs)
            out.push_back(std::string(p.color->identifier.c_str())
                + (p.alpha ? "+" + std::string(p.alpha->identifier.c_str()) : ""));
        return out;
    }
    // Output pairs hold descriptions by value, so here an empty alpha identifier, not a null
    // pointer, means that there is no companion.
    static std::vector<std::string> ids(const QList<Mapping::OutputPair>& pairs)
    {
        std::vector<std::string> out;
        for (const Mapping::OutputPair& p : pairs)
            out.push_back(std::string(p.color.identifier.c_str())
                + (p.alpha.identifier.empty() ? "" : "+" + std::string(p.alpha.identifier.c_str())));
        return out;
    }
    QStringList warnings() { return log.lines(); }

    PaintDocument doc;
    LogCapture log;
};

// Runs a table of small graphs through the mapping and compares the kind, the validity and the
// exact error list, including its order.
TEST_F(MappingFixture, KindsAndErrorsFollowWhatTheGraphDefines)
{
    struct Case
    {
        const char* what;
        std::vector<Io> inputs, outputs;
        Mapping::Kind kind;
        QStringList errors;
    };
    // The generic names match in any letter case. Channel inputs and outputs need not name the
    // same channels: baseColor and roughness in, baseColor and height out is still PerChannel.
    // Rows marked false don't count as inputs or outputs, so "only parameters" fails with the same
    // two errors as "nothing".
    const Case cases[] = {
        { "generic pair", { { "input", nullptr } }, { { "output", nullptr } }, Mapping::Generic, {} },
        { "generic in capitals", { { "INPUT", nullptr } }, { { "Output", nullptr } }, Mapping::Generic, {} },
        { "per channel", { { "in_color", "baseColor" }, { "in_rough", "roughness" } },
            { { "out_color", "baseColor" }, { "out_height", "height" } }, Mapping::PerChannel, {} },
        { "channel inputs, no recognised output", { { "in_color", "baseColor" } }, { { "mystery", "opacity" } },
            Mapping::Invalid, { "no output defined" } },
        { "generic input, channel output", { { "input", nullptr } }, { { "out_color", "baseColor" } }, Mapping::Invalid,
            { "generic input is defined and output doesn't match" } },
        { "generic output, channel input", { { "in_color", "baseColor" } }, { { "output", nullptr } }, Mapping::Invalid,
            {
                "generic output is defined and input doesn't match",
            } },
        { "generic pair and a channel output", { { "input", nullptr } },
            { { "output", nullptr }, { "out_color", "baseColor" } }, Mapping::Invalid,
            { "generic and channel outputs are defined" } },
        { "generic pair and a channel input", { { "input", nullptr }, { "in_color", "baseColor" } },
            { { "output", nullptr } }, Mapping::Invalid, { "generic and channel inputs are defined" } },
        { "nothing", {}, {}, Mapping::Invalid, { "no input defined", "no output defined" } },
        { "only parameters", { { "scale", nullptr, false } }, { { "area", nullptr, false } }, Mapping::Invalid,
            { "no input defined", "no output defined" } },
    };
    for (const Case& c : cases) {
        // The null resource is accepted because the description is handed over directly.
        const Mapping mapping(nullptr, graphOf(c.inputs, c.outputs), doc.stack);
        EXPECT_EQ(mapping.kind(), c.kind) << c.what;
        EXPECT_EQ(mapping.isValid(), c.kind != Mapping::Invalid) << c.what;
        EXPECT_EQ(mapping.errors(), c.errors) << c.what;
    }
    const Mapping empty;
    EXPECT_EQ(empty.kind(), Mapping::Invalid);
    // The cast selects the constructor that takes a resource. A null resource must give an invalid
    // mapping, not a crash.
    EXPECT_FALSE(Mapping(static_cast<const Qvx::ResourceTavrel*>(nullptr), doc.stack).isValid());
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.errors(), QStringList({ "no input defined", "no output defined" }));
}

// Puts every sort of entry into one graph to show that each lands in a single place: a pair, the
// parameters, the unmatched list, a warning, or nowhere.
TEST_F(MappingFixture, AlphaCompanionsPairOnceAndIgnoreCase)
{
    // "IN_COLOR_Alpha" belongs to "in_color" because the suffix and the base name are compared
    // without regard to case. The three mesh entries show up in none of the lists or warnings
    // checked below.
    const TavrelAir::GraphDesc graph = graphOf(
        {
            { "in_color", "baseColor" },
            { "IN_COLOR_Alpha", nullptr }, // the alpha of in_color
            { "stray_alpha", nullptr }, // nobody's alpha
            { "input", nullptr }, // generic
            { "input", "normal" }, // a second "input" is classified by its channel
            { "seed", nullptr, false },
            { "mesh_position", nullptr },
            { "mesh_position_alpha", nullptr },
            { "curv", "meshCurvature" },
            { "odd", "opacity" },
        },
        {
            { "out_color", "baseColor" },
            { "Out_Color_ALPHA", nullptr },
            { "lonely_alpha", nullptr },
            { "out_height", "height" },
            { "statistic", nullptr, false },
            { "mystery", "opacity" },
        });
    const Mapping mapping(nullptr, graph, doc.stack);
    ASSERT_NE(mapping.genericInput().color, nullptr);
    // The first "input" takes the generic slot. The second one can't, so its channel "normal"
    // decides, and it appears among the channel inputs below.
    EXPECT_EQ(mapping.genericInput().alpha, nullptr);
    EXPECT_EQ(ids(mapping.channelInputs()), (std::vector<std::string> { "in_color+IN_COLOR_Alpha", "input" }));
    // An image input with an unknown channel is kept in this list without a warning, while
    // "stray_alpha" gets a warning and isn't listed.
    EXPECT_EQ(ids(mapping.unmatchedInputs()), (std::vector<std::string> { "odd" }));
    ASSERT_EQ(mapping.parameterInputs().size(), 1);
    EXPECT_EQ(mapping.parameterInputs()[0]->identifier, "seed");
    // The generic output is held by value, so its absence shows as an empty identifier.
    EXPECT_TRUE(mapping.genericOutput().color.identifier.empty());
    EXPECT_EQ(ids(mapping.channelOutputs()), (std::vector<std::string> { "out_color+Out_Color_ALPHA", "out_height" }));
    EXPECT_EQ(mapping.kind(), Mapping::Invalid);
    // Both errors are reported, not just the first: there is a generic input without a generic
    // output, and channel inputs stand beside it.
    EXPECT_EQ(mapping.errors(),
        QStringList({ "generic input is defined and output doesn't match", "generic and channel inputs are defined" }));
    // "lonely_alpha" is declared before "mystery" but reported after it, so leftover alphas come
    // once the other outputs have been classified. The non-image "statistic" causes no warning.
    EXPECT_EQ(warnings(),
        QStringList({ "Input stray_alpha has no corresponding channel", "Output mystery was not recognized",
            "Output lonely_alpha has no corresponding channel" }));
}

// Shows that a non-zero mesh data kind takes an input out of the channel matching, even though the
// channel hook here would accept it.
TEST_F(MappingFixture, MeshDataInputsComeThroughTheirHook)
{
    Mapping::Hooks hooks;
    hooks.meshDataInputKind = [](const TavrelAir::InputDescBase& input) { return input.identifier == "ao" ? 3 : 0; };
    hooks.inputChannelType = [](const TavrelAir::InputDescBase&, const Object&) { return 1u; };
    hooks.outputChannelType = [](const TavrelAir::OutputDesc&, const Object&) { return 1u; };
    // Replaces the fixture's hooks as a whole; the fixture's destructor still clears them.
    Mapping::setHooks(hooks);
    const Mapping mapping(
        nullptr, graphOf({ { "ao", nullptr }, { "mesh_normal", nullptr } }, { { "o", nullptr } }), doc.stack);
    // "ao" gets kind 3 and is left out. "mesh_normal" gets 0 and goes on to the channel hook,
    // whatever its name suggests.
    EXPECT_EQ(ids(mapping.channelInputs()), (std::vector<std::string> { "mesh_normal" }));
    EXPECT_EQ(mapping.kind(), Mapping::PerChannel);
    const Qvx::EffectChannelMatch matched
        = Qvx::matchEffectChannels(nullptr, graphOf({ { "input", nullptr } }, { { "output", nullptr } }), doc.stack);
    // The channel hook still answers 1 for everything, so a Generic result shows that the generic
    // names are tested before the channels.
    EXPECT_EQ(matched.kind(), Mapping::Generic);
}

} // namespace
} // namespace DataUtilsTest

namespace DataUtilsTest {
namespace {

// A real package on disk: the mapping and the replacement read the graph resource's own description.
TEST_F(MappingFixture, AGraphResourceIsMappedFromItsOwnDescription)
{
    // Declared before the archive, so the folder on disk is removed only after the archive that
    // uses it is gone.
    QTemporaryDir dir;
    Qvx::ResourcesManager_ registry;
    Qvx::FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), Qvx::AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    Qvx::ResourceContext* shelf = registry.createContext(QStringLiteral("shelf"), &folder);
    Qvx::ResourcesTest::GraphSpec wood;
    wood.packageUrl = "pkg://wood";
    wood.label = "Oak Wood";
    wood.inputs = { "hardness" };
    // The file has to be in place before the package is created from "/p.tvar", a path relative to
    // the mounted folder.
    ASSERT_TRUE(Qvx::ResourcesTest::writeFile(dir.filePath(QStringLiteral("p.tvar")),
        Qvx::ResourcesTest::packageWith(Qvx::ResourcesTest::descriptionXml({ wood }))));
    Qvx::Owner<Qvx::ResourceTavrelPackage> package
        = Qvx::ResourceTavrelPackage::create(QStringLiteral("p"), QUrl(QStringLiteral("/p.tvar")), shelf, "v1");
    ASSERT_TRUE(package);
    // Only the raw pointer leaves the block, so the locked references are released before the
    // mapping reads the graph. The package stays in scope for as long as the pointer is used.
    Qvx::ResourceTavrel* graph = nullptr;
    {
        const std::vector<Qvx::LockedRef<Qvx::ResourceTavrel>> graphs = package->graphs();
        ASSERT_EQ(graphs.size(), 1u);
        graph = graphs[0].get();
    }
    const Mapping mapping(graph, doc.stack);
    EXPECT_EQ(mapping.resource(), graph);
    // Its one output declares no channel the stack has.
    EXPECT_TRUE(mapping.channelOutputs().isEmpty());
    // The output's identifier doesn't help it: the hook looks at the declared channel name alone.
    EXPECT_TRUE(warnings().contains(QStringLiteral("Output basecolor was not recognized")));
    ASSERT_EQ(mapping.parameterInputs().size(), 1);
    EXPECT_EQ(mapping.parameterInputs()[0]->identifier, "hardness");
    EXPECT_EQ(mapping.errors(), QStringList({ "no input defined", "no output defined" }));

    // With no hooks set, the calls below have to recognise and read the real graph resource by
    // themselves.
    Qvx::setResourceReplacementHooks({});
    EXPECT_TRUE(Qvx::isProceduralGraph(graph));
    EXPECT_FALSE(Qvx::isProceduralGraph(package.get()));
    const std::optional<TavrelAir::GraphDesc> description = Qvx::proceduralGraphDescription(graph);
    ASSERT_TRUE(description);
    ASSERT_EQ(description->outputs.size(), 1u);
    EXPECT_EQ(description->outputs[0].identifier, "basecolor");
}

} // namespace
} // namespace DataUtilsTest
