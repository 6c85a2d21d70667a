/*
 * Reacts to three application-state signals and turns them into what two dock widgets show. A
 * change of edited stack is the main path: controllers are rebuilt on the new stack's undo stack,
 * the outgoing stack's record is written, the panel is filled with the new layers, and the stored
 * panel state and edition target are read back. The shown stack and the last remembered target are
 * shared between these steps, so saving has to happen before either dock state moves on to the
 * next stack. Without a state document the read-back is left pending.
 */
#include "painteditor/src/DocumentEditor.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataTypeRegistry.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataController.h"
#include "dataviews/src/DataControllerFactory.h"
#include "dataviews/src/DataViewFactory.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "log/src/LogManager.h"
#include "painteditor/src/LayersStackStateDocument.h"
#include "painteditor/src/MaterialsView.h"
#include "paintdata/src/PaintDataClasses.h"
#include "utils/src/SignalConnections.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Qvx {

namespace {

LayersStackPanelFactory& panelFactory()
{
    // Built on first call, so a factory can be installed from any start-up code without depending
    // on static initialisation order.
    static LayersStackPanelFactory factory;
    return factory;
}

const LogChannel& editorChannel()
{
    static const LogChannel channel = QStringLiteral("Paint editor");
    return channel;
}

const char* const kSourcePath = "..\\src\\painteditor\\src\\painteditor";

void logDataError(int line, const DataException& error)
{
    logDebugError(editorChannel()) << kSourcePath << line << error.what();
}

// The first action of the top-most paint or fill layer of a DataStackLayers, folders searched inside.
Object firstLayerAction(const Object& layers)
{
    if (layers.isNull())
        return Object();
    // The last index is the top of the stack. The size becomes an int before 1 is subtracted, so
    // an empty array starts at -1 and skips the loop.
    for (int i = int(layers.arraySize("items")) - 1; i >= 0; --i) {
        const Object item = layers.getObjectAt("items", i);
        Object candidate;
        switch (LayerPresenter(item).layerType()) {
        case LayerPresenter::Paint:
        case LayerPresenter::Fill: {
            const Object actions = item.getObject("actions");
            if (actions.isValid() && actions.arraySize("items") > 0)
                candidate = actions.getObjectAt("items", 0);
            break;
        }
        case LayerPresenter::Folder:
            candidate = firstLayerAction(item.getObject("subStack"));
            break;
        default:
            break;
        }
        if (candidate.isValid())
            return candidate;
    }
    return Object();
}

} // namespace

void setLayersStackPanelFactory(LayersStackPanelFactory factory)
{
    // Affects editors constructed afterwards, since the constructor calls the factory once and
    // keeps the panel.
    panelFactory() = std::move(factory);
}

// The widgets are held by QPointer because a dock's parent may delete them first; the pointers
// then read null, which is why the slots test them before use.
class DocumentEditor::Impl_
{
public:
    std::unique_ptr<ILayersStackPanel> panel;
    QPointer<QWidget> layersContent;
    QPointer<QStackedWidget> settings;
    QPointer<AbstractDataView> textureSetView;
    QPointer<MaterialsView> multiSelection;
    // Each controller is created with one stack's undo stack, so both are replaced when the edited
    // stack changes.
    std::unique_ptr<DataController> layersController;
    std::unique_ptr<DataController> textureSetController;
    std::unique_ptr<LayersStackStateDocument> stateDocument;
    Object editionTarget;
    bool restorePending = false;
    // The stack the "Layers" dock shows; its state is the one saveState writes.
    Object shownStack;
};

DocumentEditor::DocumentEditor()
    : impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    d.settings = new QStackedWidget;
    d.settings->setWindowTitle(textureSetSettingsTitle(0));
    d.settings->setObjectName(QStringLiteral("textureSetSettings"));
    const DataClassType* materialClass = DataTypeRegistry::instance().findClass("DataMaterial");
    if (materialClass)
        d.textureSetView = DataViewFactory::instance().createForClass(materialClass, d.settings);
    // The view must be page 0 and the multi-selection page 1, as onSelectedMaterialsChanged
    // switches by index. The empty widget holds page 0 when no view could be made.
    d.settings->addWidget(d.textureSetView ? static_cast<QWidget*>(d.textureSetView) : new QWidget);
    d.multiSelection = new MaterialsView(d.settings);
    d.settings->addWidget(d.multiSelection);

    if (const LayersStackPanelFactory& factory = panelFactory())
        d.panel = factory();
    if (d.panel) {
        d.layersContent = d.panel->widget();
    } else {
        d.layersContent = new QWidget;
        new QVBoxLayout(d.layersContent);
    }
    d.layersContent->setWindowTitle(QCoreApplication::translate("DocumentEditor", "Layers"));
    // The main window keeps its docks' places under their content's name.
    if (d.layersContent->objectName().isEmpty())
        d.layersContent->setObjectName(QStringLiteral("layersStack"));

    if (K7GuiApplication_* gui = K7GuiApplication_::instance()) {
        gui->addDockWidget(Qt::RightDockWidgetArea, d.settings, K7MainWindow::EDITION_MODE,
            QIcon(QStringLiteral("style:ImagesGUI/dock_txtset_settings.svg")), 0);
        gui->addDockWidget(Qt::RightDockWidgetArea, d.layersContent, K7MainWindow::EDITION_MODE,
            QIcon(QStringLiteral("style:ImagesGUI/dock_layer_stack.svg")), 0);
    }

    K7AppState* state = K7AppState::instance();
    // Connecting does not replay the current state: the docks stay unfilled until the first signal
    // arrives.
    connect(state, &K7AppState::editedStackChanged, this, &DocumentEditor::onEditedStackChanged);
    connect(state, &K7AppState::selectedMaterialsChanged, this, &DocumentEditor::onSelectedMaterialsChanged);
    connect(state, &K7AppState::editionTargetChanged, this, &DocumentEditor::onEditionTargetChanged);
}

DocumentEditor::~DocumentEditor()
{
    Impl_& d = *impl_;
    // The panel goes before its widget. If destroying the panel also deletes the widget, the
    // QPointer copy turns null and the delete below does nothing; the same holds for settings
    // already deleted by a parent.
    d.stateDocument.reset();
    QPointer<QWidget> layers = d.layersContent;
    d.panel.reset();
    delete layers.data();
    delete d.settings.data();
}

QString DocumentEditor::textureSetSettingsTitle(int selectedCount)
{
    // Counts 0 and 1 give the plain title, 3 gives "Texture Set Settings (3)". The page switch in
    // onSelectedMaterialsChanged uses the same limit, so title and page agree.
    if (selectedCount < 2)
        return QCoreApplication::translate("DocumentEditor", "Texture Set Settings");
    return QCoreApplication::translate("DocumentEditor", "Texture Set Settings (%1)").arg(selectedCount);
}

QStackedWidget* DocumentEditor::textureSetSettings() const
{
    return impl_->settings;
}

QWidget* DocumentEditor::layersDockContent() const
{
    return impl_->layersContent;
}

ILayersStackPanel* DocumentEditor::layersPanel() const
{
    return impl_->panel.get();
}

void DocumentEditor::setStateDocument(std::unique_ptr<LayersStackStateDocument> document)
{
    // Only stores the document; restoring the shown stack from it takes a separate call to
    // restoreState.
    impl_->stateDocument = std::move(document);
}

LayersStackStateDocument* DocumentEditor::stateDocument() const
{
    return impl_->stateDocument.get();
}

bool DocumentEditor::isRestorePending() const
{
    return impl_->restorePending;
}

Object DocumentEditor::rememberedEditionTarget() const
{
    return impl_->editionTarget;
}

void DocumentEditor::onSelectedMaterialsChanged(K7AppState::MaterialHandles selectedMaterials)
{
    Impl_& d = *impl_;
    if (d.multiSelection)
        d.multiSelection->setSelectedMaterials(selectedMaterials);
    if (d.settings) {
        d.settings->setCurrentIndex(selectedMaterials.size() < 2 ? 0 : 1);
        d.settings->setWindowTitle(textureSetSettingsTitle(selectedMaterials.size()));
    }
}

void DocumentEditor::onEditionTargetChanged(Object editionTarget)
{
    // A target under a selection node is transient: the stack keeps the one before it.
    const EditionTargetPresenter presenter(editionTarget);
    if (presenter.isValid() && presenter.location() == 4)
        return;
    // An invalid target is remembered too, and saveState then writes uid 0 for it.
    impl_->editionTarget = editionTarget;
}

void DocumentEditor::onEditedStackChanged(Object stack)
{
    Impl_& d = *impl_;
    // With no stack both views are emptied, and clearing shownStack makes later saveState calls
    // return at once.
    if (stack.isNull()) {
        if (d.textureSetView)
            d.textureSetView->setData(Object());
        if (d.panel)
            d.panel->setLayers(Object());
        d.shownStack = Object();
        return;
    }
    K7AppState* state = K7AppState::instance();
    if (state->document().isValid()) {
        QUndoStack* undo = state->undoStackFor(stack);
        DataTypeRegistry& registry = DataTypeRegistry::instance();
        // The old controllers are destroyed before new ones are made for this stack's undo stack.
        d.textureSetController.reset();
        d.layersController.reset();
        if (const DataClassType* type = registry.findClass("DataMaterial"))
            d.textureSetController.reset(DataControllerFactory::instance().createForClass(type, undo));
        if (const DataClassType* type = registry.findClass("DataStackLayers"))
            d.layersController.reset(DataControllerFactory::instance().createForClass(type, undo));
        if (d.textureSetView && d.textureSetController)
            connectSlotsByName(d.textureSetView, d.textureSetController.get());
        // A panel with its own controller is left unconnected, or its edits would pass through two
        // controllers.
        if (d.panel && !d.panel->hasOwnController() && d.layersController)
            connectSlotsByName(d.panel->widget(), d.layersController.get());
    } else {
        d.textureSetController.reset();
        d.layersController.reset();
    }
    // A DataException is logged here instead of leaving the slot; the steps after the one that
    // threw are skipped.
    try {
        if (d.textureSetView)
            d.textureSetView->setData(stack);
        // Must run while shownStack and the panel still describe the outgoing stack. Going from A
        // to B, this writes A's record; after the next lines it would store A's panel state under
        // B. On the first stack shownStack is null and nothing is written.
        saveState();
        d.shownStack = stack;
        if (d.panel)
            d.panel->setLayers(stack.getObject("stack"));
        if (d.stateDocument)
            restoreState(stack);
        else
            d.restorePending = true;
    } catch (const DataException& error) {
        logDataError(339, error);
    }
}

void DocumentEditor::saveState()
{
    Impl_& d = *impl_;
    if (d.shownStack.isNull() || !d.stateDocument)
        return;
    const Object stack = MaterialStackPresenter::findStack(d.shownStack);
    if (stack.isNull())
        return;
    Object record = d.stateDocument->stackState(stack);
    if (record.isNull())
        return;
    // Uid 0 stands for no target, and restoreState reads it that way.
    record.setPrimitive("editionTargetUid", Primitive(uint64_t(d.editionTarget.isValid() ? d.editionTarget.uid() : 0)));
    if (d.panel)
        d.panel->saveState(record);
}

Object DocumentEditor::defaultEditionTarget(const Object& stack)
{
    try {
        return firstLayerAction(stack.getObject("stack"));
    } catch (const DataException& error) {
        // A data error yields null, the same answer as a stack without any usable action.
        logDataError(176, error);
        return Object();
    }
}

void DocumentEditor::restoreState(const Object& stack)
{
    Impl_& d = *impl_;
    if (stack.isNull())
        return;
    Object record;
    if (d.stateDocument)
        record = d.stateDocument->stackState(stack);
    if (d.panel && record.isValid())
        d.panel->restoreState(record);
    // Cleared even when no record was found, since the default target below then completes the
    // restore.
    d.restorePending = false;

    Object target;
    if (record.isValid() && stack.context()) {
        const uint64_t uid = record.getPrimitive("editionTargetUid").uint64Value();
        if (uid != 0)
            target = stack.context()->findObject(uid);
    }
    // Covers a missing record, a stored uid of 0 and a uid that no longer finds an object.
    if (target.isNull())
        target = defaultEditionTarget(stack);
    const EditionTargetPresenter presenter(target);
    if (!presenter.isValid() || presenter.targetKind() != EditionTargetPresenter::ActionTarget)
        return;
    K7AppState* state = K7AppState::instance();
    // An action group is set as the target itself; another action goes through the call that sets
    // the edited action along with the target.
    if (target.is<PaintData::DataActionGroup>())
        state->setEditionTarget(target);
    else
        state->setEditedActionAndTarget(target);
}

} // namespace Qvx
