// The previews of the Properties panel's action editor follow the edited brush tool, also when they are added
// after the tool was chosen: the paint editor builds its previews while a project that opens chooses its tool.
#include "painteditor/src/ActionEditor.h"

#include "PanelsFixture.h"
#include "dataviews/src/AbstractDataView.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/PaintDataClasses.h"

namespace Qvx::test {
namespace {

class RecordingPreview : public AbstractDataView
{
public:
    void updateFromData(const Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 2; }
};

class ActionEditorPreviews : public PanelsFixture
{
protected:
    void TearDown() override
    {
        K7AppState::instance()->setEditedAction(Object());
        PanelsFixture::TearDown();
    }
};

TEST_F(ActionEditorPreviews, APreviewAddedAfterTheToolWasChosenShowsThatTool)
{
    openDocument();
    ActionEditor editor(1);
    const Object paint = context->create<PaintData::DataActionPaint>();
    const Object fill = context->create<PaintData::DataActionFill>();

    auto* early = new RecordingPreview;
    ActionEditor::addPreview(&editor, early);
    K7AppState::instance()->setEditedAction(paint);
    EXPECT_EQ(early->data(), paint);
    auto* late = new RecordingPreview;
    ActionEditor::addPreview(&editor, late);
    EXPECT_EQ(late->data(), paint);

    // A fill is no brush tool: the previews let go of the paint tool, and a preview added then shows nothing.
    K7AppState::instance()->setEditedAction(fill);
    EXPECT_TRUE(early->data().isNull());
    EXPECT_TRUE(late->data().isNull());
    auto* afterFill = new RecordingPreview;
    ActionEditor::addPreview(&editor, afterFill);
    EXPECT_TRUE(afterFill->data().isNull());
}

} // namespace
} // namespace Qvx::test
