// The shared cameras model over the plug-in's document (watched by QAbstractItemModelTester throughout): rows,
// roles and texts, resets only when the list changes, one row refreshed per camera edit; and the camera
// presenter's flags and lens values.

#include "camera/src/CamerasModel.h"

#include "camera/src/CameraPlugin_.h"
#include "camera/src/CameraPresenter.h"
#include "camera/src/CameraSettingsData.h"
#include "data/src/DataContext.h"
#include "datautils/src/ObjectWatcher.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx {
namespace {

// Drives the cameras model through its plug-in and reads it back as a view would. The tests change
// camera objects directly, call refreshSceneCameras after changing the list or a label, and then
// compare rows, texts and signals. Row 0 is the default camera and scene cameras follow in list
// order. A model tester is attached for the length of each test and aborts the run when the model
// breaks Qt's rules. The presenter test at the end needs no plug-in.
class CamerasModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = plugin.camerasModel();
        tester
            = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Writes to the document only. The tests call refreshSceneCameras afterwards, before they read
    // the new rows.
    Object addSceneCamera(const char* label)
    {
        Object root = plugin.rootObject();
        Object camera = root.context()->createObject("CameraTransformationData");
        camera.setPrimitive("label", Primitive(PaintData::ByteArray(label)));
        root.appendObject("sceneCameras", camera);
        return camera;
    }
    QVariant at(int row, int role) const { return model->data(model->index(row, 0), role); }

    // Declared first and so destroyed last: the tester goes while the plug-in and its model are
    // still there.
    CameraPlugin_ plugin;
    CamerasModel* model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(CamerasModelTest, RowsRolesAndTextsFollowTheDocument)
{
    EXPECT_EQ(plugin.camerasModel(), model);
    EXPECT_EQ(model->rowCount(), 0); // no project
    // Row 0 does not exist yet. Asking for it has to give an invalid value.
    EXPECT_FALSE(at(0, Qt::DisplayRole).isValid());

    plugin.createDocument();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(at(0, Qt::DisplayRole).toString(), QStringLiteral("Default camera"));
    EXPECT_EQ(at(0, Qt::ToolTipRole).toString(), QStringLiteral("Select and edit the Default camera"));
    EXPECT_EQ(at(0, CamerasModel::IsSceneCameraRole).toInt(), 0);
    EXPECT_EQ(at(0, CamerasModel::CameraRole).value<Object>().uid(), plugin.defaultCamera().uid());
    EXPECT_FALSE(at(0, Qt::DecorationRole).isValid());
    CameraPresenter(plugin.defaultCamera()).setModified(true);
    EXPECT_EQ(at(0, Qt::DisplayRole).toString(), QStringLiteral("Default camera")); // never modified

    // Two cameras with the same label, to show that rows follow the objects and not the names.
    Object cam = addSceneCamera("Cam");
    Object twin = addSceneCamera("Cam");
    plugin.refreshSceneCameras();
    ASSERT_EQ(model->rowCount(), 3); // both listed
    CameraPresenter(cam).setModified(true);
    // The star and the italic font mark the modified camera alone. Its twin with the same label
    // stays upright in row 2.
    EXPECT_EQ(at(1, Qt::DisplayRole).toString(), QStringLiteral("Cam*"));
    EXPECT_TRUE(at(1, Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(at(2, Qt::FontRole).value<QFont>().italic());
    // A scene camera's name stands in quotes, unlike the default camera's in row 0.
    EXPECT_EQ(at(1, Qt::ToolTipRole).toString(), QStringLiteral("Select and edit the \"Cam\" camera"));
    EXPECT_EQ(at(1, CamerasModel::IsSceneCameraRole).toInt(), 1);
    EXPECT_EQ(model->rowOfCamera(plugin.defaultCamera()), 0);
    EXPECT_EQ(model->rowOfCamera(twin), 2);
    // A camera of another context is not in the list, and neither is a null object. Both give −1.
    DataContext other;
    EXPECT_EQ(model->rowOfCamera(other.createObject("CameraTransformationData")), -1);
    EXPECT_EQ(model->rowOfCamera(Object()), -1);

    plugin.onProjectAboutToClose();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(CamerasModelTest, OnlyAChangedListResetsAndAnEditRefreshesOneRow)
{
    plugin.createDocument();
    Object first = addSceneCamera("First");
    addSceneCamera("Second");
    Object third = addSceneCamera("Third");
    plugin.refreshSceneCameras();
    // The spies start after the first refresh, so the reset that filled the rows is not counted.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

    plugin.refreshSceneCameras(); // same labels and objects
    EXPECT_EQ(resets.count(), 0);

    third.setPrimitive("focalLength", Primitive(35.f));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // Rows are Default camera 0, First 1, Second 2, Third 3. The signal's first argument is the
    // top left index of the change.
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 3);
    EXPECT_EQ(model->rowOfCamera(third), 3);

    first.setPrimitive("label", Primitive(PaintData::ByteArray("Renamed")));
    plugin.refreshSceneCameras();
    // The count is taken over the rename and the refresh together, so the two cause one reset
    // between them.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(at(1, Qt::DisplayRole).toString(), QStringLiteral("Renamed")); // the refresh is the new reference
}

TEST(CameraPresenterTest, FlagsAndLensValues)
{
    // This test has no fixture, so it registers the classes itself before it creates anything.
    registerCameraClasses();
    const std::unique_ptr<DataContext> settings = createDefaultCameraSettings();
    Object own = settings->root().getObject("defaultCamera");
    CameraPresenter presenter(own);
    EXPECT_TRUE(presenter.isCamera());
    EXPECT_EQ(presenter.kind(), CameraPresenter::DefaultCamera);
    EXPECT_EQ(presenter.label(), QStringLiteral("Default camera"));
    EXPECT_FALSE(presenter.hasFilmGate());
    // 20.7264 / 15.5448 is 4 / 3.
    EXPECT_FLOAT_EQ(presenter.gateRatio(), 20.7264f / 15.5448f);
    // Twice the arc tangent of half the film height over the focal length: 2 × atan(7.7724 /
    // 16.668) = 50 degrees, in radians.
    EXPECT_NEAR(presenter.verticalFieldOfView(), 50.0 * M_PI / 180.0, 1e-5);

    ObjectWatcher watcher(own, true);
    QSignalSpy seen(&watcher, &ObjectWatcher::dataChanged);
    presenter.setModified(true);
    EXPECT_TRUE(presenter.isModified());
    // Marking a camera as modified must not reach the watcher as a change of data, while locking
    // it below does, exactly once.
    EXPECT_EQ(seen.count(), 0);
    presenter.setLocked(true);
    EXPECT_TRUE(presenter.isLocked());
    EXPECT_EQ(seen.count(), 1);

    Object scene = settings->createObject("CameraTransformationData");
    // Listed before it is asked for its kind: the camera is now one of the root's scene cameras.
    settings->root().appendObject("sceneCameras", scene);
    EXPECT_EQ(CameraPresenter(scene).kind(), CameraPresenter::SceneCamera);
    // A presenter without an object answers false, and so does one over the settings root, which
    // is an object of another class.
    EXPECT_FALSE(CameraPresenter().isCamera());
    EXPECT_FALSE(CameraPresenter().isModified());
    EXPECT_FALSE(CameraPresenter(settings->root()).isCamera());
}

} // namespace
} // namespace Qvx
