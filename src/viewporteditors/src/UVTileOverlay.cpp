/*
 * Connects the UV tile labels to the editor. An entity on the 2D layer lends the renderable to the
 * world, and three dispatcher connections feed it: the cursor before a 2D view draws, the edition
 * state that switches entity, labels and button together, and the material whose tiles are
 * labelled. The menu's actions write straight to the renderable, which holds the visible and
 * display flags, and updateActions() copies those back into the check marks. The actions exist
 * only after the first createViewportWidget() call, so the event handlers also have to work
 * without them.
 */
#include "viewporteditors/src/UVTileOverlay.h"

#include "k7settings/src/ShortcutSettings.h"
#include "painteditor/src/EditionEvents.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceScene.h"
#include "viewporteditors/src/UVTileOverlayRenderable.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <array>

namespace Qvx {

namespace {

struct FlagAction
{
    int flag;
    const char* text;
};
// Array order is menu order, and entry i belongs to Impl_::flagActions[i], so both sizes must
// change together. QT_TRANSLATE_NOOP only marks the texts; tr() in buildActions() looks them up in
// the same context.
const std::array<FlagAction, 5> kFlagActions { { { UVTileOverlayRenderable::ShowTileSelection,
                                                     QT_TRANSLATE_NOOP("Qvx::UVTileOverlay", "Show Tile Selection") },
    { UVTileOverlayRenderable::ShowTileName, QT_TRANSLATE_NOOP("Qvx::UVTileOverlay", "Show Tile Name") },
    { UVTileOverlayRenderable::ShowTileResolution, QT_TRANSLATE_NOOP("Qvx::UVTileOverlay", "Show Tile Resolution") },
    { UVTileOverlayRenderable::ShowTileColor, QT_TRANSLATE_NOOP("Qvx::UVTileOverlay", "Show Tile Color") },
    { UVTileOverlayRenderable::DimInactiveTiles, QT_TRANSLATE_NOOP("Qvx::UVTileOverlay", "Dim Inactive Tiles") } } };

} // namespace

struct UVTileOverlay::Impl_
{
    explicit Impl_(ecs::World& world)
        : renderable(world)
        , entity(world)
    {
        ecs::Registry& registry = world.registry;
        registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            entity.entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(&renderable));
        registry.emplace<ecs::Mask>(entity.entity(), ecs::Scene2D);
        registry.emplace<ecs::Transform2D>(entity.entity());
        // The mask and the renderable's own flag both start off; onEditionStateChanged() turns
        // them on together.
        registry.get<ecs::Mask>(entity.entity()).enabled = false;
        renderable.setDisplayFlags(UVTileOverlayRenderable::ShowTileName);
        ecs::Dispatcher& dispatcher = world.dispatcher;
        aboutToDrawConnection
            = ecs::ScopedEventConnection::connect<ViewerAboutToDrawEvent, &Impl_::onViewerAboutToDraw>(
                dispatcher, this);
        editionStateConnection
            = ecs::ScopedEventConnection::connect<EditionStateChanged, &Impl_::onEditionStateChanged>(dispatcher, this);
        editedMaterialConnection
            = ecs::ScopedEventConnection::connect<EditedMaterialChanged, &Impl_::onEditedMaterialChanged>(
                dispatcher, this);
    }

    void onViewerAboutToDraw(const ViewerAboutToDrawEvent& event)
    {
        // Only a camera that draws the 2D layer has a cursor that can be read as a UV position.
        if (event.viewerKind == ecs::ViewerKind3D || !(event.cameraLayers() & ecs::Scene2D))
            return;
        // The unprojected point is homogeneous, so it is divided by w. With w at 0 there is no
        // finite point and the previous cursor stays.
        const Eigen::Vector4f p = ecs::unproject(event.cursor, 0.f, event.camera);
        if (p.w() != 0.f)
            renderable.setCursor(p.x() / p.w(), p.y() / p.w());
    }

    void onEditionStateChanged(const EditionStateChanged& event)
    {
        // No scene, or a scene without this key, counts as not split.
        const bool split = event.scene
            && const_cast<ResourceScene*>(event.scene)->metaData(SceneKeys::splitMeshesPerUdim(), false).toBool();
        if (auto* mask = entity.world()->registry.try_get<ecs::Mask>(entity.entity()))
            mask->enabled = split;
        // This replaces whatever the user last chose with Show/Hide, so the action's check mark is
        // brought in line below.
        renderable.setVisible(split);
        if (button)
            button->setVisible(split);
        updateActions();
    }

    void onEditedMaterialChanged(const EditedMaterialChanged& event)
    {
        renderable.setEditedMaterial(event.material.get());
    }

    void updateActions()
    {
        // Edition events may come before the menu is built; buildActions() then reads the
        // renderable's current state itself.
        if (!showHideAction)
            return;
        const bool visible = renderable.isVisible();
        showHideAction->setChecked(visible);
        for (size_t i = 0; i < kFlagActions.size(); ++i) {
            // setChecked() does not emit triggered, so bringing the marks in line here cannot
            // toggle the flags again.
            flagActions[i]->setChecked(renderable.displayFlags() & kFlagActions[i].flag);
            flagActions[i]->setEnabled(visible);
        }
    }

    void buildActions(UVTileOverlay* overlay)
    {
        // A later createViewportWidget() call reuses the same actions instead of appending a
        // second set.
        if (showHideAction)
            return;
        showHideAction = new QAction(UVTileOverlay::tr("Show/Hide UV Tile Info"), overlay);
        showHideAction->setObjectName(QStringLiteral("show_hide_uvtile_info"));
        showHideAction->setCheckable(true);
        showHideAction->setChecked(renderable.isVisible());
        QObject::connect(
            showHideAction, &QAction::triggered, overlay, [this](bool checked) { renderable.setVisible(checked); });
        const QKeySequence key(Qt::CTRL + Qt::Key_H);
        if (ShortcutSettings_* shortcuts = ShortcutSettings_::instance()) {
            shortcuts->registerAction(showHideAction, key, QString(), 0);
        } else {
            // Without the settings registry (tools, tests) the default binding still applies.
            showHideAction->setShortcut(key);
            showHideAction->setShortcutContext(Qt::ApplicationShortcut);
        }
        actions.append(showHideAction);

        auto* separator = new QAction(overlay);
        separator->setSeparator(true);
        actions.append(separator);

        for (size_t i = 0; i < kFlagActions.size(); ++i) {
            QAction* action = new QAction(UVTileOverlay::tr(kFlagActions[i].text), overlay);
            action->setCheckable(true);
            action->setChecked(renderable.displayFlags() & kFlagActions[i].flag);
            action->setEnabled(renderable.isVisible());
            const int flag = kFlagActions[i].flag;
            // XOR flips this option's bit and leaves the others: flags 5 with flag 4 gives 1, and
            // a second trigger gives 5 again. The flag is copied into the lambda because the loop
            // variable is gone by then.
            QObject::connect(action, &QAction::triggered, overlay,
                [this, flag] { renderable.setDisplayFlags(renderable.displayFlags() ^ flag); });
            flagActions[i] = action;
            actions.append(action);
        }
        // Qt runs slots in the order they were connected, so the connection above has already
        // updated the renderable when these read isVisible(). Connected earlier, they would enable
        // the options from the old state.
        for (QAction* action : flagActions)
            QObject::connect(showHideAction, &QAction::triggered, action,
                [this, action] { action->setEnabled(renderable.isVisible()); });
    }

    // Members are destroyed in reverse order: the connections end first, so no event reaches a
    // half destroyed object, then the entity goes, and last the renderable that its handle
    // borrows. Keep the renderable declared before the entity.
    UVTileOverlayRenderable renderable;
    ecs::ScopedEntity entity;
    ecs::ScopedEventConnection aboutToDrawConnection;
    ecs::ScopedEventConnection editionStateConnection;
    ecs::ScopedEventConnection editedMaterialConnection;
    QList<QAction*> actions;
    QAction* showHideAction = nullptr;
    std::array<QAction*, 5> flagActions {};
    QPointer<QToolButton> button;
};

UVTileOverlay::UVTileOverlay(ecs::World& world)
    : impl_(std::make_unique<Impl_>(world))
{
}

UVTileOverlay::~UVTileOverlay() = default;

std::unique_ptr<QWidget> UVTileOverlay::createViewportWidget()
{
    impl_->buildActions(this);
    auto menu = new QMenu();
    menu->addActions(impl_->actions);
    auto button = std::make_unique<QToolButton>();
    button->setPopupMode(QToolButton::InstantPopup);
    button->setObjectName(QStringLiteral("uvtile_info_menu_button"));
    button->setCursor(Qt::ArrowCursor);
    // It stays hidden until an EditionStateChanged handled after this point shows it.
    button->setVisible(false);
    // The window flags are passed along because reparenting without them clears them, and the menu
    // would turn from a pop-up into an ordinary child widget.
    button->setMenu(menu);
    // The button owns its menu; a hidden menu's actions take no shortcut, so the button carries the main one.
    menu->setParent(button.get(), menu->windowFlags());
    button->addAction(impl_->showHideAction);
    // The caller owns the button; the QPointer kept here becomes null when it is deleted.
    impl_->button = button.get();
    return button;
}

UVTileOverlayRenderable& UVTileOverlay::renderable() const
{
    return impl_->renderable;
}

QList<QAction*> UVTileOverlay::actions() const
{
    return impl_->actions;
}

QToolButton* UVTileOverlay::button() const
{
    return impl_->button.data();
}

bool UVTileOverlay::isEntityVisible() const
{
    // Reads the entity's mask, not the renderable's flag, so it stays true when the user hides the
    // labels through the menu.
    const auto* mask = impl_->entity.world()->registry.try_get<ecs::Mask>(impl_->entity.entity());
    return mask && mask->enabled;
}

std::unique_ptr<PaintEditorPlugin> makeUVTileOverlay(ecs::World& world)
{
    return std::make_unique<UVTileOverlay>(world);
}

} // namespace Qvx
