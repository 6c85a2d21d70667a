// The "Camera settings" page on a post-effects root made in code, its controller without undo stack as the
// dock gives it, and a recording camera and effects backend: the form, a refresh that writes nothing, the
// switches, counts and restores that edit the document at once and leave no undo step, and the camera row.

#include "painteditor/src/CameraParametersView.h"

#include "FakePostEffectsRecords.h"
#include "PanelsFixture.h"
#include "data/src/Primitive.h"
#include "dataviews/src/DataController.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "painteditor/src/DisplaySettingsServices.h"
#include "painteditor/src/ViewerSettings.h"
#include "utils/src/SignalConnections.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

namespace Qvx::test {
namespace {

class EffectPanel : public AbstractDataView
{
public:
    using AbstractDataView::AbstractDataView;
    void updateFromData(const Object&) override {}
    void clearData() override {}
    int watchMode() const override { return 1; }
};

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
        panel->setObjectName(member + "Panel");
        return panel;
    }
    void resetEffectPanel(AbstractDataView* panel) override { *calls_ << "reset " + panel->objectName(); }
    void setPostEffectsEnabled(bool enabled) override { *calls_ << QStringLiteral("enabled %1").arg(enabled); }
    bool isDepthOfFieldActive() const override { return dofOn; }
    void setDepthOfFieldActive(bool active) override { *calls_ << QStringLiteral("dof %1").arg(active); }
    Object selectedCamera() const override { return selected; }
    Object defaultCamera() const override { return defaultOne; }
    int cameraCount() const override { return count; }
    bool restoreCameraFromScene(const Object& camera) override
    {
        *calls_ << "restore " + QString::fromStdString(camera.getByteArray("label"));
        return false;
    }

    Object selected, defaultOne;
    int count = 1;
    bool dofOn = false;

private:
    QStringList* calls_;
};

class CameraParametersViewTest : public PanelsFixture
{
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        registerFakePostEffectsRecords();
        effects = std::make_unique<DataContext>();
        root = effects->createObject("DataPostEffectsParameters");
        effects->setRoot(root);
        root.setPrimitive("enable", Primitive(true));
        for (const char* member : { "colorCorrection", "dofParameters", "toneMapParameters", "glareParameters",
                 "vignette", "lensDistortion" })
            root.setObject(member, effects->createObject("DataPostEffectsParameters"));
        taa = effects->createObject("DataTemporalAntialiasParameters");
        taa.setPrimitive("enable", Primitive(false));
        taa.setPrimitive("nbFrames", Primitive(int32_t(100)));
        root.setObject("temporalAntialiasParameters", taa);
        sss = effects->createObject("DataSubsurfaceScatteringParameters");
        sss.setPrimitive("enable", Primitive(true));
        sss.setPrimitive("nbSamples", Primitive(int32_t(32)));
        root.setObject("subsurfaceScatteringParameters", sss);

        auto made = std::make_unique<RecordingBackend>(&calls);
        backend = made.get();
        defaultCamera = effects->createObject("DataLayerColor");
        sceneCamera = effects->createObject("DataLayerColor");
        sceneCamera.setPrimitive("label", Primitive(std::string("Cam A")));
        backend->defaultOne = backend->selected = defaultCamera;
        view = std::make_unique<CameraParametersView>(std::move(made));
        controller = std::make_unique<DataController>(nullptr);
        connectSlotsByName(view.get(), controller.get());
    }
    void TearDown() override
    {
        view.reset();
        controller.reset();
        root = taa = sss = defaultCamera = sceneCamera = Object();
        effects.reset();
        PanelsFixture::TearDown();
    }

    template <class T = QWidget> T* part(const char* name) const
    {
        return view->findChild<T*>(QLatin1String(name));
    }
    // A click on a checkable group box's check box.
    void clickCheck(QGroupBox* box)
    {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.subControls = QStyle::SC_GroupBoxCheckBox;
        option.text = box->title();
        option.features = QStyleOptionFrame::None;
        const QRect check = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, check.center());
    }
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
    for (int i = 0; i < effectsLayout->count(); ++i)
        if (auto* group = qobject_cast<GroupWidget*>(effectsLayout->itemAt(i)->widget()))
            titles << group->title();
    EXPECT_EQ(titles, (QStringList { "Color Correction", "DOF", "Tone Mapping", "Glare", "Vignette", "Lens Distortion" }));
    EXPECT_FALSE(view->isEnabled()) << "no data yet";

    calls.clear();
    view->setData(root);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_TRUE(part<QGroupBox>("parametersBoxYebis")->isChecked());
    EXPECT_FALSE(part<QGroupBox>("parametersBoxTAA")->isChecked());
    EXPECT_EQ(frames->value(), 64.0) << "shown clamped";
    EXPECT_EQ(samples->value(), 32.0);
    EXPECT_EQ(taa.getIntMember("nbFrames"), 100) << "the refresh writes nothing";
    EXPECT_FALSE(taa.getBool("enable"));
    EXPECT_EQ(calls, QStringList { "enabled 1" });
    EXPECT_EQ(part<AbstractDataView>("vignettePanel")->data(), root.getObject("vignette"));
}

TEST_F(CameraParametersViewTest, SwitchesCountsAndRestoresEditAtOnceAndLeaveNoUndoStep)
{
    view->setData(root);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const int steps = undoSteps();

    clickCheck(part<QGroupBox>("parametersBoxTAA"));
    EXPECT_TRUE(taa.getBool("enable"));
    calls.clear();
    backend->dofOn = true;
    clickCheck(part<QGroupBox>("parametersBoxYebis"));
    EXPECT_FALSE(root.getBool("enable"));
    EXPECT_TRUE(calls.contains(QStringLiteral("enabled 0")));
    EXPECT_TRUE(calls.contains(QStringLiteral("dof 1"))) << "the switch re-evaluates depth of field";
    backend->dofOn = false;
    emit backend->depthOfFieldEnabledChanged(false);
    EXPECT_EQ(calls.last(), QStringLiteral("dof 0"));
    clickCheck(part<QGroupBox>("parametersBoxSSS"));
    EXPECT_FALSE(sss.getBool("enable"));

    part<Slider>("taaNbFrames")->setValue(24);
    EXPECT_EQ(taa.getIntMember("nbFrames"), 24);
    clickCheck(part<QGroupBox>("parametersBoxSSS"));
    part<Slider>("sssNbSamples")->setValue(128);
    EXPECT_EQ(sss.getIntMember("nbSamples"), 128);

    QTest::mouseClick(part<QToolButton>("resetTAAButton"), Qt::LeftButton);
    const Object reset = root.getObject("temporalAntialiasParameters");
    EXPECT_NE(reset, taa) << "a new object";
    EXPECT_TRUE(reset.getBool("enable"));
    EXPECT_EQ(reset.getIntMember("nbFrames"), 16);
    EXPECT_EQ(part<Slider>("taaNbFrames")->value(), 16.0) << "shown";
    QTest::mouseClick(part<QToolButton>("resetSSSButton"), Qt::LeftButton);
    EXPECT_TRUE(root.getObject("subsurfaceScatteringParameters").getBool("enable"));
    EXPECT_EQ(root.getObject("subsurfaceScatteringParameters").getIntMember("nbSamples"), 16);

    clickCheck(part<QGroupBox>("parametersBoxYebis"));
    calls.clear();
    QTest::mouseClick(part<QToolButton>("resetValues"), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList { "reset colorCorrectionPanel", "reset dofParametersPanel",
                         "reset glareParametersPanel", "reset lensDistortionPanel", "reset toneMapParametersPanel",
                         "reset vignettePanel" }))
        << "in name order";
    EXPECT_EQ(undoSteps(), steps) << "nothing undoable";
}

TEST_F(CameraParametersViewTest, TheCameraRowFollowsTheCameraListAndRestoreReportsAMissingSceneCamera)
{
    view->setData(root);
    EXPECT_FALSE(part<QWidget>("cameraSelection")->isEnabled()) << "only the default camera";
    backend->count = 2;
    emit backend->camerasListChanged();
    EXPECT_TRUE(part<QWidget>("cameraSelection")->isEnabled());

    auto* restore = part<QToolButton>("cameraRestore");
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
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_TRUE(calls.contains(QStringLiteral("restore Cam A")));
    EXPECT_TRUE(logged(QStringLiteral("Post Effects Parameters"))
                    .join('\n')
                    .contains(QStringLiteral("The camera Cam A could not be restored.")));
}

TEST_F(CameraParametersViewTest, TheDisplaySettingsDockHostsThePageDisabledWithoutPostEffects)
{
    DisplaySettingsServices& services = DisplaySettingsServices::installed();
    const DisplaySettingsServices saved = services;
    services.createCameraParametersView = nullptr;
    installCameraParametersPage();
    auto* settings = new ViewerSettings();
    services = saved;
    auto* page = settings->findChild<CameraParametersView*>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isEnabled());
    delete settings;
}

} // namespace
} // namespace Qvx::test
