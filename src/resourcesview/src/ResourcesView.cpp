/*
 * Shows a grid of resources next to an editor that narrows it by folders, usages or typed text.
 * The working filter ends in two special terms: the editor's text query at -2 and the search field
 * at -1; the terms before them form the fixed base query. Editor and search changes pass through
 * refresh, which sets the model's name filter, while changes to the fixed terms go through rebase,
 * which resets the base query first. applyFilter has to run before either, as it creates those two
 * terms. The reference filter is kept aside for reset and for telling whether the filter was
 * edited.
 */
#include "resourcesview/src/ResourcesView.h"

#include "k7widgets/src/StyleProperties.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "resourcesdb/src/Query.h"
#include "resourcesview/src/QueryItems.h"
#include "resourcesview/src/ResourceClickActivation.h"
#include "resourcesview/src/ResourceListModel.h"
#include "resourcesview/src/ResourceListView.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// Role under which the folder model hands out a folder's path; both the query built from a
// selection and the restored selection read it.
constexpr int kFolderRole = Qt::UserRole + 1;

// The icon size and the grid cell around it. Cells are 4 pixels wider than the icon and 10, 14 or
// 20 pixels higher.
struct SizeRow
{
    QSize icon;
    QSize cell;
};
// The row number is the size mode taken by setIconSize, so the order must match the actions made
// in the constructor.
const SizeRow kSizes[] = {
    { { 32, 32 }, { 36, 42 } },
    { { 64, 64 }, { 68, 78 } },
    { { 128, 128 }, { 132, 148 } },
};

QToolButton* toolButton(QWidget* parent, const char* name, const QString& toolTip, bool checkable = false)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(toolTip);
    button->setCheckable(checkable);
    return button;
}

QString htmlToolTip(const char* text)
{
    return QStringLiteral("<html><head/><body><p>%1</p></body></html>").arg(QString::fromLatin1(text));
}

// Places the size button in the grid's top right corner, left of the scroll bar when it shows.
class SizeButtonPlacer : public QObject
{
public:
    // Parented to the grid, so it is destroyed along with it; it only borrows the button.
    SizeButtonPlacer(QAbstractScrollArea* grid, QWidget* button)
        : QObject(grid)
        , grid_(grid)
        , button_(button)
    {
        grid->installEventFilter(this);
        grid->verticalScrollBar()->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((watched == grid_ && type == QEvent::Resize)
            || (watched == grid_->verticalScrollBar() && (type == QEvent::Show || type == QEvent::Hide)))
            place();
        // The events are only observed: returning false lets the grid and the scroll bar handle
        // them as usual.
        return false;
    }
    void place()
    {
        const QScrollBar* bar = grid_->verticalScrollBar();
        const int barWidth = bar->isVisible() ? bar->width() : 0;
        // In a grid 400 wide with a 16-pixel bar, x is 400 - 16 - 28 = 356; the button is 26 wide
        // and ends at 382, 2 pixels before the bar.
        button_->setGeometry(grid_->width() - barWidth - 28, 2, 26, 26);
    }

private:
    QAbstractScrollArea* grid_;
    QWidget* button_;
};

} // namespace

// Holds the widgets, the model and the two filters of one view. It is the context object of the
// connections made in the constructor, so those end when it is destroyed.
class ResourcesView::Impl_ : public QObject
{
    Q_OBJECT

public:
    // The widgets are not made here: the ui pointers stay null until the view calls buildUi.
    Impl_(ResourcesView* q, const ResourcesFilter& filter)
        : model(new ResourceListModel(this, filter.query()))
        , q(q)
    {
    }
    ~Impl_() override { delete delegate; }

    ResourceListModel* model;
    ResourcesViewDelegate* delegate = nullptr;
    ResourcesView* q;
    ResourcesFilter currentFilter;
    ResourcesFilter referenceFilter;
    struct Ui
    {
        QHBoxLayout* headerLayout = nullptr;
        QToolButton* itemEditorButton = nullptr;
        QFrame* queryHeader = nullptr;
        QHBoxLayout* queryHeaderLayout = nullptr;
        QToolButton* reset = nullptr;
        QLineEdit* searchField = nullptr;
        QSplitter* splitter = nullptr;
        QWidget* itemEditor = nullptr;
        QToolButton* pathsButton = nullptr;
        QToolButton* usagesButton = nullptr;
        QToolButton* queryButton = nullptr;
        QToolButton* addQueryItem = nullptr;
        QLabel* editorName = nullptr;
        QStackedWidget* editors = nullptr;
        QTreeView* treeView = nullptr;
        QListView* listView = nullptr;
        QLineEdit* queryView = nullptr;
        QTextEdit* queryManual = nullptr;
        ResourceListView* resources = nullptr;
        ToolButtonMenu* sizeButton = nullptr;
    } ui;
    // Created by the view before buildUi and owned by it as a child widget; the guarded pointer
    // lets refresh check that it is still there.
    QPointer<QueryItemsWidget> queryItems;

    void buildUi()
    {
        auto* vertical = new QVBoxLayout(q);
        vertical->setObjectName(QStringLiteral("verticalLayout"));
        vertical->setSpacing(0);
        vertical->setContentsMargins(0, 0, 0, 0);

        ui.headerLayout = new QHBoxLayout;
        ui.headerLayout->setObjectName(QStringLiteral("header_layout"));
        ui.headerLayout->setSpacing(0);
        ui.itemEditorButton = toolButton(q, "item_editor_button", htmlToolTip("Filter editor"), true);
        ui.headerLayout->addWidget(ui.itemEditorButton);
        ui.queryHeader = new QFrame(q);
        ui.queryHeader->setObjectName(QStringLiteral("query_header"));
        ui.queryHeaderLayout = new QHBoxLayout(ui.queryHeader);
        ui.queryHeaderLayout->setObjectName(QStringLiteral("query_header_layout"));
        ui.queryHeaderLayout->setSpacing(0);
        ui.queryHeaderLayout->setContentsMargins(0, 0, 0, 0);
        ui.reset = toolButton(ui.queryHeader, "reset", htmlToolTip("Reset filters"));
        ui.queryHeaderLayout->addWidget(ui.reset);
        ui.searchField = new QLineEdit(ui.queryHeader);
        ui.searchField->setObjectName(QStringLiteral("search_field"));
        ui.searchField->setPlaceholderText(QStringLiteral("Search..."));
        ui.searchField->setClearButtonEnabled(true);
        ui.searchField->setMinimumWidth(50);
        // The stretch factors of 1000 to 1 give the search field nearly all the spare width,
        // leaving the trailing stretch a sliver.
        ui.queryHeaderLayout->addWidget(ui.searchField, 1000);
        ui.queryHeaderLayout->addStretch(1);
        ui.headerLayout->addWidget(ui.queryHeader, 1);
        vertical->addLayout(ui.headerLayout);

        ui.splitter = new QSplitter(Qt::Horizontal, q);
        ui.splitter->setObjectName(QStringLiteral("splitter"));
        ui.splitter->setOpaqueResize(true);
        ui.splitter->setHandleWidth(2);
        ui.splitter->setChildrenCollapsible(false);
        vertical->addWidget(ui.splitter, 1);

        ui.itemEditor = new QWidget(ui.splitter);
        ui.itemEditor->setObjectName(QStringLiteral("item_editor"));
        auto* editorLayout = new QVBoxLayout(ui.itemEditor);
        editorLayout->setObjectName(QStringLiteral("verticalLayout_4"));
        editorLayout->setSpacing(0);
        editorLayout->setContentsMargins(0, 0, 0, 0);
        auto* buttonsRow = new QHBoxLayout;
        buttonsRow->setObjectName(QStringLiteral("horizontalLayout"));
        buttonsRow->setSpacing(2);
        // Auto-exclusive buttons exclude each other among siblings, so the three page buttons get
        // a parent of their own, apart from the editor's other button.
        auto* pageButtons = new QWidget(ui.itemEditor);
        pageButtons->setObjectName(QStringLiteral("widget"));
        auto* pageButtonsLayout = new QHBoxLayout(pageButtons);
        pageButtonsLayout->setContentsMargins(0, 0, 0, 0);
        ui.pathsButton = toolButton(pageButtons, "paths_button", htmlToolTip("Filter by paths"), true);
        ui.usagesButton = toolButton(pageButtons, "usages_button", htmlToolTip("Filter by usages"), true);
        ui.queryButton = toolButton(pageButtons, "query_button", htmlToolTip("Filter by text query"), true);
        for (QToolButton* button : { ui.pathsButton, ui.usagesButton, ui.queryButton }) {
            button->setAutoExclusive(true);
            pageButtonsLayout->addWidget(button);
        }
        buttonsRow->addWidget(pageButtons);
        buttonsRow->addStretch(1);
        ui.addQueryItem = toolButton(ui.itemEditor, "add_query_item", htmlToolTip("Save current filter"));
        buttonsRow->addWidget(ui.addQueryItem);
        editorLayout->addLayout(buttonsRow);
        ui.editorName = new QLabel(QStringLiteral("Folders "), ui.itemEditor);
        ui.editorName->setObjectName(QStringLiteral("editor_name"));
        ui.editorName->setAutoFillBackground(true);
        ui.editorName->setAlignment(Qt::AlignCenter);
        editorLayout->addWidget(ui.editorName);

        ui.editors = new QStackedWidget(ui.itemEditor);
        ui.editors->setObjectName(QStringLiteral("editors"));
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("page"));
        ui.treeView = new QTreeView(page);
        ui.treeView->setObjectName(QStringLiteral("tree_view"));
        ui.treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        ui.treeView->setIndentation(10);
        ui.treeView->setHeaderHidden(true);
        (new QVBoxLayout(page))->addWidget(ui.treeView);
        auto* page2 = new QWidget;
        page2->setObjectName(QStringLiteral("page_2"));
        ui.listView = new QListView(page2);
        ui.listView->setObjectName(QStringLiteral("list_view"));
        ui.listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        (new QVBoxLayout(page2))->addWidget(ui.listView);
        auto* page3 = new QWidget;
        page3->setObjectName(QStringLiteral("page_3"));
        auto* page3Layout = new QVBoxLayout(page3);
        page3Layout->setSpacing(4);
        ui.queryView = new QLineEdit(page3);
        ui.queryView->setObjectName(QStringLiteral("query_view"));
        ui.queryView->setPlaceholderText(QStringLiteral("Search..."));
        ui.queryView->setClearButtonEnabled(true);
        ui.queryManual = new QTextEdit(page3);
        ui.queryManual->setObjectName(QStringLiteral("query_manual"));
        ui.queryManual->setReadOnly(true);
        page3Layout->addWidget(ui.queryView);
        page3Layout->addWidget(ui.queryManual);
        // The order of insertion fixes the page numbers: 0 folders, 1 usages, 2 text. selectPage
        // and restoreEditorSelection rely on them. The pages were made without a parent and get
        // one here.
        for (QWidget* p : { page, page2, page3 }) {
            p->layout()->setContentsMargins(0, 0, 0, 0);
            ui.editors->addWidget(p);
        }
        ui.editors->setCurrentIndex(0);
        editorLayout->addWidget(ui.editors, 1);

        ui.resources = new ResourceListView(ui.splitter);
        ui.resources->setObjectName(QStringLiteral("resources"));
        // Puts the editor at index 0 and the grid at index 1; the stretch factors set in the
        // constructor go by these positions.
        ui.splitter->addWidget(ui.itemEditor);
        ui.splitter->addWidget(ui.resources);
    }

    // --- the working filter ---

    QString fixedQuery() const { return currentFilter.query(0, -3); }
    QString textQuery() const { return currentFilter.termAt(-2).query; }

    // A text is redundant when adding it to the fixed query leaves the written-back form of that
    // query unchanged. Empty text counts as redundant too, which refresh tells apart only for the
    // tool tip.
    bool isRedundant(const QString& text) const
    {
        if (text.isEmpty())
            return true;
        const QString base = fixedQuery();
        return ResourcesDB::Query(base).toString() == ResourcesDB::Query(base + QLatin1Char(' ') + text).toString();
    }

    void applyFilter(const ResourcesFilter& filter)
    {
        // Assignment, unlike the copy constructor, takes over the filter's own default, so no
        // pointer to the caller's object is kept. resetQuery passes this very member, which makes
        // it a harmless self-assignment.
        referenceFilter = filter;
        // Flattening leaves one term, and the two blank ones appended next make [base, text,
        // search]. An empty name keeps the filter's own name.
        currentFilter = filter.flattened(QString(), false);
        currentFilter.appendTerm(QString());
        currentFilter.appendTerm(QString());
        // Comes after the blank terms are in place: clearing a selection calls setTextQuery with
        // an empty string, which then equals the stored text and returns at once.
        clearEditors();
        {
            // The search term is already blank; without the blocker, clearing the field would run
            // refresh an extra time on the old base query.
            const QSignalBlocker blocker(ui.searchField);
            ui.searchField->clear();
        }
        rebase();
        ui.resources->scrollToTop();
    }

    // The grid follows the fixed terms again.
    void rebase()
    {
        model->setBaseQuery(fixedQuery());
        refresh();
        ui.treeView->expandAll();
    }

    // Brings everything that depends on the terms up to date: the model's name filter, the query
    // items, the save button and the reset button. It leaves the base query alone, so a change to
    // a fixed term needs rebase instead.
    void refresh()
    {
        // Text query and search text go to the model as one string, so "ab" and "cd" become "ab
        // cd"; a blank one adds no space.
        model->setNameFilter(currentFilter.query(-2, -1));
        if (queryItems)
            queryItems->setItems(currentFilter, 1);
        const QString text = textQuery();
        if (isRedundant(text)) {
            ui.addQueryItem->setEnabled(false);
            ui.addQueryItem->setToolTip(text.isEmpty()
                    ? ResourcesView::tr("Can't save current filter: the filter is empty. Please select usages, "
                                        "paths or type a text query.")
                    : ResourcesView::tr("Can't save current filter: this filter already exists"));
        } else {
            ui.addQueryItem->setEnabled(true);
            ui.addQueryItem->setToolTip(ResourcesView::tr("Save current filter"));
        }
        // The hash covers the joined, normalised query, so how the text is split into terms makes
        // no difference, while text in the search field does count as a change.
        const bool modified = referenceFilter.queryHash() != currentFilter.queryHash();
        ui.reset->setEnabled(modified);
        // Sent on each refresh, even when the flag has the same value as before.
        emit q->edited(modified);
    }

    void setTextQuery(const QString& text)
    {
        // This early return also stops the echo when clearEditors empties a selection whose text
        // has already been dropped or saved.
        if (text == textQuery())
            return;
        currentFilter.setTermQuery(-2, text);
        // A new text query starts a new search: the search term is dropped before refresh so that
        // the grid is filtered only once, and the field is then emptied silently to match.
        currentFilter.setTermQuery(-1, QString());
        refresh();
        const QSignalBlocker blocker(ui.searchField);
        ui.searchField->clear();
    }

    void saveTextQuery()
    {
        const ResourcesFilter::Term term = currentFilter.termAt(-2);
        if (term.isEmpty())
            return;
        // Saving a text that adds nothing would only lengthen the list of terms, so it is dropped
        // instead.
        if (isRedundant(term.query)) {
            setTextQuery(QString());
        } else {
            // Inserting a blank term before the last one shifts the text into the fixed part:
            // [base, text, search] becomes [base, text, blank, search]. The search term keeps its
            // place and its content.
            currentFilter.insertTerm(currentFilter.termCount() - 1, QString());
            rebase();
        }
        // Has to follow the insertion: done earlier, clearing the selection would reach
        // setTextQuery and blank the very text being saved.
        clearEditors();
    }

    void clearEditors()
    {
        if (ui.treeView->selectionModel())
            ui.treeView->selectionModel()->clearSelection();
        if (ui.listView->selectionModel())
            ui.listView->selectionModel()->clearSelection();
        // Blocked because clearing the line edit would otherwise call setTextQuery through
        // textChanged.
        const QSignalBlocker blocker(ui.queryView);
        ui.queryView->clear();
    }

    void selectPage(int page, const QString& title)
    {
        // With Shift held, the current text query becomes a fixed term and the next page narrows
        // it further; without Shift it is thrown away.
        if (QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)) {
            saveTextQuery();
        } else {
            // Blanking the term first means that the selection changes caused by clearEditors find
            // nothing left to change.
            setTextQuery(QString());
            clearEditors();
        }
        ui.editors->setCurrentIndex(page);
        ui.editorName->setText(title);
        setStyleProperty(ui.editorName, "index", page);
    }

    void removeQueryItem(int index)
    {
        // The text query's own slot must survive, since -2 and -1 are addressed by position: it is
        // blanked, not removed.
        if (index == currentFilter.termCount() - 2) {
            setTextQuery(QString());
            clearEditors();
            return;
        }
        // Negative numbers must be stopped here, because removeTerm would count them from the end.
        // The search term is refused as well.
        if (index < 0 || index >= currentFilter.termCount() - 2)
            return;
        currentFilter.removeTerm(index);
        rebase();
        restoreEditorSelection();
    }

    // After a new base query the facets are rebuilt without selection: the current page shows the text
    // query's folders or usages selected again, without writing the text query anew.
    void restoreEditorSelection()
    {
        const QString text = textQuery();
        const int page = ui.editors->currentIndex();
        // The text page needs no restoring: its line edit keeps what was typed.
        if (text.isEmpty() || page == 2)
            return;
        QStringList values;
        for (const ResourcesDB::QueryGroup& group : ResourcesDB::Query(text).groups) {
            for (const ResourcesDB::QueryTerm& term : group.terms)
                values << term.text;
        }
        // Each select call below emits selectionChanged; with the flag up, the handlers leave the
        // text query alone instead of rewriting it from a half-restored selection.
        restoring = true;
        if (page == 0) {
            QStringList paths;
            for (QString value : values) {
                // Undoes the slash that selectionQuery adds, so that "a/b/" compares equal to the
                // folder path "a/b".
                if (value.endsWith(QLatin1Char('/')))
                    value.chop(1);
                paths << value;
            }
            selectMatching(ui.treeView, QModelIndex(),
                [&](const QModelIndex& index) { return paths.contains(index.data(kFolderRole).toString()); });
        } else {
            selectMatching(ui.listView, QModelIndex(),
                [&](const QModelIndex& index) { return values.contains(index.data().toString()); });
        }
        restoring = false;
    }

    // Walks the model depth first and adds matching rows to the selection without clearing it.
    // Children are visited whether or not their parent matched.
    template <typename Test> static void selectMatching(QAbstractItemView* view, const QModelIndex& parent, Test&& test)
    {
        QAbstractItemModel* m = view->model();
        if (!m)
            return;
        for (int row = 0; row < m->rowCount(parent); ++row) {
            const QModelIndex index = m->index(row, 0, parent);
            if (test(index))
                view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            selectMatching(view, index, test);
        }
    }

    // Turns the selected rows into one query group, with a term per row, all sharing the field and
    // operator. No selection, or a view without a selection model, gives an empty string, which
    // clears the text query.
    QString selectionQuery(QAbstractItemView* view, char field, char op, bool folders) const
    {
        const QModelIndexList rows
            = view->selectionModel() ? view->selectionModel()->selectedRows() : QModelIndexList();
        if (rows.isEmpty())
            return QString();
        ResourcesDB::QueryGroup group;
        group.field = field;
        for (const QModelIndex& index : rows) {
            const QString value
                = folders ? index.data(kFolderRole).toString() + QLatin1Char('/') : index.data().toString();
            group.terms.push_back({ value, op, false });
        }
        return group.toString();
    }

    // Handles the children before the index itself, and touches only nodes that are not yet in the
    // wanted state.
    void expandAll(const QModelIndex& index, bool expand)
    {
        const QAbstractItemModel* m = ui.treeView->model();
        for (int row = 0; row < m->rowCount(index); ++row)
            expandAll(m->index(row, 0, index), expand);
        if (expand && !ui.treeView->isExpanded(index))
            ui.treeView->expand(index);
        else if (!expand && ui.treeView->isExpanded(index))
            ui.treeView->collapse(index);
    }

    void onExpansion(const QModelIndex& index, bool expand)
    {
        // Shift alone extends a click to the whole subtree; combined with another modifier it does
        // not. The flag stops the recursion, as each node changed by expandAll reports back to
        // this method.
        if (expanding || QApplication::keyboardModifiers() != Qt::ShiftModifier)
            return;
        expanding = true;
        expandAll(index, expand);
        expanding = false;
    }

    // Takes ownership: the previous delegate is deleted, and the last one goes with this object.
    // Passing the current delegate again deletes nothing, and null turns drops off.
    void setDelegate(ResourcesViewDelegate* d)
    {
        if (d != delegate) {
            delete delegate;
            delegate = d;
        }
        ui.resources->setAcceptDrops(delegate != nullptr);
        if (delegate)
            ui.resources->viewport()->installEventFilter(this);
        else
            ui.resources->viewport()->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!delegate || watched != ui.resources->viewport())
            return false;
        if (event->type() == QEvent::DragEnter) {
            // Returning true after handing the event over keeps the grid from handling the drag or
            // drop a second time. Other event types go on to the grid.
            delegate->dragEnter(q, static_cast<QDragEnterEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::Drop) {
            delegate->drop(q, static_cast<QDropEvent*>(event));
            return true;
        }
        return false;
    }

    bool restoring = false;
    bool expanding = false;

public slots:
    void contextMenuRequested(QPoint pos)
    {
        // The position is in the coordinates of the grid's viewport, both for indexAt and for the
        // delegate that receives it.
        const QModelIndex index = ui.resources->indexAt(pos);
        if (index.isValid() && delegate)
            delegate->contextMenu(q, pos, model->resourceAt(index));
    }
    void onItemClicked(QModelIndex index) { ResourceClickActivation::activate(model->resourceAt(index)); }
    // Drops the saved terms, the text query and the search text at once, by building the working
    // filter again from the reference.
    void resetQuery() { applyFilter(referenceFilter); }
    void folderSelectionChanged()
    {
        if (!restoring)
            setTextQuery(selectionQuery(ui.treeView, 'p', '^', true));
    }
    void usageSelectionChanged()
    {
        if (!restoring)
            setTextQuery(selectionQuery(ui.listView, 'u', '=', false));
    }
};

ResourcesView::ResourcesView(const ResourcesFilter& filter)
    : impl_(std::make_unique<Impl_>(this, filter))
{
    setObjectName(QStringLiteral("ResourcesView"));
    setWindowTitle(tr("Resources"));
    Impl_& d = *impl_;
    d.queryItems = new QueryItemsWidget(this);
    d.buildUi();
    // Position 1 lies between the reset button and the search field, both added by buildUi, which
    // must therefore have run.
    d.ui.queryHeaderLayout->insertWidget(1, d.queryItems);
    connect(d.queryItems, &QueryItemsWidget::deleteRequested, &d, [&d](int index) { d.removeQueryItem(index); });

    ResourceListView* grid = d.ui.resources;
    grid->setModel(d.model);
    grid->setViewMode(QListView::IconMode);
    grid->setFlow(QListView::LeftToRight);
    grid->setWrapping(true);
    grid->setResizeMode(QListView::Adjust);
    grid->setMovement(QListView::Static);
    grid->setUniformItemSizes(true);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setDragEnabled(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, &d, &Impl_::contextMenuRequested);
    connect(grid, &QAbstractItemView::clicked, &d, &Impl_::onItemClicked);
    connect(d.ui.reset, &QToolButton::clicked, &d, &Impl_::resetQuery);

    // The view gets its selection model from setModel, so the connection to selectionChanged can
    // only be made afterwards.
    d.ui.treeView->setModel(d.model->folderModel());
    connect(
        d.ui.treeView->selectionModel(), &QItemSelectionModel::selectionChanged, &d, &Impl_::folderSelectionChanged);
    connect(d.ui.pathsButton, &QToolButton::toggled, &d, [&d](bool on) {
        // Switching pages toggles two buttons, one off and one on; reacting only to the latter
        // calls selectPage once.
        if (on)
            d.selectPage(0, tr("Select paths"));
    });
    // Keeps the tree open as folders arrive. Rows added at the top level have an invalid parent,
    // for which expand does nothing.
    connect(d.model->folderModel(), &QAbstractItemModel::rowsInserted, &d,
        [&d](const QModelIndex& parent) { d.ui.treeView->expand(parent); });
    d.ui.listView->setModel(d.model->usageModel());
    connect(d.ui.listView->selectionModel(), &QItemSelectionModel::selectionChanged, &d, &Impl_::usageSelectionChanged);
    connect(d.ui.usagesButton, &QToolButton::toggled, &d, [&d](bool on) {
        if (on)
            d.selectPage(1, tr("Select usages"));
    });
    connect(d.ui.queryView, &QLineEdit::textChanged, &d, [&d](const QString& text) { d.setTextQuery(text); });
    connect(d.ui.queryButton, &QToolButton::toggled, &d, [&d](bool on) {
        if (on)
            d.selectPage(2, tr("Type text query"));
    });
    d.ui.queryManual->setHtml(d.model->nameFilterManual());
    connect(d.ui.searchField, &QLineEdit::textChanged, &d, [&d](const QString& text) {
        // Only the last term changes, so refresh is enough and the base query stays as it is.
        d.currentFilter.setTermQuery(-1, text);
        d.refresh();
    });
    // Extra width goes to the grid: the editor has a stretch factor of 0 and the grid 1.
    d.ui.splitter->setStretchFactor(0, 0);
    d.ui.splitter->setStretchFactor(1, 1);
    d.ui.splitter->setSizes({ 150, 1 });

    d.ui.sizeButton = new ToolButtonMenu(grid);
    d.ui.sizeButton->setToolTip(tr("Change icons size"));
    const QString names[] = { tr("Small"), tr("Medium"), tr("Large") };
    QAction* medium = nullptr;
    // The counter serves as size mode, icon file number and action data, and so must stay in step
    // with the rows of kSizes.
    for (int i = 0; i < 3; ++i) {
        auto* action = new QAction(QIcon(QStringLiteral("style:shelf/icons/size_%1.svg").arg(i)), names[i], this);
        action->setData(i);
        connect(action, &QAction::triggered, this, [this, i] { setIconSize(i); });
        d.ui.sizeButton->addAction(action);
        if (i == 1)
            medium = action;
    }
    d.ui.sizeButton->selectAction(medium);
    new SizeButtonPlacer(grid, d.ui.sizeButton);

    connect(d.ui.addQueryItem, &QToolButton::clicked, &d, [&d] { d.saveTextQuery(); });
    // The button passes its checked state as the visibility. It starts unchecked, which agrees
    // with the editor being hidden below.
    connect(d.ui.itemEditorButton, &QToolButton::clicked, d.ui.itemEditor, &QWidget::setVisible);

    d.ui.itemEditor->hide();
    // Creates the two special terms before the button is checked, because checking it runs
    // selectPage, which reads and writes the text query.
    d.applyFilter(filter);
    d.ui.pathsButton->setChecked(true);
    connect(d.ui.treeView, &QTreeView::expanded, &d, [&d](const QModelIndex& index) { d.onExpansion(index, true); });
    connect(d.ui.treeView, &QTreeView::collapsed, &d, [&d](const QModelIndex& index) { d.onExpansion(index, false); });
    setIconSize(MediumIcons);
}

// Members are destroyed before the QWidget base deletes the child widgets, so the model inside
// impl_ would be gone while the views still existed.
ResourcesView::~ResourcesView()
{
    // The grid and the editors show the model: they go before it.
    impl_->ui.resources->setModel(nullptr);
    impl_->ui.treeView->setModel(nullptr);
    impl_->ui.listView->setModel(nullptr);
}

void ResourcesView::setFilter(const ResourcesFilter& filter)
{
    impl_->applyFilter(filter);
}

ResourcesFilter ResourcesView::currentFilter() const
{
    ResourcesFilter copy;
    // Assigned on purpose: copy construction would make the view's inner filter the default of the
    // result, leaving a pointer into the view. Assignment carries over the inner filter's own
    // default.
    copy = impl_->currentFilter;
    return copy;
}

ResourcesFilter ResourcesView::referenceFilter() const
{
    ResourcesFilter copy;
    // Assigned for the same reason as in currentFilter.
    copy = impl_->referenceFilter;
    return copy;
}

// Adds to the present selection without clearing it, skips resources that the model does not list,
// and scrolls to the first one found, in the order of the argument. The result is false when none
// was found.
bool ResourcesView::selectResources(const QList<AbstractResource*>& resources)
{
    ResourceListView* grid = impl_->ui.resources;
    QModelIndex first;
    for (AbstractResource* resource : resources) {
        const QModelIndex index = impl_->model->indexOf(resource);
        if (!index.isValid())
            continue;
        grid->selectionModel()->select(index, QItemSelectionModel::Select);
        if (!first.isValid())
            first = index;
    }
    if (first.isValid())
        grid->scrollTo(first);
    return first.isValid();
}

void ResourcesView::clearSelection()
{
    impl_->ui.resources->clearSelection();
}

void ResourcesView::setDelegate(ResourcesViewDelegate* delegate)
{
    impl_->setDelegate(delegate);
}

void ResourcesView::insertHeaderWidget(QWidget* widget)
{
    // Position 0 puts the widget at the far left, before those inserted earlier. The layout makes
    // it a child of the view.
    impl_->ui.headerLayout->insertWidget(0, widget);
}

ResourceListView* ResourcesView::resourcesList() const
{
    return impl_->ui.resources;
}

ResourceListModel* ResourcesView::model() const
{
    return impl_->model;
}

void ResourcesView::setIconSize(int sizeMode)
{
    // Only the three sizes of the table exist.
    if (sizeMode < 0 || sizeMode > 2)
        return;
    const SizeRow& row = kSizes[sizeMode];
    ResourceListView* grid = impl_->ui.resources;
    grid->setDragEnabled(true);
    // Drops stay tied to the presence of a delegate, as in setDelegate.
    grid->setAcceptDrops(impl_->delegate != nullptr);
    impl_->model->setSizeHint(IconSize { row.icon, row.cell });
    grid->setIconSize(row.icon);
    setStyleProperty(grid, "sizeMode", sizeMode);
    grid->setGridSize(row.cell);
    // Keeps the grid large enough for at least one cell of the chosen size.
    grid->setMinimumSize(row.cell);
}

} // namespace Qvx

#include "ResourcesView.moc"
