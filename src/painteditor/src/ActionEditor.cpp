/*
 * Drives a stack of data views from the application state's edited action and turns that action
 * into shelf presets. On editedActionChanged a valid action is matched to a view type; the view
 * and its controller are built the first time that type is met, then the action goes to the view
 * and, for a brush tool, to the previews. The constructor builds the paint view straight away,
 * because addPreview searches it for the preview zone. The preset slots share one function, which
 * works on a clone and needs a shelf installed beforehand.
 */
#include "painteditor/src/ActionEditor.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataTypeRegistry.h"
#include "datautils/src/MeshMapReferences.h"
#include "datautils/src/ObjectWatcher.h"
#include "datautils/src/PreviewsUtils.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataController.h"
#include "dataviews/src/DataControllerFactory.h"
#include "dataviews/src/DataViewFactory.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "log/src/LogManager.h"
#include "painteditor/src/DefaultToolActions.h"
#include "utils/src/SignalConnections.h"

#include <QBoxLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QUndoStack>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Qvx {

namespace {

// Null until setPresetShelf runs. The shelf is merely pointed to, so whoever installs it has to
// uninstall it before deleting it.
IPresetShelf*& installedShelf()
{
    static IPresetShelf* shelf = nullptr;
    return shelf;
}

} // namespace

void setPresetShelf(IPresetShelf* shelf)
{
    installedShelf() = shelf;
}

IPresetShelf* presetShelf()
{
    return installedShelf();
}

AbstractResource* createToolPreset(const Object& tool, int kind)
{
    IPresetShelf* shelf = presetShelf();
    // A missing shelf or a null tool ends here without a log entry; a DataException from the calls
    // below is logged.
    if (!shelf || tool.isNull())
        return nullptr;
    AbstractResource* preset = nullptr;
    try {
        // A context of its own: rewriting the copy's references notifies none of the document's listeners.
        const std::unique_ptr<DataContext> copy = tool.cloneAsContext();
        makeMeshMapsGeneric(copy->root(), K7AppState::instance()->editedMaterial());
        preset = shelf->createPreset(copy->root(), kind);
    } catch (const DataException& error) {
        logDebugError(toolEditorChannel()) << error.what();
        return nullptr;
    }
    // The shelf may answer null without throwing; then nothing is posted and the caller gets the
    // null.
    if (preset) {
        const SelectResourcesEvent event(preset);
        K7AppState::instance()->postEvent(&event);
    }
    return preset;
}

struct ActionEditor::Impl_
{
    // The two halves have different owners: the view belongs to the stacked widget it is added to,
    // the controller to this entry.
    struct Page
    {
        QWidget* view = nullptr;
        std::unique_ptr<QObject> controller;
    };

    ActionEditor* owner = nullptr;
    QStackedWidget* pages = nullptr;
    QWidget* paintView = nullptr;
    std::unordered_map<std::type_index, Page> views;
    // Owned through their Qt parents, not by this list.
    std::vector<QWidget*> previews;
    // The brush tool the previews follow; null while the edited action is no brush tool.
    Object previewedTool;
    std::unique_ptr<ObjectWatcher> watcher;
    int mode = 0;

    void registerView(const std::type_info& type, QWidget* view, QObject* controller)
    {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connectSlotsByName(view, controller);
        // Connected view by view, so that the slot can ask its sender which view was clicked. In
        // other modes the custom policy set above leaves the request without a receiver here.
        if (mode == 1)
            QObject::connect(
                view, &QWidget::customContextMenuRequested, owner, &ActionEditor::onCustomContextMenuRequested);
        Page& page = views[std::type_index(type)];
        page.view = view;
        page.controller.reset(controller);
        pages->addWidget(view);
    }

    // A widget that is no AbstractDataView is passed over silently.
    static void setViewData(QWidget* widget, const Object& object)
    {
        if (auto* view = qobject_cast<AbstractDataView*>(widget))
            view->setData(object);
    }

    // Switches the stack to the view for the action. Views are keyed by view type, not by action
    // class: if two classes map to the same type, the second finds the first one's view and
    // controller and makes nothing new.
    void show(const Object& action, QUndoStack* undoStack)
    {
        const std::type_info& type = DataViewFactory::instance().viewTypeFor(action);
        if (views.find(std::type_index(type)) == views.end()) {
            QWidget* view = DataViewFactory::instance().create(action, nullptr);
            registerView(type, view, DataControllerFactory::instance().create(action, undoStack));
        }
        // Null first, so that the shown view reloads even for the action it showed before.
        for (auto& [viewType, page] : views) {
            setViewData(page.view, Object());
            // Controllers of hidden views get the stack too, so none keeps a pointer from an
            // earlier action; a null stack is passed on the same way.
            if (auto* controller = qobject_cast<DataController*>(page.controller.get()))
                controller->setUndoStack(undoStack);
        }
        for (QWidget* preview : previews)
            setViewData(preview, Object());
        previewedTool = Object();
        QWidget* shown = views[std::type_index(type)].view;
        setViewData(shown, action);
        pages->setCurrentWidget(shown);
        // For another action the previews stay on the null object set above and previewedTool
        // stays null, so a preview added later starts empty as well.
        if (ToolPresenter(action).isBrushTool()) {
            previewedTool = action;
            for (QWidget* preview : previews)
                setViewData(preview, action);
        }
    }
};

ActionEditor::ActionEditor(int mode)
    : impl_(new Impl_)
{
    // Owner, mode and pages must be in place before registerView, which uses all three.
    impl_->owner = this;
    impl_->mode = mode;
    impl_->pages = new QStackedWidget(this);

    const DataClassType* paintClass = DataTypeRegistry::instance().findClass("DataActionPaint");
    const std::type_info& paintType = DataViewFactory::instance().viewTypeForClass(paintClass);
    QWidget* paintView = DataViewFactory::instance().createForClass(paintClass, nullptr);
    // No undo stack yet: show() hands the controller one, or null, with each action it loads.
    impl_->registerView(paintType, paintView, DataControllerFactory::instance().createForClass(paintClass, nullptr));
    impl_->paintView = paintView;
    impl_->pages->setCurrentWidget(paintView);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(impl_->pages);

    connect(K7AppState::instance(), &K7AppState::editedActionChanged, this, &ActionEditor::onEditedActionChanged);
}

ActionEditor::~ActionEditor()
{
    // The watcher and the controllers first: the views they serve are deleted with the pages.
    impl_->watcher.reset();
    impl_->views.clear();
    delete impl_;
}

void ActionEditor::addPreview(ActionEditor* editor, QWidget* preview)
{
    if (!editor || !preview)
        return;
    // Looks in the paint view whichever view is shown, since that one exists from construction on
    // and is not replaced.
    QWidget* paintView = editor->impl_->paintView;
    if (auto* zone = paintView->findChild<QBoxLayout*>(QStringLiteral("previewZone"))) {
        zone->addWidget(preview, 0);
    } else {
        // Kept with the view so that it is owned all the same.
        preview->setParent(paintView);
        preview->hide();
    }
    preview->setFixedHeight(kPreviewHeight);
    editor->impl_->previews.push_back(preview);
    // A tool chosen before the preview came (the editor is built while a project opens) is shown all the same.
    if (editor->impl_->previewedTool.isValid())
        Impl_::setViewData(preview, editor->impl_->previewedTool);
}

QWidget* ActionEditor::currentView() const
{
    return impl_->pages->currentWidget();
}

int ActionEditor::viewCount() const
{
    // One entry per view type met so far: 1 after construction, growing when show() meets a new
    // type.
    return static_cast<int>(impl_->views.size());
}

void ActionEditor::saveMaterial()
{
    // Takes the action being edited at the moment of the call, not the one the menu was built for.
    // The returned preset, null or not, is dropped.
    createToolPreset(K7AppState::instance()->editedAction(), MaterialPreset);
}

void ActionEditor::saveBrush()
{
    createToolPreset(K7AppState::instance()->editedAction(), BrushPreset);
}

void ActionEditor::saveTool()
{
    createToolPreset(K7AppState::instance()->editedAction(), ToolPreset);
}

// Builds the menu from what the edited action can give. A brush tool gets the tool and brush
// entries; the material entry has its own test and also needs an action without references, so it
// can be missing or stand alone.
void ActionEditor::onCustomContextMenuRequested(QPoint position)
{
    auto* source = qobject_cast<QWidget*>(sender());
    const Object edited = K7AppState::instance()->editedAction();
    const ToolPresenter tool(edited);
    QMenu menu;
    if (tool.isBrushTool())
        menu.addAction(tr("Create tool preset"), this, &ActionEditor::saveTool, QKeySequence());
    if (tool.supportsMaterialPreset() && !hasReferences(edited))
        menu.addAction(tr("Create material preset"), this, &ActionEditor::saveMaterial, QKeySequence());
    if (tool.isBrushTool())
        menu.addAction(tr("Create brush preset"), this, &ActionEditor::saveBrush, QKeySequence());
    if (menu.actions().isEmpty())
        return;
    // The position is in the coordinates of the view that sent the signal; when the slot is called
    // directly there is no sender, and the editor's own coordinates apply.
    menu.exec(source ? source->mapToGlobal(position) : mapToGlobal(position));
}

void ActionEditor::onEditedActionChanged(Object action)
{
    K7AppState* state = K7AppState::instance();
    QUndoStack* undoStack = nullptr;
    if (state->hasDocument() && state->isEditionTargetEditedAction())
        undoStack = state->undoStackFor(action);
    const bool valid = action.isValid();
    if (valid) {
        try {
            impl_->show(action, undoStack);
        } catch (const DataException& error) {
            // A view that fails to load is only logged: visibility, title and watcher below are
            // still brought up to date for the action.
            logDebugError(toolEditorChannel()) << error.what();
        }
    }
    impl_->pages->setVisible(valid);
    updateWidgetTitle(action);
    // The old watcher goes even when no new one follows, so changes to the previous action can no
    // longer rewrite the title.
    impl_->watcher.reset();
    if (valid) {
        impl_->watcher = std::make_unique<ObjectWatcher>(action, true);
        connect(impl_->watcher.get(), &ObjectWatcher::dataChanged, this, &ActionEditor::updateWidgetTitle);
    }
}

void ActionEditor::updateWidgetTitle(Object action)
{
    const ToolPresenter tool(action);
    // The title is cleared when the presenter is not valid, rather than left at the previous
    // tool's.
    setWindowTitle(tool.isValid() ? toolTitle(tool.toolType(), tool.emitterType()) : QString());
}

} // namespace Qvx
