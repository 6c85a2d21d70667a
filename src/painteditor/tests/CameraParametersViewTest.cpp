// The "Camera settings" page on a post-effects root made in code, its controller without undo stack as the
// dock gives it, and a recording camera and effects backend: the form, a refresh that writes nothing, the
// switches, counts and restores that edit the document at once and leave no undo step, and the camera row.

#include "painteditor/src/CameraParametersView.h"

#include "PanelsFixture.h"
#include "data/src/Primitive.h"
#include "dataviews/src/DataController.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "painteditor/src/DisplaySettingsServices.h"
#include "painteditor/src/ViewerSettings.h"
#include "posteffects/src/DataPostEffectsParameters.h"
#include "utils/src/SignalConnections.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

namespace Qvx::test {
namespace {

// One class serves as effect panel, camera controls and colour profile view. Its overrides do
// nothing, since the tests look only at which object the page hands over, through data().
class EffectPanel : public AbstractDataView
{
public:
    using AbstractDataView::AbstractDataView;
    void updateFromData(const Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 1; }
};

// Questions are answered from the public fields, and commands are appended as text to a list.
// Nothing is announced by itself: a test changes a field and then emits the matching signal, and
// selectCamera() leaves selected and selectedRow as they were. The list is borrowed and must
// outlive the backend.
class RecordingBackend : public CameraPageBackend
{
public:
    explicit RecordingBackend(QStringList* calls)
        : calls_(calls)
    {
    }
    AbstractDataView* createEffectPanel(const QString& member, QWidget* parent) override
    {
        auto* panel = new EffectPanel(parent);
        // The name follows from the member, as colorCorrection gives colorCorrectionPanel. Tests
        // find a panel by it, and the reset records carry it.
        panel->setObjectName(member + "Panel");
        return panel;
    }
    void resetEffectPanel(AbstractDataView* panel) override { *calls_ << "reset " + panel->objectName(); }
    // The bool is formatted as a number, so the records read "enabled 1" and "enabled 0".
    void setPostEffectsEnabled(bool enabled) override { *calls_ << QStringLiteral("enabled %1").arg(enabled); }
    bool isDepthOfFieldActive() const override { return dofOn; }
    void setDepthOfFieldActive(bool active) override { *calls_ << QStringLiteral("dof %1").arg(active); }
    Object selectedCamera() const override { return selected; }
    Object defaultCamera() const override { return defaultOne; }
    int cameraCount() const override { return count; }
    // QStringList::value gives an empty string for a row past the end, so a test may raise the
    // count without adding a label.
    QString cameraLabel(int row) const override { return labels.value(row); }
    int selectedCameraRow() const override { return selectedRow; }
    void selectCamera(int row) override { *calls_ << QStringLiteral("select %1").arg(row); }
    AbstractDataView* createCameraControls(QWidget* parent) override
    {
        // The parent owns the panel; the QPointer only watches it and turns null once it is
        // deleted.
        controls = new EffectPanel(parent);
        return controls;
    }
    void setDisplayScale(float scale) override { *calls_ << QStringLiteral("scale %1").arg(scale); }
    AbstractDataView* createColorProfileView(QWidget* parent) override
    {
        colorProfile = new EffectPanel(parent);
        return colorProfile;
    }
    bool restoreCameraFromScene(const Object& camera) override
    {
        *calls_ << "restore " + QString::fromStdString(camera.getByteArray("label"));
        // Reporting failure sends the page down its error path, whose message the restore test
        // looks for.
        return false;
    }

    Object selected, defaultOne;
    int count = 1;
    QStringList labels { QStringLiteral("Default") };
    int selectedRow = 0;
    QPointer<AbstractDataView> controls, colorProfile;
    bool dofOn = false;

private:
    QStringList* calls_;
};

// The page, its backend and the controller work on one effects document. The page owns the
// backend, so the raw `backend` pointer is valid only while `view` lives.
class CameraParametersViewTest : public PanelsFixture
{
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        registerPostEffectClasses();
        effects = std::make_unique<DataContext>();
        root = effects->createObject("DataPostEffectsParameters");
        effects->setRoot(root);
        root.setPrimitive("enable", Primitive(true));
        // These six effects only need an object of the right class under the right member. The two
        // whose values the tests read are built separately below.
        const struct
        {
            const char* member;
            const char* className;
        } effectObjects[]
            = { { "colorCorrection", "DataColorCorrectionParameters" }, { "dofParameters", "DataDOFParameters" },
                  { "toneMapParameters", "DataToneMappingParameters" }, { "glareParameters", "DataGlareParameters" },
                  { "vignette", "DataVignetteParameters" }, { "lensDistortion", "DataLensDistortionParameters" } };
        for (const auto& effect : effectObjects)
            root.setObject(effect.member, effects->createObject(effect.className));
        taa = effects->createObject("DataTemporalAntialiasParameters");
        taa.setPrimitive("enable", Primitive(false));
        // 100 lies above the slider's top of 64, so a refresh that wrote the shown value back
        // would turn it into 64.
        taa.setPrimitive("nbFrames", Primitive(int32_t(100)));
        root.setObject("temporalAntialiasParameters", taa);
        sss = effects->createObject("DataSubsurfaceScatteringParameters");
        // This effect starts on and temporal anti-aliasing starts off, so the tests see a switch
        // go both ways.
        sss.setPrimitive("enable", Primitive(true));
        sss.setPrimitive("nbSamples", Primitive(int32_t(32)));
        root.setObject("subsurfaceScatteringParameters", sss);

        auto made = std::make_unique<RecordingBackend>(&calls);
        backend = made.get();
        // A camera is just a data object to these tests: they need its identity, a label and some
        // properties, no camera values.
        defaultCamera = effects->createObject("DataLayerColor");
        sceneCamera = effects->createObject("DataLayerColor");
        sceneCamera.setPrimitive("label", Primitive(std::string("Cam A")));
        // The selection starts on the default camera, for which restoring is not offered.
        backend->defaultOne = backend->selected = defaultCamera;
        view = std::make_unique<CameraParametersView>(std::move(made));
        controller = std::make_unique<DataController>(nullptr);
        connectSlotsByName(view.get(), controller.get());
    }
    void TearDown() override
    {
        // The view goes first, and its backend with it, while the call list and the data are still
        // there. The object handles are then emptied before the context that made them is
        // destroyed, and the base fixture is taken down last.
        view.reset();
        controller.reset();
        root = taa = sss = defaultCamera = sceneCamera = Object();
        effects.reset();
        PanelsFixture::TearDown();
    }

    // Name and type must both match, otherwise the result is null.
    template <class T = QWidget> T* part(const char* name) const { return view->findChild<T*>(QLatin1String(name)); }
    // A click on a checkable group box's check box.
    void clickCheck(QGroupBox* box)
    {
        // Where the check box sits depends on the style and the title, so the style is asked for
        // its rectangle and the click goes to the centre.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.subControls = QStyle::SC_GroupBoxCheckBox;
        option.text = box->title();
        option.features = QStyleOptionFrame::None;
        const QRect check
            = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, check.center());
    }
    // This is the application's own stack, so a test compares the count with an earlier one rather
    // than with 0.
    int undoSteps() const { return K7AppState::instance()->undoStack()->count(); }

    std::unique_ptr<DataContext> effects;
    Object root, taa, sss, defaultCamera, sceneCamera;
    QStringList calls;
    RecordingBackend* backend = nullptr;
    std::unique_ptr<CameraParametersView> view;
    std::unique_ptr<DataController> controller;
};

TEST_F(CameraParametersViewTest, ShowsTheFormAndARefreshWritesNothingBack)
{
    EXPECT_EQ(view->objectName(), QStringLiteral("CameraParametersView"));
    EXPECT_EQ(part<QGroupBox>("parametersBoxYebis")->title(), QStringLiteral("Activate Post Effects"));
    EXPECT_EQ(part<QGroupBox>("parametersBoxTAA")->title(), QStringLiteral("Activate Temporal Anti-Aliasing"));
    EXPECT_EQ(part<QGroupBox>("parametersBoxSSS")->title(), QStringLiteral("Activate Subsurface Scattering"));
    EXPECT_EQ(part<QToolButton>("resetValues")->text(), QStringLiteral("Restore all defaults"));
    EXPECT_EQ(part<QToolButton>("cameraRestore")->text(), QStringLiteral("Restore"));
    auto* frames = part<Slider>("taaNbFrames");
    auto* samples = part<Slider>("sssNbSamples");
    EXPECT_EQ(frames->text(), QStringLiteral("Accumulations"));
    EXPECT_EQ(std::make_pair(frames->min(), frames->max()), std::make_pair(4.0, 64.0));
    EXPECT_EQ(samples->text(), QStringLiteral("Sample Count"));
    EXPECT_EQ(std::make_pair(samples->min(), samples->max()), std::make_pair(4.0, 256.0));
    EXPECT_EQ(samples->exponent(), 2.0);
    QStringList titles;
    QLayout* effectsLayout = part<QGroupBox>("parametersBoxYebis")->layout();
    // Titles are collected in layout order, so the comparison below checks the order on the page
    // as well. An item without a widget gives null, which qobject_cast passes through, and is
    // skipped.
    for (int i = 0; i < effectsLayout->count(); ++i)
        if (auto* group = qobject_cast<GroupWidget*>(effectsLayout->itemAt(i)->widget()))
            titles << group->title();
    EXPECT_EQ(
        titles, (QStringList { "Color Correction", "DOF", "Tone Mapping", "Glare", "Vignette", "Lens Distortion" }));
    EXPECT_FALSE(view->isEnabled()) << "no data yet";

    // Records from building the page are dropped, so the exact comparison below sees only what
    // setData() causes.
    calls.clear();
    view->setData(root);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_TRUE(part<QGroupBox>("parametersBoxYebis")->isChecked());
    EXPECT_FALSE(part<QGroupBox>("parametersBoxTAA")->isChecked());
    EXPECT_EQ(frames->value(), 64.0) << "shown clamped";
    EXPECT_EQ(samples->value(), 32.0);
    EXPECT_EQ(taa.getIntMember("nbFrames"), 100) << "the refresh writes nothing";
    EXPECT_FALSE(taa.getBool("enable"));
    // The whole list is compared: showing the data passes on the enable state once, and selects or
    // resets nothing.
    EXPECT_EQ(calls, QStringList { "enabled 1" });
    // A panel's data is the object under the member that gave the panel its name.
    EXPECT_EQ(part<AbstractDataView>("vignettePanel")->data(), root.getObject("vignette"));
}

TEST_F(CameraParametersViewTest, SwitchesCountsAndRestoresEditAtOnceAndLeaveNoUndoStep)
{
    view->setData(root);
    view->show();
    // The clicks are aimed at positions inside the widgets, so the page has to be laid out and on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const int steps = undoSteps();

    clickCheck(part<QGroupBox>("parametersBoxTAA"));
    EXPECT_TRUE(taa.getBool("enable"));
    calls.clear();
    // The field changes without a signal, so a "dof 1" record can only come from the page asking
    // again when the switch is clicked.
    backend->dofOn = true;
    clickCheck(part<QGroupBox>("parametersBoxYebis"));
    EXPECT_FALSE(root.getBool("enable"));
    EXPECT_TRUE(calls.contains(QStringLiteral("enabled 0")));
    EXPECT_TRUE(calls.contains(QStringLiteral("dof 1"))) << "the switch re-evaluates depth of field";
    // The flag is lowered before the signal goes out, so the backend's answer and the signal's
    // argument agree on false.
    backend->dofOn = false;
    emit backend->depthOfFieldEnabledChanged(false);
    EXPECT_EQ(calls.last(), QStringLiteral("dof 0"));
    clickCheck(part<QGroupBox>("parametersBoxSSS"));
    EXPECT_FALSE(sss.getBool("enable"));

    // Setting the slider is an edit and reaches the document, unlike the clamped value that a
    // refresh shows. 24 lies within 4 to 64 and is stored as it is.
    part<Slider>("taaNbFrames")->setValue(24);
    EXPECT_EQ(taa.getIntMember("nbFrames"), 24);
    // The effect was switched off above; this click turns it on again before its count is edited.
    clickCheck(part<QGroupBox>("parametersBoxSSS"));
    part<Slider>("sssNbSamples")->setValue(128);
    EXPECT_EQ(sss.getIntMember("nbSamples"), 128);

    QTest::mouseClick(part<QToolButton>("resetTAAButton"), Qt::LeftButton);
    // Restoring puts a new object under the member, so it is fetched from the root again; `taa`
    // still refers to the former one.
    const Object reset = root.getObject("temporalAntialiasParameters");
    EXPECT_NE(reset, taa) << "a new object";
    EXPECT_TRUE(reset.getBool("enable"));
    EXPECT_EQ(reset.getIntMember("nbFrames"), 16);
    EXPECT_EQ(part<Slider>("taaNbFrames")->value(), 16.0) << "shown";
    QTest::mouseClick(part<QToolButton>("resetSSSButton"), Qt::LeftButton);
    EXPECT_TRUE(root.getObject("subsurfaceScatteringParameters").getBool("enable"));
    // The count goes from 128 to 16, the same default as for the accumulations.
    EXPECT_EQ(root.getObject("subsurfaceScatteringParameters").getIntMember("nbSamples"), 16);

    // The first click on this box had switched the effects off; this one turns them on again
    // before the restore button is used.
    clickCheck(part<QGroupBox>("parametersBoxYebis"));
    calls.clear();
    QTest::mouseClick(part<QToolButton>("resetValues"), Qt::LeftButton);
    // Sorted by name, glare and lens distortion come before tone mapping, unlike on the page. The
    // exact list also shows that anti-aliasing and subsurface scattering are not reset through the
    // backend.
    EXPECT_EQ(calls,
        (QStringList { "reset colorCorrectionPanel", "reset dofParametersPanel", "reset glareParametersPanel",
            "reset lensDistortionPanel", "reset toneMapParametersPanel", "reset vignettePanel" }))
        << "in name order";
    // The earlier count was taken before the first click, so this covers the switches, counts and
    // restores together.
    EXPECT_EQ(undoSteps(), steps) << "nothing undoable";
}

TEST_F(CameraParametersViewTest, TheCameraRowFollowsTheCameraListAndRestoreReportsAMissingSceneCamera)
{
    view->setData(root);
    EXPECT_FALSE(part<QWidget>("cameraSelection")->isEnabled()) << "only the default camera";
    // The backend now answers 2, but the page learns of it only through the signal.
    backend->count = 2;
    emit backend->camerasListChanged();
    EXPECT_TRUE(part<QWidget>("cameraSelection")->isEnabled());

    auto* restore = part<QToolButton>("cameraRestore");
    // Restoring needs a modified camera that is not the default one. The steps try a modified
    // default camera, then an unmodified scene camera, and last a scene camera that meets both
    // conditions.
    defaultCamera.setProperty(QStringLiteral("CameraModifiedState"), true);
    emit backend->selectedCameraPropertiesChanged();
    EXPECT_FALSE(restore->isEnabled()) << "never for the default camera";
    backend->selected = sceneCamera;
    emit backend->selectedCameraChanged();
    EXPECT_FALSE(restore->isEnabled()) << "not modified";
    sceneCamera.setProperty(QStringLiteral("CameraModifiedState"), true);
    emit backend->selectedCameraPropertiesChanged();
    ASSERT_TRUE(restore->isEnabled());

    logged(QStringLiteral("Post Effects Parameters"));
    // The backend records the request and answers false, and the page then names the camera by its
    // label in the message.
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_TRUE(calls.contains(QStringLiteral("restore Cam A")));
    EXPECT_TRUE(logged(QStringLiteral("Post Effects Parameters"))
                    .join('\n')
                    .contains(QStringLiteral("The camera Cam A could not be restored.")));
}

// The camera list's rows, the camera controls and the colour profile view come from the backend, in the form's
// places: a row the user picks goes to the backend, the selected camera is the controls' data and keeps their
// lock, the display scale reaches the controls, and the colour profile is the colour profile view's data.
TEST_F(CameraParametersViewTest, TheCameraListControlsAndColourProfileViewAreTheBackends)
{
    view->setData(root);
    // The backend leaves its panels unnamed; the names come from the places they take in the form.
    EXPECT_EQ(backend->controls->objectName(), QStringLiteral("cameraControlsView"));
    EXPECT_EQ(backend->colorProfile->objectName(), QStringLiteral("colorprofileparametersview"));
    EXPECT_EQ(view->colorProfileView(), backend->colorProfile.data());
    EXPECT_EQ(backend->controls->data(), defaultCamera);

    // Count and label are both in place before the signal, since the rows are checked right after
    // it.
    backend->count = 2;
    backend->labels << QStringLiteral("Cam A");
    emit backend->camerasListChanged();
    auto* list = part<QComboBox>("cameraInstances");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), QStringLiteral("Cam A"));
    EXPECT_EQ(list->currentIndex(), 0);
    calls.clear();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    list->setFocus();
    // The key press acts as the user's pick: Down moves the list from row 0 to row 1, and the page
    // passes that row on.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(calls.contains(QStringLiteral("select 1"))) << calls.join(',').toStdString();

    // The backend only recorded the pick, so the test moves the selected camera and its row itself
    // before announcing the change.
    backend->selected = sceneCamera;
    backend->selectedRow = 1;
    emit backend->selectedCameraChanged();
    EXPECT_EQ(backend->controls->data(), sceneCamera);
    EXPECT_EQ(list->currentIndex(), 1);
    // The lock is kept as a property of the selected camera; the default camera, selected until
    // just now, must stay without it.
    emit backend->cameraLocked(true);
    EXPECT_TRUE(sceneCamera.property(QStringLiteral("CameraLockedState")).toBool());
    EXPECT_FALSE(defaultCamera.property(QStringLiteral("CameraLockedState"), false).toBool());

    calls.clear();
    view->setDisplayScale(2.5f);
    EXPECT_EQ(calls, QStringList { "scale 2.5" });
    // The class of this object does not matter here: the check is that the very object passed in
    // reaches the view.
    const Object profile = effects->createObject("DataPostEffectsParameters");
    view->onColorProfileChanged(profile);
    EXPECT_EQ(backend->colorProfile->data(), profile);
}

// Without a backend the two views are empty frames of their names, and the list has no row to choose.
TEST_F(CameraParametersViewTest, WithoutABackendTheViewsAreEmptyFrames)
{
    CameraParametersView plain;
    EXPECT_EQ(plain.colorProfileView(), nullptr);
    for (const char* name : { "cameraControlsView", "colorprofileparametersview" }) {
        auto* frame = plain.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(frame, nullptr) << name;
        // With a vertical policy of Maximum a frame may shrink but not grow past its size hint, so
        // an empty place claims no spare height.
        EXPECT_EQ(frame->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    }
    EXPECT_FALSE(plain.findChild<QWidget*>(QStringLiteral("cameraSelection"))->isEnabled());
    EXPECT_EQ(plain.findChild<QComboBox*>(QStringLiteral("cameraInstances"))->count(), 1);
}

TEST_F(CameraParametersViewTest, TheDisplaySettingsDockHostsThePageDisabledWithoutPostEffects)
{
    DisplaySettingsServices& services = DisplaySettingsServices::installed();
    // This is a copy, while `services` refers to the installed set itself; without it the change
    // below would carry over to later tests.
    const DisplaySettingsServices saved = services;
    // Emptied first, so that a page found below must come from installCameraParametersPage().
    services.createCameraParametersView = nullptr;
    installCameraParametersPage();
    auto* settings = new ViewerSettings();
    // The former services are put back before the checks, because a failing ASSERT_NE leaves the
    // test at once. The page is already built by then and is not affected.
    services = saved;
    auto* page = settings->findChild<CameraParametersView*>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isEnabled());
    // The page is a descendant of the settings widget and is deleted with it.
    delete settings;
}

} // namespace
} // namespace Qvx::test
