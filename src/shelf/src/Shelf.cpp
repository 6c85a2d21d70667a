/*
 * Runs the shelf: a list of named queries beside one resources view that shows the query of the
 * chosen row. The filters live in a list and the rows point into it, so adding, renaming and
 * removing must keep both in step. In the other direction, a query edited in the view is matched
 * back to a row by its hash. Sub-shelves are further views in docks of their own, sharing one undo
 * stack with the main view. Construction adds the built-in queries, docks the shelf and then
 * restores saved queries and sub-shelves; closing a project and destruction write them back.
 */
#include "shelf/src/Shelf.h"

#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7MainWindow.h"
#include "k7widgets/src/UniqueNameValidator.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resourcesdb/src/Query.h"
#include "resourcesview/src/ResourcesFilter.h"
#include "resourcesview/src/ResourcesView.h"
#include "shelf/src/ImportDialog.h"
#include "shelf/src/ShelfResourcesviewDelegate.h"
#include "shelf/src/ShelfSettings.h"
#include "utils/src/FilePaths.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QUndoStack>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <list>
#include <vector>

namespace Qvx {

namespace {

QString trShelf(const char* text)
{
    return QCoreApplication::translate("Qvx::Shelf", text);
}

const QPixmap& emptyTabPixmap()
{
    static const QPixmap pixmap = [] {
        QPixmap transparent(16, 16);
        transparent.fill(Qt::transparent);
        return transparent;
    }();
    return pixmap;
}

// Hands every editor it creates to a hook, so the selector's name editors get their validator.
class EditorTweaker : public QStyledItemDelegate
{
public:
    using Hook = std::function<void(QWidget*, const QModelIndex&)>;
    EditorTweaker(Hook hook, QObject* parent)
        : QStyledItemDelegate(parent)
        , hook_(std::move(hook))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The hook runs each time an editor is opened, so it sees the rows as they are at that
        // moment and not as they were at start.
        if (hook_)
            hook_(editor, index);
        return editor;
    }

private:
    Hook hook_;
};

// Both texts stay untranslated here. The label is translated when the row is added and is compared
// in its raw form with kCurrentAtStart.
struct BuiltInTab
{
    const char* label;
    const char* query;
};

// The order here is the order of the rows. "All" has to stay first, since onHide() spares row 0
// and onEventPosted() falls back to it. "Textures" and "Hard Surfaces" name the same folder, once
// with a leading minus and once without, so a change of that folder concerns both.
const BuiltInTab kBuiltInTabs[] = {
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "All"), "" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Project"), "s:project=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Alphas"), "u:alpha=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Grunges"), "grunge!" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Procedurals"), "u:procedural=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Textures"), "u:texture= p:-/quarvex/textures/Hard\\ Surface/^" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Hard Surfaces"), "u:texture= p:/quarvex/textures/Hard\\ Surface/^" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Skin"), "skin organic u:basematerial!,smartmaterial!" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Filters"), "u:filter=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Brushes"), "u:brush=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Particles"), "u:particle=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Tools"), "u:tool=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Materials"), "u:basematerial=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Smart materials"), "u:smartmaterial=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Smart masks"), "u:smartmask=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Environments"), "u:environment=" },
    { QT_TRANSLATE_NOOP("Qvx::Shelf", "Color profiles"), "u:colorlut=" },
};
// Has to equal one of the raw labels above, otherwise the constructor makes no row current.
const char kCurrentAtStart[] = "Materials";

// The type asked for must be exactly the one addFilter() stored, const included; a QVariant
// holding another pointer type would give null here.
const ResourcesFilter* filterOf(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).value<const ResourcesFilter*>() : nullptr;
}

// The editable flag doubles as the mark of a user's own query. It decides what may be renamed or
// deleted, what onHide() leaves visible and what saveFilters() writes.
bool isSavedQuery(const QListWidgetItem* item)
{
    return item->flags() & Qt::ItemIsEditable;
}

} // namespace

// State and behaviour behind Shelf. It is a QObject so that it can be the context of the
// connections, which then end when it is destroyed. The form's widgets belong to the Shelf's
// widget tree and are only pointed at.
class Shelf::Impl_ : public QObject
{
public:
    explicit Impl_(Shelf* owner);
    ~Impl_() override;

    void buildForm();
    const ResourcesFilter* addFilter(const ResourcesFilter& filter, bool editable, const QIcon& icon = QIcon());
    void addBuiltInFilter(const QString& query, const QString& label);
    ResourcesView* createView(const ResourcesFilter& filter);
    QSet<QString> filterNames(int leftOut) const;
    void removeFilter(int row);

    void selectView(int row);
    void itemEdited(QListWidgetItem* item);
    void onEdited(bool modified);
    void onHide(bool checked);
    void onCollapse(bool checked);
    void showContextMenu();
    void onEventPosted(const K7Event* event);
    void onCanUndoChanged(bool canUndo);
    void onUndo();
    void onProjectOpened();
    void onProjectClosed();

    static ResourcesFilter newQueryFilter(const ResourcesFilter& filter, bool generateName);
    void saveNewQuery();
    void createSubShelf();
    void addSubShelf(const ResourcesFilter& filter, const QString& uid);
    void restoreFilters();
    void saveFilters();

    Shelf* shelf;
    QSplitter* splitter = nullptr;
    QWidget* queries = nullptr;
    QWidget* shelfButtons = nullptr;
    QHBoxLayout* shelfButtonsLayout = nullptr;
    QToolButton* collapse = nullptr;
    QToolButton* instantiate = nullptr;
    QToolButton* save = nullptr;
    QToolButton* hideDefaultPresets = nullptr;
    QToolButton* importResources = nullptr;
    QListWidget* selector = nullptr;
    QStackedWidget* stack = nullptr;
    QWidget* undoActionWidget = nullptr;
    QLabel* undoActionText = nullptr;
    QToolButton* undoButton = nullptr;
    QToolButton* closeUndo = nullptr;

    // Shared by the delegates of the main view and the sub-shelves. It is destroyed after the
    // destructor's body, in which those views are deleted.
    std::unique_ptr<QUndoStack> undoStack;
    QPointer<ResourcesView> view;
    // A list: every row's item points at its filter, which must stay where it is while others come and go.
    std::list<ResourcesFilter> filters;
    // A sub-shelf can vanish when its dock is closed. Its entry then turns null and stays in the
    // vector, so loops have to skip null entries.
    std::vector<QPointer<ResourcesView>> subShelfViews;
    QPointer<QAction> createSubShelfAction;
    QPointer<QDockWidget> dock;
};

Shelf::Impl_::Impl_(Shelf* owner)
    : shelf(owner)
{
    // Comes first because the connections below use the widgets it creates.
    buildForm();
    undoActionWidget->hide();
    connect(K7AppState::instance(), &K7AppState::eventPosted, this, [this](const K7Event* event) {
        onEventPosted(event);
    });

    undoStack = std::make_unique<QUndoStack>();
    // Only the latest command can be undone, which is what the undo bar offers. QUndoStack accepts
    // a limit only while it is empty, so this precedes any push.
    undoStack->setUndoLimit(1);
    connect(undoStack.get(), &QUndoStack::canUndoChanged, this, [this](bool canUndo) { onCanUndoChanged(canUndo); });
    connect(undoButton, &QToolButton::pressed, this, [this] { onUndo(); });
    // Closing the bar only hides it; the command stays on the stack.
    connect(closeUndo, &QToolButton::pressed, undoActionWidget, &QWidget::hide);

    // The process keeps one settings page, which the preferences dialog holds to the end: never deleted here.
    (void)ShelfSettings_::instance();

    connect(selector, &QListWidget::currentRowChanged, this, [this](int row) { selectView(row); });
    // Needed besides currentRowChanged: a click on the row that is already current changes no row,
    // yet has to bring its query back after the user has altered the one in the view.
    connect(selector, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { selectView(selector->row(item)); });
    connect(selector, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { itemEdited(item); });
    selector->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(selector, &QListWidget::customContextMenuRequested, this, [this] { showContextMenu(); });
    selector->setItemDelegate(new EditorTweaker(
        [this](QWidget* editor, const QModelIndex& index) {
            auto* line = qobject_cast<QLineEdit*>(editor);
            if (!line)
                return;
            auto* validator = new UniqueNameValidator(line);
            // The edited row's own name is left out, so leaving it unchanged remains valid. The
            // validator is owned by the editor and goes with it.
            validator->setNames(filterNames(index.row()));
            line->setValidator(validator);
        },
        selector));

    // One action serves both the button and the selector's menu, so it is owned here and not by a
    // menu.
    createSubShelfAction = new QAction(trShelf("Create sub-shelf"), this);
    connect(createSubShelfAction, &QAction::triggered, this, [this] { createSubShelf(); });
    connect(instantiate, &QToolButton::clicked, createSubShelfAction, &QAction::trigger);

    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    connect(collapse, &QToolButton::clicked, this, [this](bool checked) { onCollapse(checked); });
    connect(importResources, &QToolButton::clicked, this, [] { showImportDialog({}); });
    connect(hideDefaultPresets, &QToolButton::clicked, this, [this](bool checked) { onHide(checked); });
}

Shelf::Impl_::~Impl_()
{
    // Queries and sub-shelves made while no project was open would be lost otherwise.
    saveFilters();
    // Follows saveFilters(), which still reads the sub-shelves' filters and object names. Views
    // already gone are null, and deleting null does nothing.
    for (const QPointer<ResourcesView>& sub : subShelfViews)
        delete sub.data();
    delete view.data();
}

void Shelf::Impl_::buildForm()
{
    shelf->resize(574, 332);
    shelf->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // These texts use the translation context "Shelf", unlike trShelf(), which uses "Qvx::Shelf".
    const auto translated = [](const char* text) { return QCoreApplication::translate("Shelf", text); };
    shelf->setWindowTitle(translated("Preset"));
    auto* verticalLayout = new QVBoxLayout(shelf);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    splitter = new QSplitter(Qt::Horizontal, shelf);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(2);
    splitter->setChildrenCollapsible(false);
    verticalLayout->addWidget(splitter);
    verticalLayout->setStretch(0, 1);

    // Being created with the splitter as parent makes this its first pane, and the stack below the
    // second. The stretch factors and the sizes set in restoreFilters() count on that order.
    queries = new QWidget(splitter);
    queries->setObjectName(QStringLiteral("queries"));
    auto* queriesLayout = new QVBoxLayout(queries);
    queriesLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    queriesLayout->setSpacing(1);
    queriesLayout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout();
    header->setObjectName(QStringLiteral("header_layout"));
    header->setSpacing(0);
    header->setContentsMargins(0, 0, 0, 0);
    queriesLayout->addLayout(header);
    shelfButtons = new QWidget(queries);
    shelfButtons->setObjectName(QStringLiteral("shelf_buttons"));
    header->addWidget(shelfButtons);
    header->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    shelfButtonsLayout = new QHBoxLayout(shelfButtons);
    shelfButtonsLayout->setObjectName(QStringLiteral("shelf_buttons_layout"));
    shelfButtonsLayout->setSpacing(0);
    shelfButtonsLayout->setContentsMargins(0, 0, 0, 0);
    // Buttons stand in the order of the calls below. "collapse" comes first, the place to which
    // onCollapse() returns it.
    const auto button = [&](const char* name, const char* toolTip) {
        auto* made = new QToolButton(shelfButtons);
        made->setObjectName(QString::fromLatin1(name));
        made->setToolTip(translated(toolTip));
        shelfButtonsLayout->addWidget(made);
        return made;
    };
    collapse = button("collapse", "<html><head/><body><p>Shelf presets</p></body></html>");
    collapse->setCheckable(true);
    // Checked means that the list of queries is visible, which is how the form starts.
    collapse->setChecked(true);
    instantiate = button("instantiate",
        "<html><head/><body><p>Create a sub-shelf from current filters. Hold 'Shift' to disable "
        "auto-switch.</p></body></html>");
    save = button("save", "<html><head/><body><p>Save a new shelf preset from curent filters</p></body></html>");
    hideDefaultPresets = button("hide_default_presets", "<html><head/><body><p>Hide default shelf presets</p></body></html>");
    hideDefaultPresets->setCheckable(true);
    importResources = button("import_resources", "<html><head/><body><p>Import resources</p></body></html>");

    selector = new QListWidget(queries);
    selector->setObjectName(QStringLiteral("selector"));
    selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    selector->setResizeMode(QListView::Adjust);
    queriesLayout->addWidget(selector);

    stack = new QStackedWidget(splitter);
    stack->setObjectName(QStringLiteral("stack"));
    stack->setFrameShape(QFrame::StyledPanel);

    // Sits below the splitter, which alone has a stretch, so showing the bar takes only the height
    // it needs.
    undoActionWidget = new QWidget(shelf);
    undoActionWidget->setObjectName(QStringLiteral("undoActionWidget"));
    verticalLayout->addWidget(undoActionWidget);
    auto* undoLayout = new QHBoxLayout(undoActionWidget);
    undoLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    undoLayout->setSpacing(2);
    undoLayout->setContentsMargins(2, 0, 2, 0);
    undoLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    undoActionText = new QLabel(QStringLiteral("undoText"), undoActionWidget);
    undoActionText->setObjectName(QStringLiteral("undoActionText"));
    undoLayout->addWidget(undoActionText);
    undoButton = new QToolButton(undoActionWidget);
    undoButton->setObjectName(QStringLiteral("undoButton"));
    undoButton->setText(translated("Undo-it"));
    undoLayout->addWidget(undoButton);
    undoLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    closeUndo = new QToolButton(undoActionWidget);
    closeUndo->setObjectName(QStringLiteral("closeUndo"));
    undoLayout->addWidget(closeUndo);
}

// Names of the filters in the selector except that of row `leftOut`; -1 matches no row and so
// leaves none out.
QSet<QString> Shelf::Impl_::filterNames(int leftOut) const
{
    QSet<QString> names;
    for (int row = 0; row < selector->count(); ++row)
        if (row != leftOut)
            if (const ResourcesFilter* filter = filterOf(selector->item(row)))
                names.insert(filter->name());
    return names;
}

const ResourcesFilter* Shelf::Impl_::addFilter(const ResourcesFilter& filter, bool editable, const QIcon& icon)
{
    // The new filter has no row yet, so filterNames(-1) does not count it and its name is compared
    // only with the others. The row takes its text from the stored name, which may differ from the
    // one passed in.
    ResourcesFilter& stored = filters.emplace_back(filter);
    stored.setName(makeUniqueName(filter.name(), filterNames(-1)));
    auto* item = new QListWidgetItem(icon.isNull() ? QIcon(emptyTabPixmap()) : icon, stored.name());
    // The row keeps the address of the list element. The element must therefore not be destroyed
    // before the row is gone, an order that removeFilter() observes.
    item->setData(Qt::UserRole, QVariant::fromValue<const ResourcesFilter*>(&stored));
    if (editable)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    {
        // The item's text is its filter's name already.
        const QSignalBlocker blocker(selector);
        selector->addItem(item);
    }
    return &stored;
}

void Shelf::Impl_::addBuiltInFilter(const QString& query, const QString& label)
{
    const ResourcesFilter* stored = addFilter(ResourcesFilter(label, QStringList { query }), false);
    // Only the first call gets past this point: it creates the single main view, and the
    // connections below are made just once. Later calls merely add a row.
    if (view)
        return;
    view = createView(*stored);
    stack->addWidget(view);
    // Nothing to save until the view reports an edited query.
    save->setEnabled(false);
    connect(save, &QToolButton::clicked, this, [this] { saveNewQuery(); });
    connect(view, &ResourcesView::edited, this, [this](bool modified) { onEdited(modified); });
}

// Used for the main view and the sub-shelves, so presets deleted or updated in either end up on
// the one undo stack. The view has no parent yet; the caller places it in the stack or in a dock.
ResourcesView* Shelf::Impl_::createView(const ResourcesFilter& filter)
{
    auto* made = new ResourcesView(filter);
    made->setDelegate(new ShelfResourcesviewDelegate(undoStack.get()));
    made->setIconSize(ResourcesView::MediumIcons);
    return made;
}

void Shelf::Impl_::removeFilter(int row)
{
    QListWidgetItem* item = selector->item(row);
    if (!item)
        return;
    // Read before the row is deleted, because the pointer is stored in the row.
    const ResourcesFilter* filter = filterOf(item);
    {
        // Taking the current row moves the selection on, which would switch the view halfway
        // through the removal.
        const QSignalBlocker blocker(selector);
        delete selector->takeItem(row);
    }
    // Compares addresses and not contents, so another filter with the same query stays.
    filters.remove_if([filter](const ResourcesFilter& each) { return &each == filter; });
    // Moves to the row that slid into the gap, or to the new last one. With 20 rows, removing row
    // 17 selects min(18, 17) = 17 and removing row 19 selects min(18, 19) = 18. selectView() is
    // called as well, because setCurrentRow() emits nothing if that row had already become current
    // while signals were blocked.
    selector->setCurrentRow(std::min(selector->count() - 1, row));
    selectView(selector->currentRow());
}

void Shelf::Impl_::selectView(int row)
{
    // For row -1, which means no current row, item() returns null, filterOf() passes the null on
    // and the view keeps its filter.
    const ResourcesFilter* filter = filterOf(selector->item(row));
    if (!filter || !view)
        return;
    view->setFilter(filter->derived());
    view->setWindowTitle(filter->name());
}

void Shelf::Impl_::itemEdited(QListWidgetItem* item)
{
    const ResourcesFilter* stored = filterOf(item);
    if (!stored)
        return;
    // The row holds a pointer to const, so the element is looked up in the list to get one that
    // can be renamed.
    auto it = std::find_if(filters.begin(), filters.end(), [stored](const ResourcesFilter& each) { return &each == stored; });
    if (it == filters.end())
        return;
    it->setName(item->text());
    // The view switches to the renamed query, so its title matches the new name.
    if (view) {
        view->setFilter(it->derived());
        view->setWindowTitle(it->name());
    }
}

// Keeps the save button and the highlighted row in line with the query now in the view. A query
// equal to an existing row's has nothing to save, even if it was reported as modified.
void Shelf::Impl_::onEdited(bool modified)
{
    save->setEnabled(modified);
    selector->clearSelection();
    if (!view)
        return;
    // Only the hash of the query is compared, so a differing name does not matter. The first
    // matching row wins, and built-in rows come before saved ones.
    const uint shown = view->currentFilter().queryHash();
    for (int row = 0; row < selector->count(); ++row) {
        QListWidgetItem* item = selector->item(row);
        const ResourcesFilter* filter = filterOf(item);
        if (filter && filter->queryHash() == shown) {
            save->setEnabled(false);
            const QSignalBlocker blocker(selector);
            item->setSelected(true);
            break;
        }
    }
}

void Shelf::Impl_::onHide(bool checked)
{
    // Starts at 1 so that the first row, "All", remains reachable when the other built-in queries
    // are hidden.
    for (int row = 1; row < selector->count(); ++row) {
        QListWidgetItem* item = selector->item(row);
        if (!isSavedQuery(item))
            item->setHidden(checked);
    }
}

// The button lives inside the panel it hides, so on collapsing it moves into the view's header,
// where it can still be clicked. On expanding it goes back to the first place.
void Shelf::Impl_::onCollapse(bool checked)
{
    queries->setVisible(checked);
    if (checked)
        shelfButtonsLayout->insertWidget(0, collapse);
    else if (view)
        view->insertHeaderWidget(collapse);
    // A widget moved to another parent stays hidden until shown again.
    collapse->show();
}

void Shelf::Impl_::showContextMenu()
{
    QListWidgetItem* item = selector->currentItem();
    if (!item)
        return;
    QMenu menu;
    menu.setObjectName(QStringLiteral("shelf_selector_menu"));
    menu.addAction(createSubShelfAction);
    QAction* rename = menu.addAction(QStringLiteral("Rename"));
    menu.addSeparator();
    QAction* remove = menu.addAction(trShelf("Delete"));
    rename->setEnabled(isSavedQuery(item));
    remove->setEnabled(isSavedQuery(item));
    // Returns null if the menu is dismissed, which matches neither branch below. "Create
    // sub-shelf" matches neither as well, as it acts through its own connection.
    QAction* chosen = menu.exec(QCursor::pos());
    // The menu's loop may have run anything: the row is looked up again.
    const int row = selector->row(item);
    if (row < 0)
        return;
    if (chosen == rename)
        selector->editItem(item);
    else if (chosen == remove)
        removeFilter(row);
}

// Answers a request to show certain resources by putting together a query that finds them and then
// selecting them in the view.
void Shelf::Impl_::onEventPosted(const K7Event* event)
{
    auto* select = dynamic_cast<const SelectResourcesEvent*>(event);
    if (!select || !view)
        return;
    {
        // Makes "All" current without letting selectView() load its query, as the view gets its
        // own filter below.
        const QSignalBlocker blocker(selector);
        selector->setCurrentRow(0);
    }
    view->clearSelection();
    QString name;
    QStringList queryTexts;
    // A single resource is shown among others of its usages. Any other number is listed by label,
    // narrowed to the context of the last resource if it has one.
    if (select->resources.size() == 1) {
        const int usages = int(select->resources.first()->usage());
        // Tests the 19 bits from 1 to 0x40000 one by one. A usage value of 5 adds two queries, one
        // for bit 1 and one for bit 4.
        for (int bit = 1; bit <= 0x40000; bit <<= 1)
            if (usages & bit)
                queryTexts << ResourcesDB::usagesQuery(bit);
    } else {
        name = QCoreApplication::translate("Qvx::Shelf::Impl_", "Imported resources");
        QStringList labels;
        for (AbstractResource* resource : select->resources)
            labels << resource->label();
        queryTexts << ResourcesDB::namesQuery(labels);
        if (!select->resources.isEmpty())
            if (ResourceContext* context = select->resources.last()->context())
                queryTexts << ResourcesDB::locationQuery(context->fullName());
    }
    ResourcesFilter filter(name, queryTexts);
    // Applies to the single resource, whose name was left empty above.
    if (name.isEmpty())
        filter.setName(defaultFilterName(filter));
    // The filter is set before the selection, so that the selection is made on the view's new
    // contents.
    view->setFilter(filter);
    view->selectResources(select->resources);
}

void Shelf::Impl_::onCanUndoChanged(bool canUndo)
{
    // Only ever shows the bar; hiding it is up to onUndo() and the close button.
    if (!canUndo)
        return;
    undoActionText->setText(undoStack->undoText());
    undoActionWidget->show();
}

void Shelf::Impl_::onUndo()
{
    undoStack->undo();
    undoActionWidget->hide();
}

// Shelf locations are locked while a project is open and released by onProjectClosed().
void Shelf::Impl_::onProjectOpened()
{
    ShelfSettings_::instance()->setLocationsEditable(false);
}

void Shelf::Impl_::onProjectClosed()
{
    ShelfSettings_::instance()->setLocationsEditable(true);
    saveFilters();
}

// Gives a filter the name it is to be kept under: a generated one or its own, and "New query" if
// that turns out empty.
ResourcesFilter Shelf::Impl_::newQueryFilter(const ResourcesFilter& filter, bool generateName)
{
    QString name = generateName ? defaultFilterName(filter) : filter.name();
    if (name.isEmpty())
        name = QStringLiteral("New query");
    return filter.normalized(name, false);
}

void Shelf::Impl_::saveNewQuery()
{
    if (!view)
        return;
    addFilter(newQueryFilter(view->currentFilter(), true), true);
    const int last = selector->count() - 1;
    // Making the row current also loads the stored query into the view through currentRowChanged.
    // The editor is then opened so that the generated name can be replaced at once.
    selector->setCurrentRow(last);
    selector->editItem(selector->item(last));
}

void Shelf::Impl_::createSubShelf()
{
    // An enabled save button means that the query matches no row, so a name is generated;
    // otherwise the filter's own name is kept.
    if (view)
        addSubShelf(newQueryFilter(view->currentFilter(), save->isEnabled()), QString());
}

// An empty uid stands for a sub-shelf the user has just asked for, a given one for a sub-shelf
// being restored. The uid becomes the view's object name, which saveFilters() writes out again, so
// it stays the same from one run to the next.
void Shelf::Impl_::addSubShelf(const ResourcesFilter& filter, const QString& uid)
{
    ResourcesView* sub = createView(filter);
    sub->setObjectName(uid.isEmpty() ? QUuid::createUuid().toString() : uid);
    sub->setWindowTitle(filter.name());
    subShelfViews.emplace_back(sub);
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    QDockWidget* subDock = gui ? gui->addDockWidget(Qt::BottomDockWidgetArea, sub, K7MainWindow::EDITION_MODE,
                                     QIcon(QStringLiteral("style:shelf/icons/sub_shelf_tab.svg")), 0)
                               : nullptr;
    // Without a dock the view is still in subShelfViews, so it is saved and finally deleted like
    // the others.
    if (!subDock)
        return;
    // Only a new sub-shelf is placed beside the shelf: floating if the shelf floats, otherwise as
    // a tab with it. Holding Shift skips raising it, so the present tab stays in front.
    if (uid.isEmpty()) {
        if (dock && dock->isFloating())
            subDock->setFloating(true);
        else if (dock)
            gui->mainWindow()->tabifyDockWidget(dock, subDock);
        if (!QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)) {
            subDock->show();
            subDock->raise();
            subDock->setFocus(Qt::OtherFocusReason);
        }
    }
    subDock->show();
    // Closing the dock deletes it together with the view inside. The sub-shelf is then missing
    // from the next save and does not come back.
    subDock->setAttribute(Qt::WA_DeleteOnClose);
    subDock->toggleViewAction()->setText(
        QCoreApplication::translate("Qvx::Shelf::Impl_", "Sub-shelf %1").arg(subDock->windowTitle().trimmed()));
}

// Counterpart of saveFilters(), with the same keys. An entry with a "window-uid" becomes a
// sub-shelf, any other an editable row.
void Shelf::Impl_::restoreFilters()
{
    QSettings settings(shelfIniPath(), QSettings::IniFormat);
    const int count = settings.beginReadArray(QStringLiteral("filters"));
    for (int index = 0; index < count; ++index) {
        settings.setArrayIndex(index);
        const QString name = settings.value(QStringLiteral("name")).toString();
        const QString query = settings.value(QStringLiteral("query")).toString();
        const QString uid = settings.value(QStringLiteral("window-uid")).toString();
        const ResourcesFilter filter(name, query, AbstractResource::Usages());
        if (!uid.isEmpty())
            addSubShelf(filter, uid);
        else
            addFilter(filter, true);
    }
    settings.endArray();
    // Follows the loop because the width is measured from the rows, restored ones included.
    splitter->setSizes({ selector->sizeHintForColumn(0) + 16, 1 });
}

void Shelf::Impl_::saveFilters()
{
    QSettings settings(shelfIniPath(), QSettings::IniFormat);
    // The file is rewritten as a whole. Without this, entries of a formerly longer array would
    // stay behind, and keys that are not written below do not survive a save.
    settings.clear();
    settings.beginWriteArray(QStringLiteral("filters"));
    int index = 0;
    const auto write = [&settings](const ResourcesFilter& filter) {
        if (filter.fullQuery().isEmpty())
            return;
        settings.setValue(QStringLiteral("name"), filter.name());
        settings.setValue(QStringLiteral("query"), filter.fullQuery());
    };
    for (int row = 0; row < selector->count(); ++row) {
        QListWidgetItem* item = selector->item(row);
        if (!isSavedQuery(item))
            continue;
        // The index runs on through both loops, so rows and sub-shelves share one array: two saved
        // queries and one sub-shelf take the indices 0, 1 and 2.
        settings.setArrayIndex(index++);
        // Can be dereferenced because addFilter() gives a row its filter before it enters the
        // selector.
        write(*filterOf(item));
    }
    for (const QPointer<ResourcesView>& sub : subShelfViews) {
        if (!sub)
            continue;
        settings.setArrayIndex(index++);
        write(sub->assignedFilter());
        settings.setValue(QStringLiteral("window-uid"), sub->objectName());
    }
    settings.endArray();
}

Shelf::Shelf(QWidget* parent)
    : StylableWidget(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    setObjectName(QStringLiteral("shelf"));
    setWindowTitle(trShelf("Shelf"));
    // The first pass creates the view, so by the time the start row is made current, selectView()
    // has a view to load it into.
    for (const BuiltInTab& tab : kBuiltInTabs) {
        impl_->addBuiltInFilter(QString::fromLatin1(tab.query), trShelf(tab.label));
        if (qstrcmp(tab.label, kCurrentAtStart) == 0)
            impl_->selector->setCurrentRow(impl_->selector->count() - 1);
    }
    // Done before restoreFilters(), so the shelf's dock joins the main window ahead of those of
    // the restored sub-shelves. Without a GUI application `dock` stays null.
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        impl_->dock = gui->addDockWidget(Qt::BottomDockWidgetArea, this, K7MainWindow::EDITION_MODE,
            QIcon(QStringLiteral("style:shelf/icons/shelf_tab.svg")), 0);
    impl_->restoreFilters();
    K7CoreApplication_* core = K7CoreApplication_::instance();
    // With impl_ as the context, these connections end when it is destroyed, although the
    // application object lives on.
    connect(core, &K7CoreApplication_::projectOpened, impl_.get(), [this] { impl_->onProjectOpened(); });
    connect(core, &K7CoreApplication_::projectAboutToClose, impl_.get(), [this] { impl_->onProjectClosed(); });
    addImportResourcesAction(this);
}

// impl_ goes before the base class deletes the child widgets, which matters because its destructor
// still reads the selector in saveFilters(). Defined here since Impl_ is complete only in this
// file.
Shelf::~Shelf() = default;

QString Shelf::shelfIniPath()
{
    return QDir(documentsLocation(1)).filePath(QStringLiteral("shelf.ini"));
}

// Suggests a name from the label of the first query and the last part of the last term that has
// one. A label "Textures" and a term text "/quarvex/textures/Wood/" give "Textures - Wood".
QString Shelf::defaultFilterName(const ResourcesFilter& filter)
{
    if (filter.queryCount() == 0)
        return QString();
    QString candidate;
    const ResourcesDB::Query parsed(filter.fullQuery());
    // Searches from the end, so the term added last counts. A text of slashes alone yields no part
    // and the search moves on. The break leaves only the inner loop; the test for an empty
    // candidate ends the outer one.
    for (auto group = parsed.groups.rbegin(); group != parsed.groups.rend() && candidate.isEmpty(); ++group) {
        for (auto term = group->terms.rbegin(); term != group->terms.rend(); ++term) {
            if (term->text.isEmpty())
                continue;
            const QStringList parts = term->text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            if (!parts.isEmpty()) {
                candidate = parts.last();
                break;
            }
        }
    }
    // Empty parts are left out, so no stray " - " appears. If both are empty the result is empty
    // too, and newQueryFilter() then supplies its own name.
    QStringList named;
    for (const QString& part : { filter.query(0).label, candidate })
        if (!part.isEmpty())
            named << part;
    return named.join(QStringLiteral(" - "));
}

} // namespace Qvx
