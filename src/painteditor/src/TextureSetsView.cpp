/*
 * Builds the dock that lists a project's texture sets and turns clicks in it into changes of the
 * application state and of the viewer core's materials mask. The private part is list model,
 * delegate and row maker in one: reload() fills uids and names first, then the rows, for which the
 * list asks back for widgets. Visibility is not stored here but read from and written to the core,
 * whose update signal refreshes the rows and drives solo. Selection and edited stack live in
 * K7AppState. The menu actions are made in the private constructor and enabled by
 * updateEnablement().
 */
#include "painteditor/src/TextureSetsView.h"

#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "export/src/MapExporter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7MainWindow.h"
#include "k7settings/src/ShortcutSettings.h"
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/Style.h"
#include "log/src/LogManager.h"
#include "painteditor/src/PaintEditor.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/RemappingDialog.h"
#include "painteditor/src/TextureSetsController.h"
#include "painteditor/src/TextureSetView.h"
#include "painteditor/src/TextureSetsViewImpl.h"
#include "painteditor/src/ViewerSettingsFactory.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "utils/src/SignalConnections.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// A function-local static exists from the first call on, so setRowFactory() may run before a view
// is made. All views share the factory, and it stays empty until one is set.
TextureSetsView::RowFactory& rowFactory()
{
    static TextureSetsView::RowFactory factory;
    return factory;
}

TextureSetsView::ReassignDialog& reassignDialog()
{
    static TextureSetsView::ReassignDialog dialog;
    return dialog;
}

quint64 uidOf(const Object& textureSet)
{
    return MaterialPresenter(textureSet).sceneMaterialUid();
}

// Unused or invalid sets still get a row, but data() reports them as disabled and
// onSelectedMaterialsChanged() passes over them.
bool isUsedSet(const Object& textureSet)
{
    MaterialPresenter presenter(textureSet);
    return presenter.isValid() && presenter.isUsed();
}

} // namespace

// ---- model ----

int TextureSetListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

QVariant TextureSetListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the present size, because an index taken before a reset can point
    // past the end.
    if (!index.isValid() || index.row() < 0 || index.row() >= int(rows.size()))
        return QVariant();
    const Object& textureSet = rows[size_t(index.row())];
    switch (role) {
    // EnabledRole stands for the visibility toggle, RowEnabledRole for the row itself. A used set
    // that is hidden in the viewport gives false for the first and true for the second; an unused
    // one gives false for both.
    case EnabledRole:
        return isUsedSet(textureSet) && isTextureSetVisible(textureSet);
    case RowEnabledRole:
        return isUsedSet(textureSet);
    case HighlightedRole: {
        MaterialPresenter presenter(textureSet);
        if (!presenter.isValid())
            return false;
        const Object edited = K7AppState::instance()->editedStack();
        // The validity test comes first so that no row is highlighted while no stack is being
        // edited.
        return edited.isValid() && presenter.defaultStack() == edited;
    }
    default:
        return QVariant();
    }
}

// Flips the first row of a toggle gesture and keeps its new value in dragValue for
// applyEnabledToggle() to hand on. With rows shown, hidden, shown and a start on the first,
// dragValue is false: passing over the others hides the third and does not write the second, which
// is hidden already.
void TextureSetListModel::beginEnabledToggle(const QModelIndex& index)
{
    if (index.row() < 0 || index.row() >= int(rows.size()))
        return;
    const Object textureSet = rows[size_t(index.row())];
    dragValue = !isTextureSetVisible(textureSet);
    setTextureSetVisible(textureSet, dragValue);
}

void TextureSetListModel::applyEnabledToggle(const QModelIndex& index)
{
    if (index.row() < 0 || index.row() >= int(rows.size()))
        return;
    const Object textureSet = rows[size_t(index.row())];
    // Rows that have the value already are left out, which spares a mask write and a dataChanged
    // for them.
    if (dragValue != isTextureSetVisible(textureSet))
        setTextureSetVisible(textureSet, dragValue);
}

// Searches by object equality; -1 means that the set has no row, and callers must test for it
// before they build an index.
int TextureSetListModel::rowOf(const Object& textureSet) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == textureSet)
            return int(i);
    return -1;
}

// ---- solo ----

SoloBehaviour::SoloBehaviour(PaintViewerCore* core, const QList<quint64>* materialUids, QToolButton* button)
    : core_(core)
    , materialUids_(materialUids)
    , button_(button)
{
    // The core may be null. Solo can then not be entered, since onSoloActivated() asks for a core
    // too.
    if (core)
        connect(core, &PaintViewerCore::materialsMaskUpdated, this, &SoloBehaviour::onMaterialsMaskUpdated);
    // This also sets the first icon, so the button has to exist before this object is made.
    setSoloActive(false);
}

void SoloBehaviour::setSoloActive(bool active)
{
    soloActive_ = active;
    button_->setIcon(QIcon(active ? QStringLiteral("style:ImagesGUI/icon_visible_focus_drop.svg")
                                  : QStringLiteral("style:ImagesGUI/icon_visible_drop.svg")));
}

// Saves which sets are shown, then leaves the edited one alone in view. With A and B shown, C
// hidden and B edited, savedVisible_ becomes A and B, and A and C are hidden. A second call during
// solo changes nothing, so the saved list is not overwritten with the isolated state.
void SoloBehaviour::onSoloActivated()
{
    // The mask calls below can signal materialsMaskUpdated while they run.
    // onMaterialsMaskUpdated() would then count a half-finished mask, with two sets shown for
    // instance, and end solo; the flag shuts it out until the mask is complete.
    enabled_ = false;
    if (!soloActive_ && core_) {
        setSoloActive(true);
        QList<quint64> toHide;
        for (quint64 uid : *materialUids_) {
            const int flags = core_->materialMaskFlags(uid);
            if (flags & PaintViewerCore::kMaskShown)
                savedVisible_.append(uid);
            if (flags & PaintViewerCore::kMaskEdited)
                core_->setMaterialMaskFlag(uid, PaintViewerCore::kMaskShown, true);
            else
                toHide.append(uid);
        }
        // The sets to hide go out as one change, after the loop has made sure that the edited set
        // is shown.
        core_->setMaterialsMaskFlag(toHide, PaintViewerCore::kMaskShown, false);
    }
    enabled_ = true;
}

// Shows the saved sets again but hides none. If A and B were saved and editing moved on to C
// during solo, then A, B and C are all visible afterwards.
void SoloBehaviour::onSoloDeactivated()
{
    const bool wasActive = soloActive_;
    enabled_ = false;
    if (wasActive) {
        setSoloActive(false);
        // A core that is gone by now is skipped, while the icon and the saved list are still
        // reset.
        if (core_)
            core_->setMaterialsMaskFlag(savedVisible_, PaintViewerCore::kMaskShown, true);
        savedVisible_.clear();
    }
    enabled_ = true;
}

// Lets solo follow the edited set. When editing moves from uid 7 to uid 9, the mask still shows 7
// alone: shown holds 7 and edited is 9, so 9 is shown and 7 hidden. savedVisible_ is not touched
// by such a move. No shown set at all ends solo just as two shown sets do.
void SoloBehaviour::onMaterialsMaskUpdated()
{
    if (!enabled_ || !soloActive_ || !core_)
        return;
    QList<quint64> shown;
    quint64 edited = 0;
    // A flag of its own tells whether an edited set was found, so that uid 0 needs no special
    // meaning.
    bool hasEdited = false;
    for (quint64 uid : *materialUids_) {
        const int flags = core_->materialMaskFlags(uid);
        if (flags & PaintViewerCore::kMaskShown)
            shown.append(uid);
        if (flags & PaintViewerCore::kMaskEdited) {
            edited = uid;
            hasEdited = true;
        }
    }
    if (shown.size() != 1) {
        // Someone else showed or hid texture sets: solo ends and leaves their choice alone.
        savedVisible_.clear();
        setSoloActive(false);
        return;
    }
    // None of the listed sets is being edited, so solo has nowhere to move and stays on the set
    // shown now.
    if (!hasEdited)
        return;
    enabled_ = false;
    if (edited != shown.first()) {
        // The new set is shown before the old one is hidden, so the viewport is not left without a
        // texture set between the two calls.
        core_->setMaterialMaskFlag(edited, PaintViewerCore::kMaskShown, true);
        core_->setMaterialMaskFlag(shown.first(), PaintViewerCore::kMaskShown, false);
    }
    enabled_ = true;
}

// ---- private part ----

TextureSetsView::Impl_::Impl_(TextureSetsView* owner, PaintViewerCore* viewerCore)
    : view(owner)
    , core(viewerCore)
{
    settingsMenu = new QMenu(view);
    descriptionGroup = new QActionGroup(this);
    descriptionGroup->setExclusive(true);

    if (view->objectName().isEmpty())
        view->setObjectName(QStringLiteral("TextureSetsView"));
    view->resize(400, 300);
    // This title lasts only until the body of the view's constructor runs, after this constructor,
    // and sets "Texture Set List".
    view->setWindowTitle(QCoreApplication::translate("TextureSetsView", "Form"));
    auto* verticalLayout = new QVBoxLayout(view);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(4);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    visibilityButton = new QToolButton(view);
    visibilityButton->setObjectName(QStringLiteral("visibilityButton"));
    horizontalLayout->addWidget(visibilityButton);
    horizontalLayout->addItem(new QSpacerItem(40, 18, QSizePolicy::Expanding, QSizePolicy::Minimum));
    settings = new QToolButton(view);
    settings->setObjectName(QStringLiteral("settings"));
    settings->setText(QCoreApplication::translate("TextureSetsView", "Settings"));
    settings->setMinimumSize(60, 0);
    settings->setPopupMode(QToolButton::InstantPopup);
    horizontalLayout->addWidget(settings);
    verticalLayout->addLayout(horizontalLayout);
    listView = new ListView(view);
    listView->setObjectName(QStringLiteral("listView"));
    verticalLayout->addWidget(listView);
    QMetaObject::connectSlotsByName(view);
    // The same object is delegate and model, so the row widgets can be built straight from rows by
    // their index.
    listView->setItemDelegate(this);
    listView->setModel(this);

    auto* visibilityMenu = new QMenu(visibilityButton);
    visibilityButton->setMenu(visibilityMenu);
    visibilityButton->setPopupMode(QToolButton::InstantPopup);
    // Texts and tips are translated in here, so callers pass plain literals; a null icon or tip
    // leaves that part out.
    const auto addAction = [](QMenu* menu, const char* text, const char* icon, const char* tip) {
        QAction* action = menu->addAction(tr(text));
        if (icon)
            action->setIcon(QIcon(QString::fromLatin1(icon)));
        if (tip)
            action->setToolTip(tr(tip));
        action->setShortcut(QKeySequence());
        return action;
    };
    connect(addAction(visibilityMenu, "Show All", "style:ImagesGUI/icon_visible.svg", "Show all texture sets"),
        &QAction::triggered, this, &Impl_::onAllClicked);
    connect(addAction(visibilityMenu, "Hide All", "style:ImagesGUI/icon_hidden.svg", "Hide all texture sets"),
        &QAction::triggered, this, &Impl_::onHideAllClicked);
    connect(addAction(visibilityMenu, "Invert Show/Hide", nullptr, "Invert displayed and hidden texture sets"),
        &QAction::triggered, this, &Impl_::onInvertClicked);
    visibilityMenu->addSeparator();
    regularModeAction = addAction(visibilityMenu, "Regular Mode", "style:ImagesGUI/icon_visible.svg", nullptr);
    focusModeAction
        = addAction(visibilityMenu, "Focus Mode", "style:ImagesGUI/icon_visible_focus.svg", "Texture set isolate");

    // Solo comes after the visibility button, whose icon it sets at once, and before the
    // connections that need it. It keeps a pointer to materialUids, not a copy, and so sees what a
    // later reload() puts there.
    solo = std::make_unique<SoloBehaviour>(viewerCore, &materialUids, visibilityButton);
    connect(focusModeAction, &QAction::triggered, solo.get(), &SoloBehaviour::onSoloActivated);
    connect(regularModeAction, &QAction::triggered, solo.get(), &SoloBehaviour::onSoloDeactivated);

    soloAction = new QAction(tr("Switch between Solo and Regular Mode"), view);
    soloAction->setObjectName(QStringLiteral("SOLO"));
    // Triggering the menu actions, instead of calling solo directly, keeps shortcut and menu on
    // one path.
    connect(soloAction, &QAction::triggered, this,
        [this] { (solo->isSoloActive() ? regularModeAction : focusModeAction)->trigger(); });
    // The shortcut settings register the action with Alt+Q. Without them it is added to the view
    // and gets no key here.
    if (ShortcutSettings_* shortcuts = ShortcutSettings_::instance())
        shortcuts->registerAction(soloAction, QKeySequence(Qt::ALT + Qt::Key_Q), tr("Texture set isolate"));
    else
        view->addAction(soloAction);

    const char* descriptions[] = { "Hide Empty Descriptions", "Hide All Descriptions", "Show All Descriptions" };
    // The loop index is the mode number that rows receive in setVisibilityMode(). Mode 0 is
    // checked to agree with the initial descriptionMode; setChecked() does not emit triggered, so
    // onChangeVisibilityMode() is not run by it.
    for (int mode = 0; mode < 3; ++mode) {
        QAction* action = addAction(settingsMenu, descriptions[mode], nullptr, nullptr);
        action->setCheckable(true);
        descriptionGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode] { onChangeVisibilityMode(mode); });
        if (mode == 0)
            action->setChecked(true);
    }
    settingsMenu->addSeparator();
    settingsMenu->setToolTipsVisible(true);
    connect(addAction(settingsMenu, "Import Shaders Parameters...", nullptr,
                "Import shaders parameters from an external JSON file"),
        &QAction::triggered, this, [] { MapExporter::importShaderInstances(); });
    reassignAction
        = addAction(settingsMenu, "Reassign Texture Sets...", nullptr, "Reassign texture sets data to mesh materials");
    connect(reassignAction.data(), &QAction::triggered, this, &Impl_::reassignTextureSets);
    settings->setMenu(settingsMenu);

    connect(K7AppState::instance(), &K7AppState::selectedMaterialsChanged, this, &Impl_::onSelectedMaterialsChanged);
    connect(listView, &ListView::selectionChanged, this, &Impl_::onListSelectionChanged);
}

TextureSetsView::Impl_::~Impl_() = default;

// A factory may decline by returning null; the default row is then made, as it is when no factory
// is set. The row's texture set follows later, in setupItemWidget().
QWidget* TextureSetsView::Impl_::createWidget(const QModelIndex& index)
{
    Q_UNUSED(index);
    if (const RowFactory& factory = rowFactory())
        if (AbstractDataView* row = factory(view, core, sceneMaterialNames))
            return row;
    // uint64_t and quint64 can be distinct types of the same width, and QMap does not convert
    // between key types, so the names are copied into a map with the key type the row takes.
    QMap<quint64, QString> originNames;
    for (auto name = sceneMaterialNames.cbegin(); name != sceneMaterialNames.cend(); ++name)
        originNames.insert(quint64(name.key()), name.value());
    return new TextureSetView(view, viewerSettingsDock(), originNames);
}

void TextureSetsView::Impl_::setupItemWidget(QWidget* widget, const QModelIndex& index)
{
    auto* row = qobject_cast<AbstractDataView*>(widget);
    if (!row || index.row() < 0 || index.row() >= int(rows.size()))
        return;
    // The data goes in before the connections are made, so signals the row sends while taking it
    // do not reach the view.
    row->setData(rows[size_t(index.row())]);
    // The slot is called by name because a custom row need not declare it; the call then fails
    // without harm to the rest of the setup.
    QMetaObject::invokeMethod(row, "setVisibilityMode", Q_ARG(int, descriptionMode));
    // indexOfSignal() wants the normalized signature: qualified type name, no space after the
    // comma. Testing first avoids a failing connect() for rows without this signal.
    if (row->metaObject()->indexOfSignal("materialStackSelected(Qvx::Object,const QMouseEvent*)") >= 0)
        connect(row, SIGNAL(materialStackSelected(Qvx::Object, const QMouseEvent*)), this,
            SLOT(onMaterialStackSelected(Qvx::Object, const QMouseEvent*)));
    connectSignalsByName(row, view);
}

bool TextureSetsView::Impl_::isTextureSetVisible(const Object& textureSet) const
{
    return core && (core->materialMaskFlags(uidOf(textureSet)) & PaintViewerCore::kMaskShown);
}

// The row is refreshed at once, without waiting for the core's signal. For a set that has no row
// only the mask changes.
void TextureSetsView::Impl_::setTextureSetVisible(const Object& textureSet, bool visible)
{
    if (!core)
        return;
    core->setMaterialMaskFlag(uidOf(textureSet), PaintViewerCore::kMaskShown, visible);
    const int row = rowOf(textureSet);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0), { EnabledRole });
}

void TextureSetsView::Impl_::itemClicked(QWidget* widget, const QMouseEvent* event, int state)
{
    // Within one thread invokeMethod() calls the slot directly, so the event pointer is still
    // valid when the row uses it.
    if (state == 1 && widget)
        QMetaObject::invokeMethod(widget, "handleClick", Q_ARG(const QMouseEvent*, event));
}

// Rebuilds the list from a document root; an invalid root or a missing core leaves it without
// rows. The order matters: createWidget() reads sceneMaterialNames, so the names must be there
// before the first row goes in, and the selection can be matched only after the last.
void TextureSetsView::Impl_::reload(const Object& root)
{
    beginResetModel();
    rows.clear();
    endResetModel();
    DocumentPresenter presenter(root);
    if (core && presenter.isValid()) {
        // Only used sets are collected here, while rows takes them all. Show, hide, invert and
        // solo therefore leave the mask of unused sets alone.
        materialUids.clear();
        for (const Object& used : presenter.usedMaterials(true))
            materialUids.append(uidOf(used));
        sceneMaterialNames.clear();
        if (ResourceScene* scene = core->meshScene()) {
            ResourceLockGuard lock(ResourceLockGuard::Read, scene);
            // If the scene can't be locked, the names stay empty and the list is built all the
            // same.
            if (lock.isLocked())
                sceneMaterialNames = scene->materialNames();
        }
        const QList<Object> all = presenter.materials(true);
        for (int c = 0; c < all.size(); ++c) {
            // The model must announce a row before it exists and confirm it afterwards. For c = 2
            // the new row lands at position 2, and rowCount() goes from 2 to 3 between the two
            // calls.
            beginInsertRows(QModelIndex(), c, c);
            rows.insert(rows.begin() + c, all[c]);
            endInsertRows();
        }
        onSelectedMaterialsChanged();
    }
    updateEnablement();
}

void TextureSetsView::Impl_::clear()
{
    beginResetModel();
    rows.clear();
    endResetModel();
}

// The visibility commands need edition mode and at least two used sets, whereas reassignment
// counts unused sets too and ignores the mode. With three sets of which one is used, visibility is
// off and reassignment on. Having no GUI application counts as edition mode.
void TextureSetsView::Impl_::updateEnablement()
{
    DocumentPresenter presenter(K7AppState::instance()->document());
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    const bool editionMode = !gui || gui->uiMode() == K7MainWindow::EDITION_MODE;
    const bool visibility = editionMode && presenter.isValid() && presenter.usedMaterials(true).size() > 1;
    visibilityButton->setEnabled(visibility);
    soloAction->setEnabled(visibility);
    if (reassignAction)
        reassignAction->setEnabled(presenter.isValid() && presenter.materials(true).size() > 1);
}

// The lock only probes whether the scene can be read: it is released at the end of the inner
// block, so the dialog does not run under it. A missing or unloaded scene ends in the same log
// message as a failed lock.
void TextureSetsView::Impl_::reassignTextureSets()
{
    ResourceScene* scene = core ? core->meshScene() : nullptr;
    bool locked = false;
    if (scene && scene->isLoaded()) {
        ResourceLockGuard lock(ResourceLockGuard::Read, scene);
        locked = lock.isLocked();
    }
    if (!locked) {
        logDebugError(PaintEditorChannel::TextureSetsView) << "Can't lock scene when trying to reassign texture sets";
        return;
    }
    if (const ReassignDialog& dialog = reassignDialog()) {
        K7GuiApplication_* gui = K7GuiApplication_::instance();
        dialog(scene, DocumentPresenter(K7AppState::instance()->document()).materials(), core,
            gui ? gui->mainWidget() : nullptr);
    }
}

// Walks the rows rather than the handles, so the indexes come out in row order. The break gives a
// row one index even if the selection names its set twice. Unused sets are left out although they
// may be selected.
void TextureSetsView::Impl_::onSelectedMaterialsChanged()
{
    const K7AppState::MaterialHandles& selected = K7AppState::instance()->selectedMaterials();
    std::vector<QModelIndex> indexes;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!isUsedSet(rows[r]))
            continue;
        for (const K7AppState::MaterialHandle& handle : selected)
            if (handle.object == rows[r]) {
                indexes.push_back(index(int(r), 0));
                break;
            }
    }
    listView->setSelection(indexes);
}

void TextureSetsView::Impl_::onMaterialsMaskUpdated()
{
    // An empty role list tells the list that any role may have changed. Without the guard an empty
    // model would ask for an index of row -1.
    if (!rows.empty())
        emit dataChanged(index(0, 0), index(int(rows.size()) - 1, 0), {});
}

// Takes the uid directly and emits no dataChanged; the rows are refreshed by
// onMaterialsMaskUpdated() once the core signals.
void TextureSetsView::Impl_::onTextureSetVisibilityChanged(QVXUInt64 matUID, bool visible)
{
    if (core)
        core->setMaterialMaskFlag(matUID, PaintViewerCore::kMaskShown, visible);
}

// The stack is set first because solo and the row lookup both start from what is being edited. Alt
// wins over the right button, which narrows the selection to the one row; a null event changes
// only the edited stack and the highlight.
void TextureSetsView::Impl_::onMaterialStackSelected(const Object& materialStack, const QMouseEvent* evt)
{
    K7AppState* state = K7AppState::instance();
    state->setEditedStack(materialStack);
    if (evt) {
        if (evt->modifiers() & Qt::AltModifier) {
            solo->onSoloActivated();
        } else if (evt->button() == Qt::RightButton) {
            const int row = rowOf(state->editedMaterial());
            if (row >= 0)
                listView->setSelection(std::vector<QModelIndex> { index(row, 0) });
        }
    }
    // The whole range is reported, since the set edited before loses its highlight and its row is
    // not known here.
    if (!rows.empty())
        emit dataChanged(index(0, 0), index(int(rows.size()) - 1, 0), { HighlightedRole });
}

void TextureSetsView::Impl_::onAllClicked()
{
    // With two or more used sets this also ends a running solo, because more than one set is then
    // shown when the core signals.
    if (core)
        core->setMaterialsMaskFlag(materialUids, PaintViewerCore::kMaskShown, true);
}

void TextureSetsView::Impl_::onHideAllClicked()
{
    if (core)
        core->setMaterialsMaskFlag(materialUids, PaintViewerCore::kMaskShown, false);
}

void TextureSetsView::Impl_::onInvertClicked()
{
    if (!core)
        return;
    // The sets get differing values, so they are written one by one instead of through the list
    // call.
    for (quint64 uid : materialUids)
        core->setMaterialMaskFlag(
            uid, PaintViewerCore::kMaskShown, !(core->materialMaskFlags(uid) & PaintViewerCore::kMaskShown));
}

// Changes just the HideEnabledZones bit and carries the other list options over. Edition mode
// clears the bit and any other mode sets it.
void TextureSetsView::Impl_::onUIModeChanged()
{
    updateEnablement();
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    const bool editionMode = !gui || gui->uiMode() == K7MainWindow::EDITION_MODE;
    int options = listView->options();
    options = editionMode ? options & ~ListView::HideEnabledZones : options | ListView::HideEnabledZones;
    listView->setOptions(options);
}

// The mode is stored for rows made later, which get it in setupItemWidget(), and pushed to the
// rows that exist now.
void TextureSetsView::Impl_::onChangeVisibilityMode(int mode)
{
    descriptionMode = mode;
    listView->forEachWidget(
        [mode](QWidget* row) { QMetaObject::invokeMethod(row, "setVisibilityMode", Q_ARG(int, mode)); });
}

// Replaces the selection in the application state, so an empty list selection empties that one
// too.
void TextureSetsView::Impl_::onListSelectionChanged(const std::vector<QWidget*>& selection)
{
    K7AppState::MaterialHandles handles;
    for (QWidget* widget : selection)
        if (auto* row = qobject_cast<AbstractDataView*>(widget))
            handles.append(K7AppState::materialHandle(row->data()));
    K7AppState::instance()->setSelectedMaterials(handles);
}

// ---- view ----

TextureSetsView::TextureSetsView(PaintViewerCore* core, QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this, core))
{
    setWindowTitle(tr("Texture Set List"));
    setObjectName(QStringLiteral("TextureSetsView"));
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    // Without a GUI application the view stays undocked and hears of no mode changes.
    if (gui) {
        gui->addDockWidget(Qt::LeftDockWidgetArea, this, K7MainWindow::EDITION_MODE | K7MainWindow::VISUALISATION_MODE,
            QIcon(QStringLiteral("style:ImagesGUI/dock_txtset_list.svg")), 0);
        connect(gui, &K7GuiApplication_::uiModeChanged, impl_.get(), &Impl_::onUIModeChanged);
    }
    if (core) {
        connect(core, &PaintViewerCore::materialsMaskUpdated, impl_.get(), &Impl_::onMaterialsMaskUpdated);
        connect(core, &PaintViewerCore::editionStateChanged, this, &AbstractDataView::reloadData);
    }
}

// QWidget deletes its children only after the members are destroyed, so without the explicit
// delete the list would for a while point at an impl_ that is gone.
TextureSetsView::~TextureSetsView()
{
    // The list and its rows go before the model and row maker they ask.
    delete impl_->listView;
}

// Rows that exist already keep their widgets; the new factory serves the rows created from now on.
void TextureSetsView::setRowFactory(RowFactory factory)
{
    rowFactory() = std::move(factory);
}

void TextureSetsView::setReassignDialog(ReassignDialog dialog)
{
    reassignDialog() = std::move(dialog);
}

void TextureSetsView::updateFromData(const Object& object)
{
    impl_->reload(object);
}

// Enablement is worked out from the application state's document, not from the emptied rows.
void TextureSetsView::clearData()
{
    impl_->clear();
    impl_->updateEnablement();
}

bool TextureSetsView::isSoloActive() const
{
    return impl_->solo->isSoloActive();
}

int TextureSetsView::watchMode() const
{
    return 1;
}

void TextureSetsView::enterEvent(QEvent* event)
{
    AbstractDataView::enterEvent(event);
    Style::focusOnPointerEntry(impl_->listView);
}

TextureSetsView* createTextureSetsView(PaintViewerCore* core)
{
    auto* view = new TextureSetsView(core);
    view->setEnabled(false);
    return view;
}

void installTextureSetListPanel()
{
    installRemappingDialog();
    PaintEditorPanels& panels = PaintEditorPanels::installed();
    // The lambdas run when the panels are made, so the undo stack is looked up at that moment and
    // not at installation.
    panels.createTextureSetList = [](PaintViewerCore* core) -> QWidget* { return createTextureSetsView(core); };
    panels.createTextureSetController
        = [](QWidget*) -> QObject* { return new TextureSetsController(K7AppState::instance()->undoStack()); };
}

} // namespace Qvx
