// The copies of the edited tool's sources in a preview document: one per source, following additions,
// removals, replacements and edits of the tool; the preview texture set given the edited stack's channel types;
// procedural inputs on a mesh map the preview mesh lacks reported and left alone.
#include "painteditor/src/ToolSynchronizer.h"

#include "data/src/DataContext.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/SourceBuilders.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QUndoStack>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

using PaintData::Float3;

// Two separate contexts stand in for the open project and the preview document. A test builds a
// synchronizer on `tool` and `previewAction`, changes the tool or the application state, then
// reads the preview back through the helpers below. The edited stack is not passed to the
// synchronizer: it travels through the K7AppState singleton, so it has to be set before a
// synchronizer is constructed.
class ToolSynchronizerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PaintData::registerPaintDataClasses(); }

    // Leaves the tool with two uniform sources on channel masks 1 and 2. Their colours differ,
    // which is how the tests recognise the copies later.
    void SetUp() override
    {
        // The project: one texture set whose main stack holds the five standard channels.
        Object root = project.createObject("DataDocument");
        project.setRoot(root);
        editedMaterial = createMaterial(project, 1, "body", QSize(8, 8));
        root.appendObject("materials", editedMaterial);
        K7AppState::instance()->setDocument(root);
        K7AppState::instance()->setEditedStack(MaterialPresenter(editedMaterial).defaultStack());

        tool = project.create<PaintData::DataActionPaint>();
        initializePaintAction(tool);
        tool.appendObject("sourceColor", uniform(1, 0.8f, 0.3f, 0.1f));
        tool.appendObject("sourceColor", uniform(2, 0.5f, 0.5f, 0.5f));

        // The preview: a texture set without channels whose one layer is a fill of every channel.
        Object previewRoot = preview.createObject("DataDocument");
        preview.setRoot(previewRoot);
        previewMaterial = createMaterial(preview, 7, "sphere", QSize(8, 8));
        previewRoot.appendObject("materials", previewMaterial);
        previewStack = MaterialPresenter(previewMaterial).defaultStack();
        // Starting from no channels, whatever a test finds in this array was put there by the
        // synchronizer.
        previewStack.clearArray("channels");
        Object layer = createFillLayer(preview, 0xfffffffu, {});
        previewStack.getObject("stack").appendObject("items", layer);
        // The fill layer's first action is the target: its "sources" array is what the
        // synchronizer rewrites.
        previewAction = layer.getObject("actions").getObjectAt("items", 0);
    }

    // The singleton outlives each test, while the project context dies with the fixture; without
    // the reset the next test would start with this one's document and edited stack.
    void TearDown() override { K7AppState::resetInstance(); }

    // The source is created in the project context because it is appended to the tool there.
    // `channels` is a bit mask: 1, 2 and 4 name three different channels.
    Object uniform(uint32_t channels, float r, float g, float b)
    {
        Object source = createUniformSource(project, r, g, b);
        source.setPrimitive("channelTypes", Primitive(channels));
        return source;
    }

    // Returns a snapshot in array order. It does not follow later changes, so tests call it again
    // after each edit and compare the two vectors.
    std::vector<Object> previewSources() const
    {
        std::vector<Object> out;
        for (auto [it, end] = previewAction.objects("sources"); it != end; ++it)
            out.push_back(*it);
        return out;
    }

    std::vector<Float3> previewColours() const
    {
        std::vector<Float3> out;
        for (const Object& source : previewSources())
            out.push_back(source.getFloat3Member("color"));
        return out;
    }

    // Keeps the array order, which the channel test relies on to check that the types ascend.
    std::vector<int> previewChannelTypes() const
    {
        std::vector<int> out;
        for (auto [it, end] = previewStack.objects("channels"); it != end; ++it)
            out.push_back(it->getIntValue("type"));
        return out;
    }

    // Members are destroyed in reverse order, so the object handles below go before the contexts
    // they belong to.
    DataContext project;
    DataContext preview;
    Object editedMaterial;
    Object tool;
    Object previewMaterial;
    Object previewStack;
    Object previewAction;
};

TEST_F(ToolSynchronizerTest, ToolSourcesReplaceThePreviewSourcesAsCopiesInThePreviewDocument)
{
    // The fill must start with more than two sources; otherwise ending with two would not show
    // that its own sources were removed.
    ASSERT_GT(previewAction.arraySize("sources"), 2u);
    ToolSynchronizer synchronizer(tool, previewAction, nullptr);
    EXPECT_EQ(synchronizer.mirroredCount(), 2);
    const std::vector<Object> sources = previewSources();
    ASSERT_EQ(sources.size(), 2u);
    for (const Object& source : sources) {
        // A copy belongs to the preview's context; a source merely shared with the tool would
        // report the project's.
        EXPECT_EQ(source.context(), &preview);
        EXPECT_NE(source, tool.getObjectAt("sourceColor", 0));
    }
    std::vector<Float3> colours = previewColours();
    // Sorting by red makes the comparison independent of the order of the copies: 0.5 comes before
    // 0.8.
    std::sort(colours.begin(), colours.end(), [](const Float3& a, const Float3& b) { return a.x() < b.x(); });
    EXPECT_EQ(colours, (std::vector<Float3> { Float3(0.5f, 0.5f, 0.5f), Float3(0.8f, 0.3f, 0.1f) }));
}

TEST_F(ToolSynchronizerTest, AddedRemovedAndReplacedSourcesKeepTheOtherCopies)
{
    ToolSynchronizer synchronizer(tool, previewAction, nullptr);
    const std::vector<Object> before = previewSources();

    // The append goes straight to the object, without a DataModifier, and the preview is read on
    // the next line: the copy is there without an explicit update or a turn of the event loop.
    tool.appendObject("sourceColor", uniform(4, 0.2f, 0.2f, 0.2f));
    std::vector<Object> after = previewSources();
    ASSERT_EQ(after.size(), 3u);
    // The copies already there are kept; the new one comes last.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2].getFloat3Member("color"), Float3(0.2f, 0.2f, 0.2f));

    // Replacing the first source by another object: its copy goes, a copy of the new one comes. The copies
    // are in no particular order: they are told apart by colour.
    const auto copyOf = [&](const std::vector<Object>& copies, const Float3& colour) {
        // Gives an invalid Object when no copy has the colour, so callers test the result with
        // isValid().
        const auto found = std::find_if(
            copies.begin(), copies.end(), [&](const Object& copy) { return copy.getFloat3Member("color") == colour; });
        return found == copies.end() ? Object() : *found;
    };
    // Both handles are picked before the replacement, so the searches afterwards compare object
    // identity and would notice a kept copy that had been recreated with the same colour.
    const Object replacedCopy = copyOf(before, Float3(0.8f, 0.3f, 0.1f));
    const Object keptCopy = copyOf(before, Float3(0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(replacedCopy.isValid() && keptCopy.isValid());
    DataModifier modifier;
    // Within the macro the tool goes from three sources to two and back to three, with the new
    // source at the index of the removed one.
    modifier.startMacro(QStringLiteral("Replace"));
    modifier.removeObject(tool, QStringLiteral("sourceColor"), 0);
    modifier.addObject(tool, QStringLiteral("sourceColor"), 0, uniform(1, 0.9f, 0.9f, 0.0f));
    modifier.endMacro();
    after = previewSources();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(synchronizer.mirroredCount(), 3);
    EXPECT_TRUE(std::find(after.begin(), after.end(), replacedCopy) == after.end());
    EXPECT_TRUE(std::find(after.begin(), after.end(), keptCopy) != after.end());
    EXPECT_TRUE(copyOf(after, Float3(0.9f, 0.9f, 0.f)).isValid());

    // Index 2 is the 0.2 grey source appended at the start of the test, since the replacement took
    // place at index 0. Three copies become two.
    tool.removeAt("sourceColor", 2);
    EXPECT_EQ(previewSources().size(), 2u);
}

TEST_F(ToolSynchronizerTest, AColourEditOfTheToolReachesItsCopyWithoutUndo)
{
    QUndoStack projectStack;
    ToolSynchronizer synchronizer(tool, previewAction, nullptr);
    // This modifier records on the project's undo stack, so the edit of the tool is one command
    // there.
    DataModifier modifier(&projectStack);
    modifier.setPrimitive(tool.getObjectAt("sourceColor", 0), QStringLiteral("color"),
        Primitive(Float3(0.1f, 0.2f, 0.3f)), QStringLiteral("Colour"));
    const std::vector<Float3> colours = previewColours();
    EXPECT_TRUE(std::find(colours.begin(), colours.end(), Float3(0.1f, 0.2f, 0.3f)) != colours.end());
    // Still one command: updating the copy added none of its own, so a single undo is enough to
    // take back the edit.
    EXPECT_EQ(projectStack.count(), 1);

    // Undo changes the tool's source again, and the copy must follow that change just as it
    // followed the edit.
    projectStack.undo();
    const std::vector<Float3> undone = previewColours();
    EXPECT_TRUE(std::find(undone.begin(), undone.end(), Float3(0.8f, 0.3f, 0.1f)) != undone.end());
}

TEST_F(ToolSynchronizerTest, PreviewChannelsFollowTheEditedStackTypesInAscendingOrderAndOnlyWhenTheyDiffer)
{
    // Construction alone fills the preview channels; updateEngine() is not needed for the first
    // pass.
    ToolSynchronizer synchronizer(tool, previewAction, nullptr);
    const std::vector<int> types = previewChannelTypes();
    const int edited = int(stackChannelTypes(MaterialPresenter(editedMaterial).defaultStack()));
    ASSERT_EQ(types.size(), 5u);
    int combined = 0;
    // Strictly rising values rule out duplicates, and OR-ing them must give the edited stack's
    // mask. Types 1, 2 and 4, for example, would combine to 7.
    for (std::size_t i = 0; i < types.size(); ++i) {
        combined |= types[i];
        if (i > 0) {
            EXPECT_LT(types[i - 1], types[i]);
        }
    }
    EXPECT_EQ(combined, edited);

    // Object identity tells an untouched array from one rebuilt with equal types: a rebuild would
    // put a different object at index 0.
    const Object firstChannel = previewStack.getObjectAt("channels", 0);
    synchronizer.updateEngine();
    EXPECT_EQ(previewStack.getObjectAt("channels", 0), firstChannel);

    // Without an edited stack the preview channels compare against nothing and are emptied.
    K7AppState::instance()->setEditedStack(Object());
    synchronizer.updateEngine();
    EXPECT_EQ(previewStack.arraySize("channels"), 0u);
}

TEST_F(ToolSynchronizerTest, ANewSynchronizerRemovesTheCopiesOfThePreviousOne)
{
    auto first = std::make_unique<ToolSynchronizer>(tool, previewAction, nullptr);
    // Destroying the synchronizer leaves its two copies in the preview, so the next one meets
    // sources it did not create.
    first.reset();
    ASSERT_EQ(previewSources().size(), 2u);
    Object other = project.create<PaintData::DataActionPaint>();
    initializePaintAction(other);
    other.appendObject("sourceColor", uniform(1, 0.f, 1.f, 0.f));
    ToolSynchronizer second(other, previewAction, nullptr);
    // A single green source remains: the two copies left behind are gone, though `second` was
    // built on another tool.
    EXPECT_EQ(previewColours(), (std::vector<Float3> { Float3(0.f, 1.f, 0.f) }));
}

TEST_F(ToolSynchronizerTest, AProceduralInputOnAMeshMapThePreviewLacksIsReportedAndLeftAlone)
{
    Object procedural = project.createObject("DataSourceProcedural");
    Object instance = project.createObject("DataProcedural");
    // The bitmap sits three levels below the tool's source: the source's "procedural", an entry of
    // its "sourcesInputs", and that entry's "source". The checks at the end walk the same path in
    // the copy.
    procedural.setObject("procedural", instance);
    Object input = project.createObject("DataProceduralInputsSource");
    // The address is taken from the edited texture set, so it names a mesh map of the project and
    // not of the preview's "sphere".
    const QString curvature = MaterialPresenter(editedMaterial).meshMapUrl(MeshMapUsage_Curvature);
    input.setObject("source", createBitmapSource(project, curvature.toStdString()));
    instance.appendObject("sourcesInputs", input);
    tool.appendObject("sourceColor", procedural);

    // The recorder has to exist before the synchronizer, because the warning is issued while the
    // synchronizer is being constructed.
    GlobalRecorder log;
    ScopedMessageHandler messages;
    ToolSynchronizer synchronizer(tool, previewAction, nullptr);
    bool warned = false;
    // The severity and both text fragments must occur in the same record; fragments spread over
    // several messages do not count.
    for (const Recorded& r : log.recorder->taken())
        warned = warned
            || (r.severity == LogSeverity::DebugWarning && r.message.contains(QStringLiteral("[Material Preview]"))
                && r.message.contains(QStringLiteral("CurvatureMesh map for material preview is missing")));
    EXPECT_TRUE(warned);

    Object mirror;
    for (const Object& source : previewSources()) {
        // The tool has one procedural source among three, so its type name is enough to find the
        // copy.
        if (source.typeName() == "DataSourceProcedural")
            mirror = source;
    }
    ASSERT_TRUE(mirror.isValid());
    const Object mirroredInput = mirror.getObject("procedural").getObjectAt("sourcesInputs", 0);
    // The copied input still carries the project's address: a missing map is neither cleared nor
    // redirected.
    EXPECT_EQ(
        mirroredInput.getObject("source").getObject("bitmap").getByteArray("urlToBitmapRes"), curvature.toStdString());
    // A fill copy of a procedural source uses the fill's stroke wires.
    EXPECT_NE(mirror.getIntegerMember("strokeWires") & 0x10u, 0u);
}

} // namespace
} // namespace Qvx
