// The edition-target presenter over targets in a layer's content, its mask, a folder and a selection node;
// the source presenter over each kind of source.

#include "ToolDocument.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/SourcePresenter.h"

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// The paint document with a mask on its first layer, a folder holding a layer, an action group and a
// selection node.
struct Targets : ::testing::Test
{
    // Builds one tree that all the tests here share. Handles are kept for each place a target can
    // sit, so that the tables below can name them directly.
    Targets()
    {
        layer = doc.layer(0);
        content = layer.getObject("actions");
        mask = doc.make("DataStackActions");
        // The mask's stack is of the same class as the content's. Only the member that holds it,
        // maskActions or actions, tells the two apart.
        layer.setObject("maskActions", mask);
        maskFill = doc.append(mask, "items", "DataActionFill");
        // This is the fill PaintDocument made at index 0. The anchor and the group are appended
        // after it, so fill(0) keeps finding it.
        contentFill = doc.fill(0);
        anchor = doc.append(content, "items", "DataActionAnchor");
        group = doc.append(content, "items", "DataActionGroup");
        grouped = doc.make("DataStackActions");
        // The group is an action that holds a stack of its own, so inGroup lies two stacks below
        // the layer.
        group.setObject("subStack", grouped);
        inGroup = doc.append(grouped, "items", "DataActionPaint");

        // The folder joins the same list as the three layers and nests a second list under
        // subStack, which gives inFolderPaint two layers above it: inFolder, then folder.
        folder = doc.append(doc.layers, "items", "DataLayerGroup");
        Object folderLayers = doc.make("DataStackLayers");
        folder.setObject("subStack", folderLayers);
        inFolder = doc.append(folderLayers, "items", "DataLayerColor");
        Object inFolderActions = doc.make("DataStackActions");
        inFolder.setObject("actions", inFolderActions);
        inFolderPaint = doc.append(inFolderActions, "items", "DataActionPaint");
        // The hierarchy test switches one flag off at a time, so every flag on the path has to
        // start on. Setting them here keeps the test independent of the class defaults.
        for (Object o : { layer, folder, inFolder })
            o.setPrimitive("enabled", Primitive(true));
        layer.setPrimitive("maskEnabled", Primitive(true));
        for (Object o : { maskFill, contentFill, group, inGroup, inFolderPaint })
            o.setPrimitive("enabled", Primitive(true));

        // The selection node hangs from the texture set's stack and not from a layer, so the path
        // from underNode up to the material meets no layer.
        node = doc.append(doc.stack, "selections", "DataSelectionNode");
        Object nodeActions = doc.make("DataStackActions");
        node.setObject("actions", nodeActions);
        underNode = doc.append(nodeActions, "items", "DataActionFill");
    }

    // Declared before the handles, so it is built first and destroyed last; the handles never
    // outlive the context their objects belong to.
    ToolDocument doc;
    Object layer, content, mask, maskFill, contentFill, anchor, group, grouped, inGroup, folder, inFolder,
        inFolderPaint, node, underNode;
};

} // namespace

TEST_F(Targets, KindsLocationsAndSurroundings)
{
    // The rows fix the numeric codes: kind 1 for actions, 2 for layers and folders, 0 for anything
    // else; location 3 in a mask and 1 otherwise, even for a null target.
    const struct
    {
        const char* name;
        Object target;
        int kind;
        bool leaf, group, separator;
        int location;
        Object layer, owner;
    } rows[] = {
        { "mask fill", maskFill, 1, true, false, true, 3, layer, mask },
        { "content fill", contentFill, 1, true, false, true, 1, layer, content },
        { "anchor", anchor, 1, true, false, true, 1, layer, content },
        { "group", group, 1, false, true, true, 1, layer, content },
        { "layer", layer, 2, false, false, false, 1, layer, Object() },
        { "folder", folder, 2, false, false, false, 1, folder, Object() },
        { "stack", content, 0, false, false, false, 1, layer, Object() },
        { "null", Object(), 0, false, false, false, 1, Object(), Object() },
    };
    for (const auto& row : rows) {
        const EditionTargetPresenter target(row.target);
        // The presenter is built from the bare target, so everything checked below is derived from
        // the object's class and its chain of parents.
        EXPECT_EQ(target.targetKind(), row.kind) << row.name;
        EXPECT_EQ(target.isLeafAction(), row.leaf) << row.name;
        EXPECT_EQ(target.isActionGroup(), row.group) << row.name;
        EXPECT_EQ(target.isSeparator(), row.separator) << row.name;
        EXPECT_EQ(target.location(), row.location) << row.name;
        EXPECT_EQ(target.isInMask(), row.location == 3) << row.name;
        // A layer or folder counts as its own enclosing layer, while an action or a stack finds
        // the layer above it.
        EXPECT_EQ(target.enclosingLayer(), row.layer) << row.name;
        // The owner stack is filled in for actions only. A layer sits in a list too, yet gives
        // null here.
        EXPECT_EQ(target.ownerStack(), row.owner) << row.name;
        // Every row with a target climbs to the one material, whatever its depth; a null target
        // has nowhere to climb and gives a null object.
        EXPECT_EQ(target.enclosingMaterial(), row.target.isValid() ? doc.material : Object()) << row.name;
        EXPECT_TRUE(target.enclosingSelectionNode().isNull()) << row.name;
    }
    // Only a group has a nested stack; for a fill the same call gives a null object and no
    // failure.
    EXPECT_EQ(EditionTargetPresenter(group).subStack(), grouped);
    EXPECT_TRUE(EditionTargetPresenter(contentFill).subStack().isNull());

    const EditionTargetPresenter selected(underNode);
    EXPECT_EQ(selected.location(), 4);
    // A target under a selection node counts as being in a mask too, though its location is 4 and
    // not 3. Code that needs a layer's real mask must look at location().
    EXPECT_TRUE(selected.isInMask());
    EXPECT_EQ(selected.enclosingSelectionNode(), node);
}

TEST_F(Targets, AttachedUnderADocument)
{
    EXPECT_TRUE(EditionTargetPresenter(maskFill).isValid());
    EXPECT_TRUE(EditionTargetPresenter(layer).isValid());
    // The stack is attached, but its kind is 0; validity asks for both a known kind and a place in
    // the document.
    EXPECT_FALSE(EditionTargetPresenter(content).isValid()); // neither an action nor a layer
    EXPECT_FALSE(EditionTargetPresenter(Object()).isValid());
    const Object loose = doc.make("DataLayerColor");
    // The kind comes from the class alone, so a loose layer already has one and fails just the
    // second condition.
    EXPECT_EQ(EditionTargetPresenter(loose).targetKind(), 2);
    EXPECT_FALSE(EditionTargetPresenter(loose).isValid());
}

TEST_F(Targets, EnabledInTheHierarchy)
{
    // Each row names the object to switch off, the flag to clear on it, the target to ask, and the
    // answer expected while that flag is off.
    const struct
    {
        const char* name;
        Object switchedOff;
        const char* member;
        Object target;
        bool enabled;
    } rows[] = {
        { "folder off", folder, "enabled", inFolderPaint, false },
        { "layer in folder off", inFolder, "enabled", inFolderPaint, false },
        { "action off", inFolderPaint, "enabled", inFolderPaint, false },
        { "group off", group, "enabled", inGroup, false },
        { "mask off, target in mask", layer, "maskEnabled", maskFill, false },
        { "mask off, target in content", layer, "maskEnabled", contentFill, true },
        { "other layer off", doc.layer(1), "enabled", contentFill, true },
    };
    for (const auto& row : rows) {
        // Asked before the change as well, so that a false afterwards can only come from the flag
        // cleared in this row.
        EXPECT_TRUE(EditionTargetPresenter(row.target).isEnabledInHierarchy()) << row.name;
        // The row is const, so the handle is copied; the copy refers to the same object and the
        // edit reaches the document.
        Object off = row.switchedOff;
        off.setPrimitive(row.member, Primitive(false));
        EXPECT_EQ(EditionTargetPresenter(row.target).isEnabledInHierarchy(), row.enabled) << row.name;
        // The rows share one tree. If the folder stayed off after the first row, the next row's
        // opening check would already fail.
        off.setPrimitive(row.member, Primitive(true));
    }
    // With no target there is nothing switched off, so the answer is true.
    EXPECT_TRUE(EditionTargetPresenter(Object()).isEnabledInHierarchy());
}

TEST(SourcePresenter, KindsModesAndUrls)
{
    ToolDocument doc;
    // The third argument is the mode that the table expects back. The name has a two-byte UTF-8
    // letter, so a wrong decoding of the url would show.
    const Object procedural = doc.procedural(0x1, 0, 1, {}, "resource://shelf/m\xc3\xa9tal.tvs");
    const Object emptyProcedural = doc.make("DataSourceProcedural");
    Object reference = doc.make("DataSourceReference");
    reference.setPrimitive("mode", Primitive(PaintData::EnumBase(2)));
    // hasMode and mode are separate columns because they differ: the uniform and bitmap sources
    // have no mode, yet mode() answers 2 for them, while invalid sources answer 0.
    const struct
    {
        const char* name;
        Object source;
        SourcePresenter::SourceType type;
        bool hasMode;
        int mode;
        QString url;
    } rows[] = {
        { "uniform", doc.uniform(0x1), SourcePresenter::UniformSource, false, 2, QString() },
        { "jitter", doc.make("DataSourceUniformJitter"), SourcePresenter::InvalidSource, false, 0, QString() },
        { "bitmap", doc.bitmap(0x1, "/b.png"), SourcePresenter::BitmapSource, false, 2, "/b.png" },
        { "procedural", procedural, SourcePresenter::ProceduralSource, true, 1,
            QString::fromUtf8("resource://shelf/m\xc3\xa9tal.tvs") },
        { "empty procedural", emptyProcedural, SourcePresenter::ProceduralSource, true, 0, QString() },
        { "reference", reference, SourcePresenter::ReferenceSource, true, 2, QString() },
        { "null", Object(), SourcePresenter::InvalidSource, false, 0, QString() },
    };
    // Opened before the loop, because reading a source that lacks a member must not log. The check
    // after the loop relies on this.
    LogCapture log;
    for (const auto& row : rows) {
        const SourcePresenter source(row.source);
        EXPECT_EQ(source.sourceType(), row.type) << row.name;
        EXPECT_EQ(source.isValid(), row.type != SourcePresenter::InvalidSource) << row.name;
        EXPECT_EQ(source.hasMode(), row.hasMode) << row.name;
        EXPECT_EQ(source.mode(), row.mode) << row.name;
        EXPECT_EQ(source.resourceUrl(), row.url) << row.name;
        // No row has tweaks, so begin and end must be equal even for a null source; callers can
        // loop without testing first.
        EXPECT_EQ(source.tweaks().first, source.tweaks().second) << row.name;
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();

    // Set straight into the object; a source without "mode" logs and keeps what it has.
    SourcePresenter(procedural).setMode(2);
    // Read back through the handle and not the presenter, which was a temporary; the value must be
    // in the object itself.
    EXPECT_EQ(procedural.getIntValue("mode"), 2);
    SourcePresenter(doc.bitmap(0)).setMode(1);
    // The log was empty after the loop, so this single line comes from the setMode on the bitmap.
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(SourcePresenter, TweaksInputsAndTheHardnessTweak)
{
    ToolDocument doc;
    // Two tweaks share the name hardness, at indices 1 and 2, to show which of them is picked.
    const Object source = doc.procedural(0x1, 0, 0,
        { { "DataTweakInt", "$randomseed" }, { "DataTweakFloat", "hardness" }, { "DataTweakFloat", "hardness" } });
    doc.append(source.getObject("procedural"), "sourcesInputs", "DataProceduralInputsSource");
    const SourcePresenter presenter(source);
    // The tweaks come as a pair of iterators, so their number is the distance between the two
    // ends.
    EXPECT_EQ(presenter.tweaks().first.distanceTo(presenter.tweaks().second), 3);
    EXPECT_EQ(presenter.sourcesInputs().first.distanceTo(presenter.sourcesInputs().second), 1);
    // The search takes the first match, index 1, and passes over the tweak before it that has
    // another name.
    EXPECT_EQ(presenter.hardnessTweak(), ToolDocument::tweak(source, 1));
    EXPECT_EQ(presenter.procedural(), source.getObject("procedural"));
    // Sources that are not procedural give null objects here, so callers have to test the result
    // before using it.
    EXPECT_TRUE(SourcePresenter(doc.bitmap(0)).hardnessTweak().isNull());
    EXPECT_TRUE(SourcePresenter(doc.bitmap(0)).procedural().isNull());
}
