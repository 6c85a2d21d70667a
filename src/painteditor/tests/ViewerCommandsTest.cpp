// The viewers' shared commands without a window: the repair of corrupted camera positions, the cycling of the
// selected scene camera, the look of the quick-mask commands in each selection state, the table of commands
// and their keys, and the UV footprint of the texture view against numpy.

#include "GuiFixture.h"
#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Primitive.h"
#include "log/tests/RecordingDelegate.h"
#include "painteditor/src/ICameraDocument.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/ViewerActions.h"
#include "painteditor/src/ViewerCameras.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace Qvx {

// The camera settings document comes later; its cameras carry a Float3 "position".
class TestSceneCamera : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(TestSceneCamera)
    PaintData::Float3 position;
};

// Ties the position field to its name: the tests read and write it through generic objects by the
// string "position".
QVX_DATA_DESCRIPTOR(TestSceneCamera, PaintData::DataObjectBase, QVX_DATA_FIELD(position))

// Its root: the default camera, the scene cameras and a weak reference to the selected one.
class TestSceneCameras : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(TestSceneCameras)
    PaintData::DataPointer<TestSceneCamera> defaultCamera;
    // The order of this array is the order in which the camera steps run.
    PaintData::DataPointerArray<TestSceneCamera> sceneCameras;
    // Being weak, it does not keep a camera alive, and it can name one that is not in
    // sceneCameras. The stepping test uses both facts.
    PaintData::DataWeakRef<TestSceneCamera> selectedCamera;
};

QVX_DATA_DESCRIPTOR(TestSceneCameras, PaintData::DataObjectBase, QVX_DATA_FIELD(defaultCamera)
        QVX_DATA_FIELD(sceneCameras) QVX_DATA_FIELD(selectedCamera))

namespace {

// Makes the two camera classes creatable by name. Every SetUp calls it, but the static initialiser
// runs its lambda once per process, so no class is registered twice; the base class comes before
// the classes derived from it.
void registerTestCamera()
{
    static const bool registered = [] {
        DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
        DataTypeRegistry::registerClass<TestSceneCamera>();
        DataTypeRegistry::registerClass<TestSceneCameras>();
        return true;
    }();
    (void)registered;
}

// The camera settings document as the camera module will install it.
class FakeCamerasDocument : public ICameraDocument
{
public:
    // The document always reports itself loaded; the only missing document a test can play is a
    // null root.
    int loadState() const override { return Initialized; }
    Object root() const override { return root_; }
    QString labelOf(const Object&) const override { return QString(); }
    Object cameraOf(const QString&) const override { return Object(); }

    // Public, so that a test can swap the root or clear it in the middle of a run.
    Object root_;
};

// Builds a small document whose default camera is also the selected one. Cameras are told apart by
// identity; their x value only helps to recognise them.
class ViewerCamerasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because createObject below looks the classes up by name.
        registerTestCamera();
        root = context.createObject("TestSceneCameras");
        root.setObject("defaultCamera", camera(0.f));
        // Read back from the root rather than kept from camera(), so that later comparisons use
        // the object as the document holds it.
        defaultOne = root.getObject("defaultCamera");
        root.setObject("selectedCamera", defaultOne);
        document.root_ = root;
    }
    Object sceneCamera(float x)
    {
        root.appendObject("sceneCameras", camera(x));
        // Index -1 addresses the last element, which is the camera just appended.
        return root.getObjectAt("sceneCameras", -1);
    }
    // Creates a camera in the context without attaching it to the document; the tests also use it
    // for cameras that must not be listed.
    Object camera(float x)
    {
        Object made = context.createObject("TestSceneCamera");
        made.setPrimitive("position", Primitive(PaintData::Float3(x, 1.f, 2.f)));
        return made;
    }

    DataContext context;
    Object root;
    Object defaultOne;
    FakeCamerasDocument document;
};

TEST_F(ViewerCamerasTest, ACorruptedDefaultCameraReturnsToTheOriginAndASceneCameraIsOnlyLogged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One case of the check: "finite" is the expected return value, "after" the position left
    // behind, and "named" the words in the debug error. A null "named" means that nothing may be
    // logged.
    struct Row
    {
        const char* why;
        bool isDefault;
        PaintData::Float3 position;
        bool finite;
        PaintData::Float3 after;
        const char* named;
    };
    const Row rows[] = {
        { "finite default camera", true, { 1.f, 2.f, 3.f }, true, { 1.f, 2.f, 3.f }, nullptr },
        { "NaN in the default camera", true, { 1.f, nan, 3.f }, false, { 0.f, 0.f, 0.f }, "default camera" },
        { "infinity in a scene camera", false, { inf, 2.f, 3.f }, false, { inf, 2.f, 3.f }, "scene camera" },
    };
    const auto recorder = std::make_unique<GlobalRecorder>();
    for (const Row& row : rows) {
        // A fresh camera that is not the default one counts as a scene camera: checkCameraPosition
        // is given both objects and can tell them apart by comparison, so the camera need not be
        // in the list.
        Object checked = row.isDefault ? defaultOne : camera(0.f);
        checked.setPrimitive("position", Primitive(row.position));
        test::QtMessageCapture debugErrors;
        // Empties the recorder, so that the entries read after the check belong to this row alone.
        recorder->recorder->taken();
        EXPECT_EQ(ViewerCameras::checkCameraPosition(checked, defaultOne), row.finite) << row.why;
        // A repaired position is (0, 0, 0) as a whole, although only y was NaN. The unrepaired row
        // uses infinity, which equals itself in a comparison; a NaN would not.
        EXPECT_EQ(checked.getFloat3Member("position"), row.after) << row.why;
        const QStringList errors = debugErrors.taken();
        QStringList warnings;
        for (const Recorded& entry : recorder->recorder->taken())
            if (entry.severity == LogSeverity::Warning && entry.channel == QLatin1String("Paint Viewer"))
                warnings << entry.message;
        if (!row.named) {
            EXPECT_TRUE(errors.isEmpty()) << row.why;
            EXPECT_TRUE(warnings.isEmpty()) << row.why;
            continue;
        }
        // Two separate outputs are checked: the debug error comes for both corrupted cameras,
        // while the log warning about restored data comes only where data was restored, that is
        // for the default camera.
        ASSERT_EQ(errors.size(), 1) << row.why;
        EXPECT_TRUE(errors.first().contains(QStringLiteral("[DBG ERROR][Paint Viewer]"))) << row.why;
        EXPECT_TRUE(errors.first().contains(
            QStringLiteral("Camera (%1) position has been detected as corrupted").arg(QLatin1String(row.named))))
            << errors.first().toStdString();
        EXPECT_EQ(warnings,
            row.isDefault ? QStringList { QStringLiteral(
                                "Corrupted Camera Data. Data will be restored to default position.") }
                          : QStringList())
            << row.why;
    }
}

TEST_F(ViewerCamerasTest, NextAndPreviousRunThroughDefaultFirstToLastAndBack)
{
    // Without scene cameras nothing is selected.
    EXPECT_FALSE(ViewerCameras::stepSelectedCamera(document, true));
    // With the default camera alone the step returns false and the selection stays as it was.
    EXPECT_EQ(document.selectedCamera(), defaultOne);

    const Object a = sceneCamera(1.f);
    const Object b = sceneCamera(2.f);
    // The ring is default, a, b and back to default. Starting at the default camera, four steps
    // forward give a, b, default, a, so the wrap is passed once and left again.
    const Object expectedNext[] = { a, b, defaultOne, a };
    for (const Object& expected : expectedNext) {
        ASSERT_TRUE(ViewerCameras::stepSelectedCamera(document, true));
        EXPECT_EQ(document.selectedCamera(), expected);
    }
    // The forward loop ended on a; the backward run has to start from the default camera for its
    // first step to reach the last camera, b.
    root.setObject("selectedCamera", defaultOne);
    const Object expectedPrevious[] = { b, a, defaultOne };
    for (const Object& expected : expectedPrevious) {
        ASSERT_TRUE(ViewerCameras::stepSelectedCamera(document, false));
        EXPECT_EQ(document.selectedCamera(), expected);
    }

    // A selection that is not listed (a camera taken out of the list) steps as the default camera does.
    for (const bool next : { true, false }) {
        // The selection is a weak reference and this camera is in no list, so the local handle is
        // what keeps it alive during the step.
        Object stale = camera(9.f);
        root.setObject("selectedCamera", stale);
        ASSERT_EQ(document.selectedCamera(), stale);
        ASSERT_TRUE(ViewerCameras::stepSelectedCamera(document, next));
        // The same targets as from the default camera: forward to the first camera, backward to
        // the last. The stale camera is set again for each direction because the step replaces it.
        EXPECT_EQ(document.selectedCamera(), next ? a : b);
    }
    // No document root: nothing.
    document.root_ = Object();
    EXPECT_FALSE(ViewerCameras::stepSelectedCamera(document, true));
}

TEST(ViewerActionsTable, TheThirteenCommandsCarryTheirNamesTextsAndKeys)
{
    ViewerActions actions;
    // The keys are assigned by this call and not assumed from the constructor, so it precedes the
    // check of the table.
    actions.registerShortcuts();
    struct Row
    {
        const char* name;
        const char* text;
        bool checkable;
        QKeySequence key;
        bool onViewers;
    };
    // The rows stand in the order of ViewerActions::Id, because the loop below turns the row index
    // into an id. A new command therefore needs its row at the matching place.
    const Row rows[] = {
        { "DISPLAY_NEXT_CHANNEL", "Display next channel", false, QKeySequence(Qt::Key_C), true },
        { "DISPLAY_PREVIOUS_CHANNEL", "Display previous channel", false, QKeySequence(Qt::SHIFT + Qt::Key_C), true },
        { "DISPLAY_MATERIAL", "Display material", false, QKeySequence(Qt::Key_M), true },
        { "DISPLAY_NEXT_ADDITIONAL_MAP", "Display next mesh map", false, QKeySequence(Qt::Key_B), true },
        { "DISPLAY_PREVIOUS_ADDITIONAL_MAP", "Display previous mesh map", false, QKeySequence(Qt::SHIFT + Qt::Key_B),
            true },
        { "TOGGLE_ANIMATION", "Toggle animation", false, QKeySequence(Qt::Key_Space), true },
        { "EXPORT_ALL_CHANNELS", "Export Textures...", false, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_E), true },
        { "SHOW_ENTIRE_MESH", "Show entire mesh", false, QKeySequence(Qt::Key_F), true },
        { "SELECT_NEXT_CAMERA", "", false, QKeySequence(Qt::Key_Greater), false },
        { "SELECT_PREV_CAMERA", "", false, QKeySequence(Qt::Key_Less), false },
        { "quick_mask_idle", "Enable quick mask", true, QKeySequence(Qt::Key_Y), true },
        { "quick_mask_use", "Edit quick mask", true, QKeySequence(Qt::Key_U), true },
        { "quick_mask_invert", "Invert quick mask", false, QKeySequence(Qt::Key_I), true },
    };
    // Protects the loop, which runs up to Count and would read past a shorter table.
    ASSERT_EQ(std::size(rows), size_t(ViewerActions::Count));
    // The commands put on the viewers are collected in their own order and compared as a whole.
    // The two camera commands are absent, which leaves 11 of the 13, and a wrong order fails just
    // as a missing command does.
    QStringList onViewers;
    for (QAction* action : actions.viewerActions())
        onViewers << action->objectName();
    QStringList expectedOnViewers;
    for (int i = 0; i < ViewerActions::Count; ++i) {
        const Row& row = rows[i];
        const QAction* action = actions.action(ViewerActions::Id(i));
        EXPECT_EQ(action->objectName(), QLatin1String(row.name));
        EXPECT_EQ(action->text(), QLatin1String(row.text)) << row.name;
        EXPECT_EQ(action->isCheckable(), row.checkable) << row.name;
        EXPECT_EQ(action->shortcut(), row.key) << row.name;
        if (row.onViewers)
            expectedOnViewers << QLatin1String(row.name);
    }
    EXPECT_EQ(onViewers, expectedOnViewers);
    // The export command starts disabled; nothing in this test supplies anything to export.
    EXPECT_FALSE(actions.action(ViewerActions::ExportAllChannels)->isEnabled());
}

TEST(ViewerActionsTable, TheQuickMaskCommandsFollowTheSelectionState)
{
    ViewerActions actions;
    struct Row
    {
        int state;
        bool enableChecked, enableEnabled, editChecked, editEnabled, invertEnabled;
    };
    // States 0 and 1 differ only in "Enable quick mask": checked but greyed out in 0, unchecked
    // but available in 1. In 2 the mask is being edited, so all is on and inverting is possible;
    // in 3 it is used without being edited, so the edit command is available but unchecked.
    const Row rows[] = {
        { 0, true, false, false, false, false },
        { 1, false, true, false, false, false },
        { 2, true, true, true, true, true },
        { 3, true, true, false, true, false },
    };
    // Each row after every other, so that no state keeps a mark of the one before.
    for (const Row& before : rows) {
        // All 16 ordered pairs are run, a state followed by itself included. A setter that forgot
        // to clear one mark, such as the edit check when going from 2 to 3, fails for that pair.
        for (const Row& row : rows) {
            actions.setQuickMaskState(before.state);
            actions.setQuickMaskState(row.state);
            const QAction* enable = actions.action(ViewerActions::QuickMaskIdle);
            const QAction* edit = actions.action(ViewerActions::QuickMaskUse);
            const QAction* invert = actions.action(ViewerActions::QuickMaskInvert);
            EXPECT_EQ(enable->isChecked(), row.enableChecked) << row.state;
            EXPECT_EQ(enable->isEnabled(), row.enableEnabled) << row.state;
            EXPECT_EQ(edit->isChecked(), row.editChecked) << row.state;
            EXPECT_EQ(edit->isEnabled(), row.editEnabled) << row.state;
            EXPECT_EQ(invert->isEnabled(), row.invertEnabled) << row.state;
        }
    }
}

TEST(TextureViewFootprint, TheTilesTouchedByTheShownUvRectangleAreNumpys)
{
    struct Case
    {
        QRectF uv;
        uint32_t width;
        uint32_t height;
    };
    // Worked by hand: the second rectangle covers the whole square after clipping and touches all
    // 6 tiles. The third spans columns 2 and 3 and rows 0 to 4 of 8, so 10 tiles; column 4 starts
    // exactly at 0.5, where the rectangle ends, and is not touched. The fourth gives tiles 5, 6, 9
    // and 10, the fifth only tile 24. The sixth lies right of the square and the seventh has no
    // width, so both give none.
    const Case cases[] = {
        { QRectF(0.0, 0.0, 1.0, 1.0), 4, 4 },
        { QRectF(-0.5, -0.5, 2.0, 2.0), 3, 2 },
        { QRectF(0.3, 0.1, 0.2, 0.5), 8, 8 },
        { QRectF(0.25, 0.25, 0.5, 0.5), 4, 4 },
        { QRectF(0.9, 0.9, 0.5, 0.5), 5, 5 },
        { QRectF(1.2, 0.0, 0.5, 1.0), 4, 4 },
        { QRectF(0.4, 0.4, 0.0, 0.1), 4, 4 },
    };
    QJsonArray input;
    QJsonArray ours;
    for (const Case& c : cases) {
        // The edges are sent instead of the width and height, so both sides start from the same
        // right and bottom values as QRectF computes them.
        input.append(QJsonArray { c.uv.left(), c.uv.top(), c.uv.right(), c.uv.bottom(), int(c.width), int(c.height) });
        QJsonArray tiles;
        // The keys are compared as arrays, so their order counts too: uvFootprint has to list
        // tiles row by row, as the script does with y * width + x. JSON numbers are doubles, exact
        // for keys this small.
        for (uint64_t tile : PaintViewer::uvFootprint(c.uv, c.width, c.height))
            tiles.append(qint64(tile));
        ours.append(tiles);
    }
    // A tile is touched when the rectangle, clipped to the unit square, overlaps its cell with a positive area.
    const char* script = R"(
import json, sys
import numpy as np
out = []
for l, t, r, b, w, h in json.load(sys.stdin):
    l, r = max(l, 0.0), min(r, 1.0)
    t, b = max(t, 0.0), min(b, 1.0)
    xs, ys = np.meshgrid(np.arange(w), np.arange(h))
    x0, x1, y0, y1 = xs / w, (xs + 1) / w, ys / h, (ys + 1) / h
    hit = (np.minimum(x1, r) > np.maximum(x0, l)) & (np.minimum(y1, b) > np.maximum(y0, t))
    out.append([int(k) for k in (ys * w + xs)[hit]])
print(json.dumps(out))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QString::fromLatin1(script) });
    ASSERT_TRUE(python.waitForStarted());
    python.write(QJsonDocument(input).toJson());
    // The script reads its input to the end; without closing the channel json.load would wait and
    // the process would not finish.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    // A script that fails, for instance because numpy is missing, is reported with its error text
    // instead of as a difference in tiles.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray theirs = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // Asserted before the loop, so that a short answer is seen as such and each case is compared
    // with its own result.
    ASSERT_EQ(theirs.size(), ours.size());
    for (int i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours.at(i).toArray(), theirs.at(i).toArray()) << "case " << i;
}

} // namespace
} // namespace Qvx
