// The 3D view's camera options on the real buttons: the projection follows the selected camera by itself and
// F5 / F6 write it without an undo entry; a locked camera or none disables the projections; the rotation mode
// is announced only when the user picks one; the shortcuts are listed with their descriptions; a camera document
// that cannot answer is logged and written nothing, and the write-back of the shown type writes nothing.
#include "painteditor/src/CameraOptions.h"

#include "FakeCameraDocument.h"
#include "PaintEditorTestSupport.h"
#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Primitive.h"
#include "datautils/src/ObjectWatcher.h"
#include "k7settings/src/ShortcutSettings.h"
#include "k7widgets/src/ToolButtonMenu.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// The camera module's document; it announces every data change of the selected camera, as the camera plug-in
// does.
class CameraDocument : public test::FakeCameraDocument
{
public:
    CameraDocument()
        : FakeCameraDocument(ICameraDocument::ReadFromProject)
    {
    }
    void choose(const Object& camera)
    {
        watcher.reset();
        if (camera.isValid()) {
            watcher = std::make_unique<ObjectWatcher>(camera, true);
            connect(watcher.get(), &ObjectWatcher::dataChanged, this, [this, camera] {
                ++changes;
                emit selectedCameraPropertiesChanged(camera);
            });
        }
        select(camera);
    }
    // A root of another class, without a selected camera to give.
    void breakRoot(const Object& other)
    {
        broken = other;
        emit selectedCameraChanged(Object());
    }
    Object root() const override { return broken.isValid() ? broken : FakeCameraDocument::root(); }

    std::unique_ptr<ObjectWatcher> watcher;
    int changes = 0;
    Object broken;
};

class CameraOptionsTest : public test::DocumentFixture
{
protected:
    void SetUp() override
    {
        test::DocumentFixture::SetUp();
        DataTypeRegistry::registerClass<CameraTransformationData>();
        DataTypeRegistry::registerClass<TestCameraSettings>();
        documentHolder = std::make_unique<CameraDocument>();
        registry = std::make_unique<ShortcutSettings_>();
        window = std::make_unique<QMainWindow>();
        registry->setHostWidget(window.get());
        perspective = makeCamera(0);
        orthographic = makeCamera(1);
    }
    void TearDown() override
    {
        options.reset();
        window.reset();
        registry.reset();
        documentHolder.reset();
        test::DocumentFixture::TearDown();
    }

    // A scene camera of the document with the projection `type`.
    Object makeCamera(int type)
    {
        Object camera = documentHolder->addSceneCamera(type == 0 ? "Perspective" : "Orthographic");
        camera.setPrimitive("type", Primitive(PaintData::EnumBase(type)));
        return camera;
    }

    void make(unsigned mode)
    {
        options = std::make_unique<CameraOptions>(mode, documentHolder.get());
        window->setCentralWidget(options->widget());
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 5000));
    }

    ToolButtonMenu* typeButton() const
    {
        return options->widget()->findChild<ToolButtonMenu*>(QStringLiteral("camera-type-selector"));
    }
    ToolButtonMenu* modeButton() const
    {
        return options->widget()->findChild<ToolButtonMenu*>(QStringLiteral("camera-mode-selector"));
    }
    QAction* typeAction(const char* name) const { return typeButton()->findChild<QAction*>(QLatin1String(name)); }
    QString shownType() const { return typeButton()->defaultAction()->text(); }
    unsigned typeOf(const Object& camera) const { return unsigned(camera.getPrimitive("type").enumValue().value); }

    std::unique_ptr<CameraDocument> documentHolder; // made once its classes are registered
    std::unique_ptr<ShortcutSettings_> registry;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<CameraOptions> options;
    Object perspective;
    Object orthographic;
};

TEST_F(CameraOptionsTest, TheButtonsAndTheirShortcutsAreMadeAndTheModeIsAnnouncedOnlyWhenPicked)
{
    ASSERT_NO_FATAL_FAILURE(make(CameraOptions::ConstrainedRotation));
    EXPECT_EQ(options->widget()->toolTip(), QStringLiteral("3D view camera options"));
    ASSERT_NE(typeButton(), nullptr);
    ASSERT_NE(modeButton(), nullptr);
    ASSERT_NE(typeAction("CameraPerspective"), nullptr);
    ASSERT_NE(typeAction("CameraOrthographic"), nullptr);
    EXPECT_EQ(typeAction("CameraPerspective")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(typeAction("CameraOrthographic")->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(options->mode(), 1u);

    // The shortcut page lists both with their descriptions.
    QStringList labels;
    for (const QLabel* label : registry->widget()->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Camera projection: Perspective view")))
        << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Camera projection: Orthographic view")));

    QSignalSpy modes(options.get(), &CameraOptions::modeChanged);
    EXPECT_EQ(modes.count(), 0) << "the initial mode is no choice";
    QAction* free = nullptr;
    for (QAction* action : modeButton()->actions())
        if (action->text() == QStringLiteral("Free rotation"))
            free = action;
    ASSERT_NE(free, nullptr);
    free->trigger();
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).value<CameraOptions::Mode>(), CameraOptions::FreeRotation);
    EXPECT_EQ(options->mode(), 0u);
}

TEST_F(CameraOptionsTest, TheProjectionFollowsTheSelectedCameraAndTheShortcutWritesItWithoutUndo)
{
    ASSERT_NO_FATAL_FAILURE(make(CameraOptions::ConstrainedRotation));
    // No camera: perspective shown, nothing to choose.
    EXPECT_EQ(shownType(), QStringLiteral("Perspective view"));
    EXPECT_FALSE(typeAction("CameraOrthographic")->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_F6);
    EXPECT_EQ(shownType(), QStringLiteral("Perspective view"));

    // Selecting an orthographic camera switches the button by itself, and writes nothing.
    documentHolder->choose(orthographic);
    EXPECT_EQ(shownType(), QStringLiteral("Orthographic view"));
    EXPECT_EQ(documentHolder->changes, 0) << "the shown type is not written back";
    documentHolder->choose(perspective);
    EXPECT_EQ(shownType(), QStringLiteral("Perspective view"));
    ASSERT_TRUE(typeAction("CameraOrthographic")->isEnabled());

    // F6: the camera becomes orthographic at once, with one data change and no undo entry.
    QUndoStack undo;
    QTest::keyClick(window.get(), Qt::Key_F6);
    EXPECT_EQ(typeOf(perspective), 1u);
    EXPECT_EQ(shownType(), QStringLiteral("Orthographic view"));
    EXPECT_EQ(documentHolder->changes, 1);
    EXPECT_EQ(undo.count(), 0);

    // A locked camera disables the projections: F5 does nothing.
    perspective.setProperty(QStringLiteral("CameraLockedState"), true);
    documentHolder->choose(perspective);
    EXPECT_FALSE(typeAction("CameraPerspective")->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(typeOf(perspective), 1u);

    // Deselected: perspective shown, nothing to choose.
    documentHolder->choose(Object());
    EXPECT_EQ(shownType(), QStringLiteral("Perspective view"));
    EXPECT_FALSE(typeAction("CameraOrthographic")->isEnabled());
}

TEST_F(CameraOptionsTest, AFailedWriteIsLoggedAndWritesNothingMore)
{
    ASSERT_NO_FATAL_FAILURE(make(CameraOptions::ConstrainedRotation));
    // A document that cannot give its selected camera: logged, treated as none, nothing written.
    logged(QStringLiteral("CameraOptions"));
    documentHolder->breakRoot(perspective);
    EXPECT_FALSE(logged(QStringLiteral("CameraOptions")).isEmpty());
    EXPECT_EQ(shownType(), QStringLiteral("Perspective view"));
    EXPECT_FALSE(typeAction("CameraOrthographic")->isEnabled());
    options->onTypeSelected(QVariant(1u));
    EXPECT_EQ(typeOf(perspective), 0u);
    // A value that is no number writes nothing.
    documentHolder->breakRoot(Object());
    documentHolder->choose(perspective);
    options->onTypeSelected(QVariant(QStringLiteral("side")));
    EXPECT_EQ(typeOf(perspective), 0u);
    EXPECT_EQ(documentHolder->changes, 0);
}

} // namespace
} // namespace Qvx
