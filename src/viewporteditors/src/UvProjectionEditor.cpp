/*
 * Keeps a 2D gizmo and the selected fill's UV transformation in step, in both directions. An
 * edited-action event picks the fill and starts its watchers; their change signals lead to
 * updateManipulator, which copies the document's transform into the gizmo with its signals
 * blocked. The other way, a drag or a tool bar click ends in pushTransform, which writes through
 * an undo command. Flips also need the camera remembered from the last 2D draw.
 */
#include "viewporteditors/src/UvProjectionEditor.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/ObjectWatcher.h"
#include "gizmo/src/Transform2DManipulator.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "platform/src/SystemTime.h"
#include "renderer/src/Events.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/World.h"
#include "viewporteditors/src/EditionTargetWatcher.h"
#include "viewporteditors/src/Set2DTransform.h"
#include "viewporteditors/src/UvProjectionToolbar.h"
#include "viewporteditors/src/ViewportEditorResources.h"
#include "viewporteditors/src/ViewportEditorsChannels.h"

// The data enumerations behind the events are beyond moc's parser.
#ifndef Q_MOC_RUN
#include "painteditor/src/EditionEvents.h"
#endif

#include <QPointer>
#include <QSettings>
#include <QUndoStack>
#include <cmath>
#include <optional>

namespace Qvx {

namespace {

constexpr int kUvProjection = 0;
// A fill whose tags have this bit set is not taken over: tags 6 gives 6 & 4 = 4 and is refused,
// tags 3 gives 0 and is accepted.
constexpr std::uint32_t kGeneratorTag = 4;
const char* const kSettingsGroup = "PaintEditorPlugin/UvProjectionEditor";
const char* const kHandleSizeKey = "HandleSize";

// A missing key yields the default, while a stored value that does not convert to a number yields
// 0, the smallest size.
int loadHandleSize(int defaultSize)
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kSettingsGroup));
    const int size = settings.value(QString::fromLatin1(kHandleSizeKey), defaultSize).toInt();
    settings.endGroup();
    return size;
}

// Without a GUI application the mode counts as edition, so the tool bar's visibility then depends
// on the fill alone.
int uiMode()
{
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    return gui ? int(gui->uiMode()) : int(K7MainWindow::EDITION_MODE);
}

// Sizes 0, 1 and 2 give 10, 15 and 20 pixels; other values fall into the last case and also give
// 20.
std::uint32_t handlePixelsFor(int size)
{
    return size == 0 ? 10u : size == 1 ? 15u : 20u;
}

} // namespace

// Holds the state shared by the event handlers, the gizmo and the tool bar. An invalid fillAction
// means there is nothing to edit, and the editing methods return early on it.
class UvProjectionEditor::Impl_ : public QObject
{
    Q_OBJECT

public:
    explicit Impl_(ecs::World& w)
        : manipulator(ecs::ViewerKind2D, w)
        , editionTargetWatcher(w)
    {
        registerViewportEditorResources();
        editedActionConnection
            = ecs::ScopedEventConnection::connect<EditedActionChangedEvent, &Impl_::onEditedActionChanged>(
                w.dispatcher, this);
        aboutToDrawConnection
            = ecs::ScopedEventConnection::connect<ViewerAboutToDrawEvent, &Impl_::onViewerAboutToDraw>(
                w.dispatcher, this);
        // No fill is taken over yet; onEditedActionChanged starts the watcher when one is.
        editionTargetWatcher.stop();
        connect(&editionTargetWatcher, &EditionTargetWatcher::dataChanged, this, &Impl_::updateManipulator);
        // Brings the gizmo to the stored size, 2 if none is stored, and writes that same value
        // back to the settings.
        setHandleSize(loadHandleSize(2));
    }

    bool isFillValid() const { return fillAction.isValid() && EditionTargetPresenter(fillAction).isValid(); }

    void onEditedActionChanged(const EditedActionChangedEvent& event)
    {
        const Object& action = event.action;
        const bool takeOver = action.isValid() && action.typeName() == "DataActionFill"
            && (action.getIntegerMember("tags") & kGeneratorTag) == 0;
        if (takeOver) {
            fillAction = action;
            // Replacing the watcher destroys the previous one together with its connection, so
            // changes to the former fill no longer reach updateManipulator.
            fillWatcher = std::make_unique<ObjectWatcher>(fillAction, true);
            connect(
                fillWatcher.get(), &ObjectWatcher::dataChanged, fillWatcher.get(), [this] { updateManipulator(); },
                Qt::DirectConnection);
            editionTargetWatcher.start();
        } else {
            // Emptying the handle makes isFillValid() false, so the update below hides the tool
            // bar and disables the gizmo.
            fillAction = Object();
            fillWatcher.reset();
            editionTargetWatcher.stop();
        }
        updateManipulator();
    }

    void onViewerAboutToDraw(const ViewerAboutToDrawEvent& event)
    {
        if (event.viewerKind == ecs::ViewerKind3D)
            return;
        // The latest matching camera wins; flip() uses it to know how the screen's axes lie over
        // UV space.
        if (event.cameraLayers() & ecs::Scene2D)
            viewCamera = event.camera;
    }

    // The document's transform in the gizmo's form; a scale component whose reciprocal is not finite keeps
    // the gizmo's own.
    Transform2DParameters currentTransform() const
    {
        Transform2DParameters p = Set2DTransform::readTransform(fillAction.getStruct("uvTransformation0"));
        for (int i = 0; i < 2; ++i)
            if (!std::isfinite(p.scale[i]))
                p.scale[i] = manipulator.transform().scale[i];
        return p;
    }

    // Brings tool bar and gizmo in line with the document, and is called after each change that
    // may affect them: action, fill, edition target, UI mode or the show button.
    void updateManipulator()
    {
        if (!isFillValid()) {
            if (toolbar)
                toolbar->hide();
            manipulator.setEnabled(false);
            return;
        }
        const EditionTargetPresenter presenter(editionTargetWatcher.editionTarget());
        bool show = fillAction.getIntValue("projection") == kUvProjection && presenter.isValid()
            && presenter.isEnabledInHierarchy();
        if (toolbar) {
            // The UI mode governs the tool bar but not the gizmo, which depends on the target's
            // state and the show button.
            toolbar->setVisible(show && uiMode() == K7MainWindow::EDITION_MODE);
            show = show && toolbar->isGizmoShown();
        }
        manipulator.setEnabled(show);
        // With signals on, setting the transform could come back as transformUpdated and be
        // written as a new edit. The former blocking state is put back afterwards, so an outer
        // block survives.
        const bool blocked = manipulator.blockSignals(true);
        manipulator.setTransform(currentTransform());
        manipulator.blockSignals(blocked);
    }

    // The single way to the document. Updates of one drag pass the same key, whereas each button
    // click passes the current time and so stays apart from the drag.
    void pushTransform(const Transform2DParameters& value, const QString& text, qint64 key)
    {
        // The document keeps the reciprocal of the gizmo's scale: a zero there has no document value.
        const Eigen::Vector2f reciprocal(1.f / value.scale.x(), 1.f / value.scale.y());
        // A scale of (0, 1) gives the reciprocal (inf, 1), so the edit is dropped with a warning.
        if (!std::isfinite(reciprocal.x()) || !std::isfinite(reciprocal.y())) {
            logWarning(ViewportEditorsChannel::FillTransform,
                QStringLiteral("UV projection scale (%1, %2) has no inverse: nothing written")
                    .arg(double(value.scale.x()))
                    .arg(double(value.scale.y())));
            return;
        }
        auto command
            = std::make_unique<Set2DTransform>(text, nullptr, fillAction.getStruct("uvTransformation0"), value, key);
        // QUndoStack::push takes ownership and runs redo() itself. Without a stack the command is
        // run once by hand and deleted on return, so the edit is made but cannot be undone.
        if (QUndoStack* stack = editionTargetWatcher.undoStack())
            stack->push(command.release());
        else
            command->redo();
    }

    void resetPivot()
    {
        // The tool bar hides once the fill is gone, but a click may come first.
        if (!isFillValid())
            return;
        // Starting from the current transform keeps the other components; only the centre moves to
        // the middle of the unit square.
        Transform2DParameters p = currentTransform();
        p.center = Eigen::Vector2f(0.5f, 0.5f);
        pushTransform(p, tr("Reset Uv Projection Pivot"), systemTime100ns());
    }

    void reset()
    {
        if (!isFillValid())
            return;
        pushTransform(Transform2DParameters(), tr("Reset Uv Projection Transform"), systemTime100ns());
    }

    // A factor of -1 mirrors along that screen axis and 1 leaves it alone. Nothing happens until a
    // 2D view has been drawn, as there is no camera before that.
    void flip(const Eigen::Vector2f& factors, const QString& text)
    {
        if (!viewCamera || !isFillValid())
            return;
        pushTransform(flipInScreenSpace(currentTransform(), factors, *viewCamera), text, systemTime100ns());
    }

    void setHandleSize(int size)
    {
        manipulator.setHandleSize(handlePixelsFor(size));
        handlePixels = int(handlePixelsFor(size));
        QSettings settings;
        settings.beginGroup(QString::fromLatin1(kSettingsGroup));
        settings.setValue(QString::fromLatin1(kHandleSizeKey), size);
        settings.endGroup();
    }

    // The caller owns the returned bar; toolbar only observes it and turns null when it is
    // deleted.
    std::unique_ptr<QWidget> createToolBar()
    {
        auto bar = std::make_unique<UvProjectionToolbar>();
        toolbar = bar.get();
        bar->hide();
        // Done before changeHandleSize is connected, so restoring the choice does not reach
        // setHandleSize yet.
        bar->setHandleSize(UvProjectionToolbar::HandleSize(loadHandleSize(2)));
        connect(bar.get(), &UvProjectionToolbar::showGizmo, this, &Impl_::updateManipulator);
        connect(bar.get(), &UvProjectionToolbar::hFlip, this, [this] {
            flip({ -1.f, 1.f }, tr("Flip along x-axis screen space"));
        });
        connect(bar.get(), &UvProjectionToolbar::vFlip, this, [this] {
            flip({ 1.f, -1.f }, tr("Flip along y-axis screen space"));
        });
        connect(bar.get(), &UvProjectionToolbar::reset, this, &Impl_::reset);
        connect(bar.get(), &UvProjectionToolbar::resetPivot, this, &Impl_::resetPivot);
        connect(bar.get(), &UvProjectionToolbar::changeHandleSize, this,
            [this](UvProjectionToolbar::HandleSize size) { setHandleSize(int(size)); });
        // The bar is the connection's context, so mode changes stop arriving once it is deleted.
        if (K7GuiApplication_* gui = K7GuiApplication_::instance())
            connect(gui, &K7GuiApplication_::uiModeChanged, bar.get(), [this] { updateManipulator(); });
        // Takes the size the bar really holds: a stored 7 matches no entry, the bar stays at
        // Large, and 2 is applied and saved.
        setHandleSize(int(bar->handleSize()));
        return bar;
    }

    Transform2DManipulator manipulator;
    // Set when a drag starts and passed with each of its updates.
    qint64 mergeKey = 0;
    Object fillAction;
    std::unique_ptr<ObjectWatcher> fillWatcher;
    std::optional<ecs::EntityRef> viewCamera;
    ecs::ScopedEventConnection editedActionConnection;
    ecs::ScopedEventConnection aboutToDrawConnection;
    QPointer<UvProjectionToolbar> toolbar;
    EditionTargetWatcher editionTargetWatcher;
    int handlePixels = 20;
};

UvProjectionEditor::UvProjectionEditor(ecs::World& world)
    : impl_(std::make_unique<Impl_>(world))
{
    Impl_* d = impl_.get();
    // The key must be fresh before the first transformUpdated of a drag, or that drag would share
    // the previous one's key.
    connect(
        &d->manipulator, &Transform2DManipulator::manipulationStarted, &d->manipulator,
        [d] { d->mergeKey = systemTime100ns(); }, Qt::DirectConnection);
    connect(
        &d->manipulator, &Transform2DManipulator::transformUpdated, &d->manipulator,
        [d] {
            if (d->isFillValid())
                d->pushTransform(d->manipulator.transform(), Impl_::tr("Update Uv Projection Transform"), d->mergeKey);
        },
        Qt::DirectConnection);
    // No fill has been taken over at this point, so this starts with the gizmo disabled.
    d->updateManipulator();
}

// Defined here, where Impl_ is complete, as unique_ptr needs that to delete it.
UvProjectionEditor::~UvProjectionEditor() = default;

std::unique_ptr<QWidget> UvProjectionEditor::createToolBarWidget()
{
    return impl_->createToolBar();
}

Transform2DManipulator& UvProjectionEditor::manipulator() const
{
    return impl_->manipulator;
}

UvProjectionToolbar* UvProjectionEditor::toolBar() const
{
    return impl_->toolbar;
}

int UvProjectionEditor::handlePixels() const
{
    return impl_->handlePixels;
}

// Goes through the bar's button, so its checked state, the other buttons and the gizmo change
// together. Ignored while the bar is not visible.
void UvProjectionEditor::toggleManipulatorVisibility()
{
    Impl_& d = *impl_;
    if (!d.toolbar || !d.toolbar->isVisible())
        return;
    d.toolbar->toggleGizmo();
}

void UvProjectionEditor::increaseManipulatorSize()
{
    Impl_& d = *impl_;
    if (!d.toolbar || !d.toolbar->isVisible())
        return;
    // Steps from 0 to 1 to 2 and stops there. The bar's changeHandleSize signal then applies and
    // saves the size: 1 becomes 2, which is 20 pixels.
    const int h = int(d.toolbar->handleSize());
    if (h != 2)
        d.toolbar->setHandleSize(UvProjectionToolbar::HandleSize(h + 1));
}

void UvProjectionEditor::decreaseManipulatorSize()
{
    Impl_& d = *impl_;
    if (!d.toolbar || !d.toolbar->isVisible())
        return;
    // The same path downwards, stopping at 0.
    const int h = int(d.toolbar->handleSize());
    if (h != 0)
        d.toolbar->setHandleSize(UvProjectionToolbar::HandleSize(h - 1));
}

} // namespace Qvx

#include "UvProjectionEditor.moc"
