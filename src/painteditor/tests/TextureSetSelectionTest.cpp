// The texture sets edited together: their shared resolution and the one-step resolution change.

#include "painteditor/src/TextureSetSelection.h"

#include "data/src/DataContext.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QUndoStack>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using PaintData::Int2;

// Checks TextureSetSelection on real DataMaterial objects in a DataContext, with no widgets. A
// test builds a selection from a list of resolutions with select(), acts on it, and reads the
// objects back through resolutionOf(), so a change is proved in the data and not only by what the
// selection reports. SetUp must register the data classes before the first object is created.
class TextureSetSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override { PaintData::registerPaintDataClasses(); }

    TextureSetSelection select(const std::vector<Int2>& resolutions)
    {
        TextureSetSelection::Handles handles;
        for (const Int2& resolution : resolutions) {
            Object set = context.create<PaintData::DataMaterial>();
            set.setPrimitive("resolutionLog2", Primitive(resolution));
            handles.append(DataHandle<PaintData::DataMaterial>(set));
        }
        return TextureSetSelection(handles);
    }
    static Int2 resolutionOf(const DataHandle<PaintData::DataMaterial>& set)
    {
        return set.handle().getPrimitive("resolutionLog2").int2Value();
    }

    // Declared before the undo stack and so destroyed after it: the commands go while the objects
    // still exist.
    DataContext context;
    QUndoStack undo;
};

TEST_F(TextureSetSelectionTest, TheCommonResolutionIsTheOneEveryTextureSetShares)
{
    struct Row
    {
        const char* what;
        std::vector<Int2> resolutions;
        std::optional<Int2> common;
    };
    // In the third row the first two sets agree and the last differs, so comparing only the first
    // pair would wrongly give 11, 11. In the last row x agrees and y alone decides.
    const Row rows[] = {
        { "empty", {}, std::nullopt },
        { "single", { Int2(9, 7) }, Int2(9, 7) },
        { "equal", { Int2(11, 11), Int2(11, 11) }, Int2(11, 11) },
        { "x differs", { Int2(11, 11), Int2(11, 11), Int2(10, 10) }, std::nullopt },
        { "y differs", { Int2(11, 10), Int2(11, 11) }, std::nullopt },
    };
    for (const Row& row : rows)
        EXPECT_EQ(select(row.resolutions).commonResolution(), row.common) << row.what;
}

TEST_F(TextureSetSelectionTest, SettingTheResolutionIsOneUndoStepForEveryTextureSet)
{
    // Two of the three sets already have the target value, yet the change is still one step.
    const TextureSetSelection selection = select({ Int2(11, 11), Int2(11, 11), Int2(10, 10) });
    selection.setResolution(Int2(11, 11), &undo);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), QStringLiteral("Change texture sets resolution"));
    for (const auto& set : selection.textureSets())
        EXPECT_EQ(resolutionOf(set), Int2(11, 11));
    EXPECT_EQ(selection.commonResolution(), Int2(11, 11));

    // Undo gives each set its own former value: 11, 11 for the first and 10, 10 for the third, so
    // no common value is left.
    undo.undo();
    EXPECT_EQ(resolutionOf(selection.textureSets()[0]), Int2(11, 11));
    EXPECT_EQ(resolutionOf(selection.textureSets()[2]), Int2(10, 10));
    EXPECT_EQ(selection.commonResolution(), std::nullopt);

    const TextureSetSelection one = select({ Int2(8, 8) });
    one.setResolution(Int2(12, 9), &undo);
    // index() is the place after the last command done, so index() - 1 is the one just pushed.
    EXPECT_EQ(undo.text(undo.index() - 1), QStringLiteral("Change texture sets resolution"));
    EXPECT_EQ(resolutionOf(one.textureSets()[0]), Int2(12, 9));

    const int steps = undo.count();
    TextureSetSelection().setResolution(Int2(10, 10), &undo);
    EXPECT_EQ(undo.count(), steps) << "an empty selection leaves no step";
}

TEST_F(TextureSetSelectionTest, AnyUsesUVTilesWhenOneTextureSetDoes)
{
    TextureSetSelection selection = select({ Int2(10, 10), Int2(10, 10) });
    EXPECT_FALSE(selection.anyUsesUVTiles());
    EXPECT_FALSE(TextureSetSelection().anyUsesUVTiles());
    // The flag is set on the object after the selection has already answered false, so an answer
    // kept from before would fail here.
    Object second = selection.textureSets()[1].handle();
    second.setPrimitive("useUVTiles", Primitive(true));
    EXPECT_TRUE(selection.anyUsesUVTiles());
}

} // namespace
} // namespace Qvx
