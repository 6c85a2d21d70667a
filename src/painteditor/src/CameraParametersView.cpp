/*
 * Builds the display settings page over one post-effects root object and leaves cameras, effect
 * panels and the global effect switch to a CameraPageBackend. Data enters through updateFromData,
 * which fills the widgets with their signals blocked. Edits leave in two ways: switches and resets
 * are emitted as macro and set requests for a controller to carry out, while the two counts are
 * written directly by a DataModifier. Camera changes arrive as backend signals and end in
 * onCameraChanged. For the dock, CameraPage wraps the page and installCameraParametersPage
 * registers its factory; connectController has to run before the emitted requests reach a
 * controller.
 */
#include "painteditor/src/CameraParametersView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "dataviews/src/DataController.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7MainWindow.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "log/src/LogManager.h"
#include "painteditor/src/DisplaySettingsServices.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QSpacerItem>
#include <QToolButton>

namespace Qvx {

CameraPageBackend::~CameraPageBackend() = default;

// Null means no panel: buildEffects then leaves the effect's group empty and out of `panels`.
AbstractDataView* CameraPageBackend::createEffectPanel(const QString&, QWidget*)
{
    return nullptr;
}

void CameraPageBackend::resetEffectPanel(AbstractDataView*) { }

void CameraPageBackend::setPostEffectsEnabled(bool) { }

bool CameraPageBackend::isDepthOfFieldActive() const
{
    return false;
}

void CameraPageBackend::setDepthOfFieldActive(bool) { }

void CameraPageBackend::setCamera(const Object&) { }

// An empty object keeps the Restore button disabled and makes restoreCamera return at once.
Object CameraPageBackend::selectedCamera() const
{
    return Object();
}

Object CameraPageBackend::defaultCamera() const
{
    return Object();
}

// One row, which updateCameraList shows disabled because there is nothing to choose between.
int CameraPageBackend::cameraCount() const
{
    return 1;
}

QString CameraPageBackend::cameraLabel(int) const
{
    return QString();
}

int CameraPageBackend::selectedCameraRow() const
{
    return 0;
}

void CameraPageBackend::selectCamera(int) { }

// Null makes setupForm put an empty frame in the controls' place.
AbstractDataView* CameraPageBackend::createCameraControls(QWidget*)
{
    return nullptr;
}

void CameraPageBackend::setDisplayScale(float) { }

AbstractDataView* CameraPageBackend::createColorProfileView(QWidget*)
{
    return nullptr;
}

// False means not restored; restoreCamera then logs the camera's label.
bool CameraPageBackend::restoreCameraFromScene(const Object&)
{
    return false;
}

namespace {

// `member` does three jobs: it names the root's data member, the group widget and the key in
// `panels` and `groups`. Changing one changes which data the panel gets.
struct Effect
{
    const char* title;
    const char* member;
};
// Their order on the page.
constexpr Effect kEffects[]
    = { { "Color Correction", "colorCorrection" }, { "DOF", "dofParameters" }, { "Tone Mapping", "toneMapParameters" },
          { "Glare", "glareParameters" }, { "Vignette", "vignette" }, { "Lens Distortion", "lensDistortion" } };

// `line` is the caller's __LINE__, which tells apart the catch blocks that share this function.
void logFailure(int line, const DataException& error)
{
    logDebugError(PaintEditorChannel::PostEffectsParameters) << "cameraparametersview" << line << error.what();
}

} // namespace

// A QObject so that it can be the context of the constructor's lambda connections. The view's
// members are destroyed before its child widgets, so these connections are gone by the time the
// widgets die.
class CameraParametersView::Impl_ : public QObject
{
public:
    // A null backend is replaced by the base class, so the rest of the page uses `backend` without
    // a check.
    Impl_(CameraParametersView* view_, std::unique_ptr<CameraPageBackend> backend_)
        : view(view_)
        , backend(backend_ ? std::move(backend_) : std::make_unique<CameraPageBackend>())
    {
    }

    // Returns the box and, through `layout`, the column inside it for the caller to fill.
    // `content` must exist already, since it becomes the box's parent.
    QGroupBox* checkableBox(const char* name, const QString& title, QVBoxLayout* parentLayout, QVBoxLayout*& layout)
    {
        auto* box = new QGroupBox(title, content);
        box->setObjectName(QLatin1String(name));
        box->setCheckable(true);
        QPalette palette = box->palette();
        palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(Qt::transparent));
        box->setPalette(palette);
        layout = new QVBoxLayout(box);
        // Ties the box's minimum and maximum size to its contents, so the page cannot stretch it.
        layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(10);
        parentLayout->addWidget(box);
        return box;
    }

    // Adds a right-aligned button under what `layout` holds so far. The layout must already belong
    // to a widget, which becomes the button's parent. The button's name selects its slot:
    // "resetTAAButton" leads to on_resetTAAButton_clicked.
    QToolButton* restoreRow(const char* layoutName, const char* buttonName, const QString& text, QVBoxLayout* layout)
    {
        auto* row = new QHBoxLayout;
        row->setObjectName(QLatin1String(layoutName));
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* button = new QToolButton(layout->parentWidget());
        button->setObjectName(QLatin1String(buttonName));
        button->setText(text);
        row->addWidget(button);
        layout->addLayout(row);
        return button;
    }

    // A whole-number slider from 4 to `max`. As with the buttons, the name decides which
    // on_..._valueChanged slot it reaches.
    Slider* countSlider(const char* name, const QString& title, double max, QVBoxLayout* layout)
    {
        auto* slider = new Slider(layout->parentWidget());
        slider->setObjectName(QLatin1String(name));
        slider->setText(title);
        slider->setMin(4);
        slider->setMax(max);
        slider->setPrecision(0);
        slider->setStep(1);
        layout->addWidget(slider);
        return slider;
    }

    // The backend's view in its place on the page, or an empty frame of that name.
    QWidget* backendViewOrFrame(QWidget* made, const char* name)
    {
        // The name given here replaces one the backend may have set. The Maximum policy keeps the
        // widget from growing beyond its preferred height.
        QWidget* widget = made ? made : new QWidget(content);
        widget->setObjectName(QLatin1String(name));
        widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        return widget;
    }

    // Creates the fixed widgets. Their object names are part of the wiring: the constructor's
    // connectSlotsByName pairs them with the on_<name>_<signal> slots, so renaming one silently
    // cuts its slot off. As that call comes later, the initial values set here reach no slot and
    // write nothing.
    void setupForm()
    {
        view->setObjectName(QStringLiteral("CameraParametersView"));
        view->setWindowTitle(tr("Display Settings"));
        view->resize(339, 349);
        auto* outer = new QVBoxLayout(view);
        outer->setObjectName(QStringLiteral("verticalLayout_1"));
        outer->setContentsMargins(0, 0, 0, 0);
        content = new QFrame(view);
        content->setObjectName(QStringLiteral("content"));
        outer->addWidget(content);
        auto* column = new QVBoxLayout(content);
        column->setObjectName(QStringLiteral("verticalLayout_2"));
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(10);

        cameraSelection = new QWidget(content);
        cameraSelection->setObjectName(QStringLiteral("cameraSelection"));
        auto* cameraRow = new QHBoxLayout(cameraSelection);
        cameraRow->setObjectName(QStringLiteral("cameraSelectionLayout"));
        cameraRow->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(tr("Preset"), cameraSelection);
        label->setObjectName(QStringLiteral("label"));
        cameraRow->addWidget(label);
        cameraInstances = new QComboBox(cameraSelection);
        cameraInstances->setObjectName(QStringLiteral("cameraInstances"));
        cameraRow->addWidget(cameraInstances, 1);
        cameraRestore = new QToolButton(cameraSelection);
        cameraRestore->setObjectName(QStringLiteral("cameraRestore"));
        cameraRestore->setText(tr("Restore"));
        cameraRow->addWidget(cameraRestore);
        column->addWidget(cameraSelection);

        // Keeps the backend's own answer, null included. The filler frame is not stored, so
        // onCameraChanged hands no data to it. The colour profile view below works the same way.
        cameraControls = backend->createCameraControls(content);
        column->addWidget(backendViewOrFrame(cameraControls, "cameraControlsView"));

        QVBoxLayout* effectsLayout = nullptr;
        yebisBox = checkableBox("parametersBoxYebis", tr("Activate Post Effects"), column, effectsLayout);
        scrollLayoutYebis = effectsLayout;
        scrollLayoutYebis->setObjectName(QStringLiteral("scrollLayoutYebis"));
        resetValues = restoreRow("horizontalLayout", "resetValues", tr("Restore all defaults"), scrollLayoutYebis);

        QVBoxLayout* taaLayout = nullptr;
        taaBox = checkableBox("parametersBoxTAA", tr("Activate Temporal Anti-Aliasing"), column, taaLayout);
        taaBox->setChecked(true);
        taaBox->setToolTip(tr("<html><head/><body><p>Temporal Anti-Aliasing (TAA) is a method that reduces jagged "
                              "lines (\"aliasing\") by accumulating information over multiple rendering frames "
                              "while avoiding loss of detail. Use the parameter to define the number of frames of "
                              "accumulation.</p></body></html>"));
        taaLayout->setObjectName(QStringLiteral("taaLayout"));
        taaNbFrames = countSlider("taaNbFrames", tr("Accumulations"), 64, taaLayout);
        restoreRow("horizontalLayout_4", "resetTAAButton", tr("Restore defaults"), taaLayout);

        QVBoxLayout* sssLayout = nullptr;
        sssBox = checkableBox("parametersBoxSSS", tr("Activate Subsurface Scattering"), column, sssLayout);
        sssBox->setChecked(true);
        sssBox->setToolTip(tr("<html><head/><body><p>You need to add a Scattering channel on your Texture Set for "
                              "these parameters to have an effect.</p></body></html>"));
        sssLayout->setObjectName(QStringLiteral("sssLayout"));
        sssNbSamples = countSlider("sssNbSamples", tr("Sample Count"), 256, sssLayout);
        sssNbSamples->setExponent(2);
        restoreRow("horizontalLayout_2", "resetSSSButton", tr("Restore defaults"), sssLayout);

        colorProfileView = backend->createColorProfileView(content);
        column->addWidget(backendViewOrFrame(colorProfileView, "colorprofileparametersview"));
        // Takes the spare height, which keeps the boxes together at the top.
        column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }

    // Adds one collapsed group for each effect. A data error is logged and ends the loop: the
    // groups finished before it stay on the page and the later ones are not made.
    void buildEffects()
    {
        try {
            for (const Effect& effect : kEffects) {
                auto* group = new GroupWidget(tr(effect.title), view);
                group->setObjectName(QLatin1String(effect.member));
                AbstractDataView* panel = backend->createEffectPanel(QLatin1String(effect.member), group);
                if (panel) {
                    connectSignalsByName(panel, view);
                    group->contentLayout()->addWidget(panel);
                }
                group->setCollapsed(true);
                // Inserts before the last item, the "Restore all defaults" row. At first that row
                // is alone, so count 1 gives index 0; the second group finds count 2 and gets
                // index 1. The groups thus follow the table's order and the row stays last.
                scrollLayoutYebis->insertWidget(scrollLayoutYebis->count() - 1, group);
                groups.insert(QLatin1String(effect.member), group);
                if (panel)
                    panels.insert(QLatin1String(effect.member), panel);
            }
        } catch (const DataException& error) {
            logFailure(__LINE__, error);
        }
    }

    // The list's rows from the backend, the selected one current; filling it selects nothing.
    void updateCameraList()
    {
        const SignalsBlocker block(cameraInstances);
        cameraInstances->clear();
        // A row's index is the backend's camera index: activated passes it to selectCamera as it
        // is, so the rows must keep the backend's order.
        const int count = backend->cameraCount();
        for (int row = 0; row < count; ++row)
            cameraInstances->addItem(backend->cameraLabel(row));
        cameraInstances->setCurrentIndex(backend->selectedCameraRow());
        // With fewer than two cameras the whole row is disabled, including the Restore button
        // inside it, whatever updateRestoreButton has set.
        cameraSelection->setEnabled(count > 1);
    }

    // The controls' lock is kept on the camera they show.
    void onCameraLocked(bool locked)
    {
        // The same property is read by CameraOptions::refresh, which disables the projections of a
        // locked camera. With no camera shown the lock is dropped.
        if (shownCamera.isValid())
            shownCamera.setProperty(QStringLiteral("CameraLockedState"), locked);
    }

    // Restore is offered for a selected camera that is not the default one and carries a true
    // "CameraModifiedState"; a camera without that property counts as unmodified.
    void updateRestoreButton()
    {
        const Object selected = backend->selectedCamera();
        if (!selected.isValid() || selected == backend->defaultCamera()) {
            cameraRestore->setEnabled(false);
            return;
        }
        cameraRestore->setEnabled(selected.property(QStringLiteral("CameraModifiedState"), false).toBool());
    }

    // The visualisation mode always shows depth of field.
    void updateDepthOfFieldState()
    {
        K7GuiApplication_* gui = K7GuiApplication_::instance();
        const bool visualisation = gui && gui->uiMode() == K7MainWindow::VISUALISATION_MODE;
        // In visualisation mode this passes true even when depth of field is off. In other modes,
        // or without an application object, it hands the backend its own state back.
        backend->setDepthOfFieldActive(backend->isDepthOfFieldActive() || visualisation);
    }

    // Brings the controls, the backend, the list and the Restore button in step with the backend's
    // selected camera. An empty camera is passed on as well, so the controls do not keep the
    // previous one.
    void onCameraChanged()
    {
        const Object camera = backend->selectedCamera();
        // Set before the controls get their data: a lock announced while they fill is then stored
        // on the new camera, not on the one before.
        shownCamera = camera;
        if (cameraControls)
            cameraControls->setData(camera);
        backend->setCamera(camera);
        {
            const SignalsBlocker block(cameraInstances);
            cameraInstances->setCurrentIndex(backend->selectedCameraRow());
        }
        updateDepthOfFieldState();
        updateRestoreButton();
    }

    // A switch: one macro that sets "enable" of `target`.
    void toggle(const QString& macro, const Object& target, bool checked)
    {
        // The target is checked before the macro opens, so an empty one leaves no empty macro
        // behind. Nothing is written here; the change happens where the three signals are
        // received.
        try {
            if (!target.isValid())
                return;
            emit view->startMacro(macro);
            emit view->set_object_primitive_requested(target, QStringLiteral("enable"), Primitive(checked));
            emit view->endMacro();
        } catch (const DataException& error) {
            logFailure(__LINE__, error);
        }
    }

    // Empty when the page has no data, which makes toggle and setCount do nothing.
    Object member(const char* name) const
    {
        const Object root = view->data();
        return root.isValid() ? root.getObject(name) : Object();
    }

    // Written at once through a modifier without undo stack.
    void setCount(const char* owner, const char* name, int value, const QString& text)
    {
        const Object target = member(owner);
        if (!target.isValid())
            return;
        // Unlike the switches, this bypasses the view's request signals, so a count is written
        // even with no controller connected.
        DataModifier modifier;
        modifier.setPrimitive(target, QLatin1String(name), Primitive(int32_t(value)), text);
    }

    // Replaces the whole member object by a new one of the same class instead of resetting it
    // field by field, so the members not set below take their class defaults. It also switches the
    // effect on: a member with "enable" false and "nbFrames" 64 becomes one with true and 16.
    void resetMember(const QString& macro, const char* name, const char* count)
    {
        const Object root = view->data();
        if (!root.isValid())
            return;
        const Object current = root.getObject(name);
        // Both conditions are tested before startMacro, so an early return cannot leave a macro
        // open.
        if (!current.isValid() || !root.context())
            return;
        emit view->startMacro(macro);
        Object fresh = root.context()->createObject(current.typeName());
        fresh.setPrimitive("enable", Primitive(true));
        // The class default, spelt out so the result holds whatever the class says.
        fresh.setPrimitive(count, Primitive(int32_t(16)));
        // The new object is complete before it is handed over, so the swap is one request.
        emit view->set_object_requested(root, QLatin1String(name), fresh);
        emit view->endMacro();
    }

    CameraParametersView* view;
    std::unique_ptr<CameraPageBackend> backend;
    QFrame* content = nullptr;
    QWidget* cameraSelection = nullptr;
    QComboBox* cameraInstances = nullptr;
    QToolButton* cameraRestore = nullptr;
    // Stays null if the backend has no controls; tracked because the widget belongs to the page's
    // widget tree.
    QPointer<AbstractDataView> cameraControls;
    QGroupBox* yebisBox = nullptr;
    QVBoxLayout* scrollLayoutYebis = nullptr;
    QToolButton* resetValues = nullptr;
    QGroupBox* taaBox = nullptr;
    Slider* taaNbFrames = nullptr;
    QGroupBox* sssBox = nullptr;
    Slider* sssNbSamples = nullptr;
    QPointer<AbstractDataView> colorProfileView;
    // By member name, so walked in name order.
    QMap<QString, QPointer<AbstractDataView>> panels;
    QMap<QString, GroupWidget*> groups;
    // The camera last given to the controls, on which onCameraLocked stores their lock.
    Object shownCamera;
};

// The order matters. setupForm creates the named widgets that connectSlotsByName looks up, so it
// runs first; the effect groups come afterwards and are not part of that lookup. The backend's
// signals are connected before the first fill at the end.
CameraParametersView::CameraParametersView(std::unique_ptr<CameraPageBackend> backend, QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this, std::move(backend)))
{
    Impl_& d = *impl_;
    d.setupForm();
    QMetaObject::connectSlotsByName(this);
    d.buildEffects();
    CameraPageBackend* backend_ = d.backend.get();
    // The connection from connectSlotsByName is older and Qt calls slots in connection order. So
    // on_parametersBoxYebis_toggled has already passed the new switch to the backend when depth of
    // field is worked out here.
    connect(d.yebisBox, &QGroupBox::toggled, &d, [&d] { d.updateDepthOfFieldState(); });
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        connect(gui, &K7GuiApplication_::uiModeChanged, &d, [&d] { d.updateDepthOfFieldState(); });
    connect(backend_, &CameraPageBackend::depthOfFieldEnabledChanged, &d, [&d] { d.updateDepthOfFieldState(); });
    connect(d.cameraRestore, &QToolButton::clicked, this, &CameraParametersView::restoreCamera);
    connect(backend_, &CameraPageBackend::selectedCameraChanged, &d, [&d] { d.onCameraChanged(); });
    connect(backend_, &CameraPageBackend::camerasListChanged, &d, [&d] { d.updateCameraList(); });
    connect(backend_, &CameraPageBackend::selectedCameraPropertiesChanged, &d, [&d] { d.updateRestoreButton(); });
    connect(backend_, &CameraPageBackend::cameraLocked, &d, [&d](bool locked) { d.onCameraLocked(locked); });
    // QComboBox emits activated for a user's choice, not for setCurrentIndex, so showing the
    // backend's selection does not select it again.
    connect(d.cameraInstances, QOverload<int>::of(&QComboBox::activated), backend_, &CameraPageBackend::selectCamera);
    // The list comes first, because onCameraChanged makes one of its rows current.
    d.updateCameraList();
    d.onCameraChanged();
}

// Defined here because unique_ptr needs the complete Impl_ to delete it.
CameraParametersView::~CameraParametersView() = default;

void CameraParametersView::setDisplayScale(float scale)
{
    impl_->backend->setDisplayScale(scale);
}

// Null when the backend made no such view, even though an empty frame stands in its place.
AbstractDataView* CameraParametersView::colorProfileView() const
{
    return impl_->colorProfileView.data();
}

void CameraParametersView::restoreCamera()
{
    Impl_& d = *impl_;
    const Object camera = d.backend->selectedCamera();
    if (!camera.isValid())
        return;
    if (!d.backend->restoreCameraFromScene(camera)) {
        const QString label = QString::fromStdString(camera.getByteArray("label"));
        logInfo(PaintEditorChannel::PostEffectsParameters, tr("The camera %1 could not be restored.").arg(label));
    }
    // Runs after success and failure alike, since either may leave a different
    // "CameraModifiedState".
    d.updateRestoreButton();
}

void CameraParametersView::onColorProfileChanged(Object colorProfile)
{
    if (impl_->colorProfileView)
        impl_->colorProfileView->setData(colorProfile);
}

void CameraParametersView::on_parametersBoxYebis_toggled(bool checked)
{
    // With no data on the page toggle does nothing, but the backend is still switched.
    impl_->toggle(QStringLiteral("Toggle Post Process"), data(), checked);
    impl_->backend->setPostEffectsEnabled(checked);
}

void CameraParametersView::on_parametersBoxTAA_toggled(bool checked)
{
    impl_->toggle(
        QStringLiteral("Toggle Temporal Anti-Aliasing"), impl_->member("temporalAntialiasParameters"), checked);
}

void CameraParametersView::on_parametersBoxSSS_toggled(bool checked)
{
    impl_->toggle(QStringLiteral("Toggle SSS"), impl_->member("subsurfaceScatteringParameters"), checked);
}

// Called for each value the slider passes through, and each is written by itself, without a macro.
// Values set by updateFromData do not get here.
void CameraParametersView::on_taaNbFrames_valueChanged(int value)
{
    impl_->setCount(
        "temporalAntialiasParameters", "nbFrames", value, tr("Change Temporal Anti-Aliasing accumulation count"));
}

void CameraParametersView::on_sssNbSamples_valueChanged(int value)
{
    impl_->setCount("subsurfaceScatteringParameters", "nbSamples", value, tr("Change SSS sample count"));
}

void CameraParametersView::on_resetValues_clicked()
{
    // One macro spans the resets of all panels. They run in the map's key order, not the page's:
    // colorCorrection, dofParameters, glareParameters, lensDistortion, toneMapParameters,
    // vignette. Anti-aliasing and subsurface scattering are left alone; they have their own
    // buttons.
    emit startMacro(QStringLiteral("Reset all values"));
    for (const QPointer<AbstractDataView>& panel : impl_->panels)
        if (panel)
            impl_->backend->resetEffectPanel(panel);
    emit endMacro();
}

void CameraParametersView::on_resetTAAButton_clicked()
{
    impl_->resetMember(
        QStringLiteral("Reset Temporal Anti-Aliasing parameters"), "temporalAntialiasParameters", "nbFrames");
}

void CameraParametersView::on_resetSSSButton_clicked()
{
    impl_->resetMember(QStringLiteral("Reset SSS parameters"), "subsurfaceScatteringParameters", "nbSamples");
}

// Fills the page from `root`. A data error is logged and ends the fill there: widgets set before
// it keep the new values, later ones their old.
void CameraParametersView::updateFromData(const Object& root)
{
    Impl_& d = *impl_;
    // Showing writes nothing: a stored value outside a slider's range would otherwise come back clamped.
    const SignalsBlocker blockYebis(d.yebisBox);
    const SignalsBlocker blockTaa(d.taaBox);
    const SignalsBlocker blockSss(d.sssBox);
    const SignalsBlocker blockFrames(d.taaNbFrames);
    const SignalsBlocker blockSamples(d.sssNbSamples);
    try {
        // A panel whose member is absent from `root` is skipped and gets no new data.
        for (auto it = d.panels.cbegin(); it != d.panels.cend(); ++it)
            if (it.value() && root.findMember(it.key().toStdString()))
                it.value()->setData(root.getObject(it.key().toStdString()));
        // A root without "enable" counts as switched off; looking the member up first avoids a
        // data error.
        const bool enabled = root.findMember("enable") && root.getBool("enable");
        d.yebisBox->setChecked(enabled);
        // The box's signals are blocked, so its toggled slot does not run and the backend has to
        // be told here.
        d.backend->setPostEffectsEnabled(enabled);
        const Object taa = root.getObject("temporalAntialiasParameters");
        if (taa.isValid()) {
            d.taaBox->setChecked(taa.getBool("enable"));
            // A stored count of 100 shows as 64, the slider's maximum, while the data keeps 100.
            d.taaNbFrames->setValue(taa.getIntMember("nbFrames"));
        }
        const Object sss = root.getObject("subsurfaceScatteringParameters");
        if (sss.isValid()) {
            d.sssBox->setChecked(sss.getBool("enable"));
            d.sssNbSamples->setValue(sss.getIntMember("nbSamples"));
        }
    } catch (const DataException& error) {
        logFailure(__LINE__, error);
    }
}

// Leaves the widgets as they are; they show the last values until the next updateFromData.
void CameraParametersView::clearData() { }

int CameraParametersView::watchMode() const
{
    return 1;
}

namespace {

// The page's link to the post effects: the global switch, whether depth of field takes effect, and the camera
// whose focus drives it. Without a manager it answers like the base.
class PostEffectsPageBackend : public CameraPageBackend
{
public:
    void setPostEffectsEnabled(bool enabled) override
    {
        // The manager is looked up at each call and not kept, so one created after the page is
        // still found.
        if (PostEffectsManager_* manager = PostEffectsManager_::instance())
            manager->setEnabled(enabled);
    }
    bool isDepthOfFieldActive() const override
    {
        const PostEffectsManager_* manager = PostEffectsManager_::instance();
        return manager && manager->isYebisDOFEnabled();
    }
    void setCamera(const Object& camera) override
    {
        if (PostEffectsManager_* manager = PostEffectsManager_::instance())
            manager->setCamera(camera);
    }
};

// The dock's handle on the page, which lives in the dock's tabs once added.
class CameraPage : public ICameraParametersView
{
public:
    CameraPage()
        : view_(new CameraParametersView(std::make_unique<PostEffectsPageBackend>()))
    {
        view_->setEnabled(false);
    }
    // Deletes the page while it has no parent. Once in the dock's tabs it belongs to them, and if
    // they have deleted it the tracked pointer is null.
    ~CameraPage() override
    {
        if (view_ && !view_->parent())
            delete view_.data();
    }
    CameraPage(const CameraPage&) = delete;
    CameraPage& operator=(const CameraPage&) = delete;

    // Null once the page is gone; the other methods check for that and then do nothing.
    QWidget* widget() override { return view_.data(); }
    void setData(const Object& postEffects) override
    {
        if (view_)
            view_->setData(postEffects);
    }
    void setSceneScale(float scale) override
    {
        if (view_)
            view_->setDisplayScale(scale);
    }
    void onColorProfileChanged(const Object& colorProfile) override
    {
        if (view_)
            view_->onColorProfileChanged(colorProfile);
    }
    // The colour profile view is connected by itself because, unlike the effect panels, it is not
    // linked to the page's signals in buildEffects. A backend without one leaves only the page to
    // connect.
    void connectController(DataController* controller) override
    {
        if (!view_)
            return;
        connectSlotsByName(view_.data(), controller);
        if (AbstractDataView* colorProfile = view_->colorProfileView())
            connectSlotsByName(colorProfile, controller);
    }

private:
    QPointer<CameraParametersView> view_;
};

} // namespace

// Fills only the entries that are still empty, so a factory installed earlier stays in force and a
// second call changes nothing.
void installCameraParametersPage()
{
    DisplaySettingsServices& services = DisplaySettingsServices::installed();
    if (!services.createCameraParametersView)
        services.createCameraParametersView = [] { return std::make_unique<CameraPage>(); };
    if (!services.postEffectsRoot)
        services.postEffectsRoot = [] {
            // Looked up when the root is asked for, not at installation; without a manager the
            // root is an empty object.
            const PostEffectsManager_* manager = PostEffectsManager_::instance();
            return manager ? manager->parameters() : Object();
        };
}

} // namespace Qvx
