/*
 * Builds a pop-up menu with one entry, normally a widget that holds a searchable resource grid
 * and, when anchors are set, a second tab with anchor points. popup() creates the menu and blocks
 * in QMenu::exec(). A click on either page reaches a slot of Impl_, which emits the picker's
 * signal for a valid choice and then closes the menu, so that exec() returns. Typed text goes from
 * the search field into the filter's last term and from there into the model's name filter.
 * Anchors have to be set before popup(), which builds the pages.
 */
#include "resourcesview/src/ResourcePicker.h"

#include "datautils/src/ReferenceHoverScope.h"
#include "resourcesview/src/ResourceListModel.h"
#include "resourcesview/src/ResourcePickerWidgets.h"
#include "resourcesview/src/ResourcesFilter.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace Qvx {

namespace {

constexpr int cellWidth = 53;
constexpr int cellHeight = 60;

} // namespace

class ResourcePicker::Impl_ : public QObject
{
    Q_OBJECT

public:
    // The model's base query leaves out the filter's last term, which reaches the model separately
    // as its name filter.
    Impl_(ResourcePicker* q, ResourcesFilter* filter)
        : q(q)
        , model(std::make_unique<ResourceListModel>(nullptr, filter->query(0, -2)))
        , filter(filter)
    {
    }
    // The order is explicit because members are destroyed in reverse order of declaration, which
    // would delete the model before the action, whose default widget still points to it.
    ~Impl_() override
    {
        // The menu owns the entry's widgets, which show the model.
        menu.reset();
        action.reset();
        model.reset();
    }

    void buildEntry()
    {
        auto* entry = new QWidgetAction(nullptr);
        auto* resources = new ResourcePickerWidget(model.get(), filter);
        connect(resources, &ResourcePickerWidget::clicked, this, &Impl_::onResourcePickerClick);
        QWidget* page = resources;
        if (anchors) {
            // Refreshed before its rows are counted below, since an empty list disables the tab.
            anchors->model.update();
            auto* tabs = new QTabWidget;
            tabs->setTabPosition(QTabWidget::North);
            tabs->setObjectName(QStringLiteral("pickerWidget"));
            tabs->addTab(resources, QStringLiteral("resources"));
            auto* anchorPage = new AnchorsPickerWidget(&anchors->model);
            connect(anchorPage, &AnchorsPickerWidget::clicked, this, &Impl_::onAnchorsPickerClick);
            const int anchorTab = tabs->addTab(anchorPage, QStringLiteral("anchor points"));
            tabs->setTabEnabled(anchorTab, anchors->model.rowCount() > 0);
            // Calling an empty std::function throws, so it is tested first.
            const bool anchorsFirst = anchors->options && anchors->options() == AnchorsOptions(ShowAnchorsFirst);
            tabs->setCurrentIndex(anchorsFirst ? anchorTab : 0);
            page = tabs;
        }
        auto* container = new QFrame;
        container->setObjectName(QStringLiteral("pickerContainer"));
        auto* layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        // The action takes ownership of the container, and with it of the pages.
        entry->setDefaultWidget(container);
        action.reset(entry);
    }

    AbstractResource* selected = nullptr;
    Anchors* anchors = nullptr;
    ResourcePicker* q;
    std::unique_ptr<QWidgetAction> action;
    std::unique_ptr<ResourceListModel> model;
    std::unique_ptr<QMenu> menu;
    ResourcesFilter* filter;

private slots:
    void onResourcePickerClick(QModelIndex index)
    {
        if (index.isValid()) {
            if (AbstractResource* resource = model->resourceAt(index)) {
                // Set before the signal, so that slots can already read selectedResource().
                selected = resource;
                emit q->resourceSelected(resource);
            }
        }
        closeMenu();
    }
    void onAnchorsPickerClick(QModelIndex index)
    {
        if (index.isValid() && anchors)
            emit q->anchorSelected(anchors->model.anchorAt(index));
        closeMenu();
    }

private:
    void closeMenu()
    {
        // Closing the menu ends the exec() call in popup().
        if (menu)
            menu->close();
    }
};

ResourcePicker::ResourcePicker(ResourcesFilter* filter)
    : impl_(std::make_unique<Impl_>(this, filter))
{
}

ResourcePicker::~ResourcePicker() = default;

void ResourcePicker::setAnchors(Anchors* anchors)
{
    impl_->anchors = anchors;
}

void ResourcePicker::popup(const QPoint& globalPos)
{
    const int rows = impl_->model->rowCount();
    impl_->menu = std::make_unique<QMenu>();
    if (rows == 0) {
        impl_->menu->addAction(Impl_::tr("No resources available"));
    } else {
        // Comes after the rows were counted and the new menu replaced the one of an earlier call,
        // which still held the previous action.
        impl_->buildEntry();
        impl_->menu->addAction(impl_->action.get());
    }
    impl_->menu->exec(globalPos);
}

AbstractResource* ResourcePicker::selectedResource() const
{
    return impl_->selected;
}

QMenu* ResourcePicker::menu() const
{
    return impl_->menu && impl_->menu->isVisible() ? impl_->menu.get() : nullptr;
}

// Uses 3 columns up to 6 resources, 4 up to 8 and 5 beyond, and shows at least 2 and at most 4
// rows. For n = 5 that is 3 columns and 2 rows: 3 * 53 + 15 = 174 by 2 * 60 + 8 = 128. For n = 30
// it is 5 columns and 4 of 6 rows: 5 * 53 + 18 = 283 by 4 * 60 = 240.
QSize ResourcePickerWidget::gridSize(int n)
{
    const int columns = n <= 6 ? 3 : n <= 8 ? 4 : 5;
    const int rows = n <= 0 ? 0 : (n + columns - 1) / columns;
    const int visible = std::max(2, std::min(rows, 4));
    return QSize(columns * cellWidth + (visible < rows ? 18 : 15), visible * cellHeight + (visible == rows ? 8 : 0));
}

ResourcePickerWidget::ResourcePickerWidget(ResourceListModel* model, ResourcesFilter* filter, QWidget* parent)
    : QWidget(parent)
    , searchField(new QLineEdit(this))
    , filter(filter)
    , model(model)
{
    auto* view = new QListView(this);
    view->setViewMode(QListView::IconMode);
    view->setFlow(QListView::LeftToRight);
    view->setWrapping(true);
    view->setResizeMode(QListView::Adjust);
    view->setMovement(QListView::Static);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setGridSize(QSize(cellWidth, cellHeight));
    view->setIconSize(QSize(48, 48));
    view->setProperty("resourcePicker", true);
    // Focus given to the grid goes to the search field, so that typing still works after a click
    // on the grid.
    view->setFocusProxy(searchField);
    connect(view, &QListView::clicked, this, &ResourcePickerWidget::clicked);

    // Measured before the initial search text is set below, which may narrow the model; equal
    // minimum and maximum sizes then hold the grid at this size.
    const QSize size = gridSize(model->rowCount());
    view->setMinimumSize(size);
    view->setMaximumSize(size);

    model->setDisplayLabels(true);
    model->setSizeHint(IconSize { QSize(48, 48), QSize(cellWidth, cellHeight) });
    view->setModel(model);

    searchField->setToolTip(model->nameFilterManual());
    searchField->setPlaceholderText(tr("Search..."));
    connect(searchField, &QLineEdit::textChanged, this, &ResourcePickerWidget::setNameFilter);
    // The field is already connected, so setText() also applies the remembered term to the model.
    // The trailing space lets the user type the next word at once, and simplified() keeps such
    // spaces from piling up from one opening to the next.
    QString initial = filter->termQuery(-1).simplified();
    if (!initial.isEmpty())
        initial += QLatin1Char(' ');
    searchField->setText(initial);

    auto* reset = new QToolButton(this);
    reset->setObjectName(QStringLiteral("reset"));
    reset->setToolTip(tr("reset query to default"));
    connect(reset, &QToolButton::clicked, this, &ResourcePickerWidget::resetQuery);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    row->addWidget(searchField, 1);
    row->addWidget(reset);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row);
    layout->addWidget(view, 1);
}

void ResourcePickerWidget::setNameFilter(QString queryString)
{
    filter->setTermQuery(-1, queryString);
    // Reads the term back, so that the model gets what the filter holds and not the raw input.
    model->setNameFilter(filter->termQuery(-1));
}

void ResourcePickerWidget::resetQuery()
{
    filter->resetToDefault();
    // The model follows through textChanged and setNameFilter(). QLineEdit emits nothing if the
    // text stays the same.
    searchField->setText(filter->termQuery(-1));
}

void ResourcePickerWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    searchField->setFocus(Qt::PopupFocusReason);
}

AnchorsPickerWidget::AnchorsPickerWidget(AnchorListModel* model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , view_(new QListView(this))
{
    view_->setWordWrap(true);
    view_->setResizeMode(QListView::Adjust);
    view_->setMovement(QListView::Static);
    view_->setUniformItemSizes(false);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setIconSize(QSize(24, 24));
    view_->setProperty("anchorsPicker", true);
    view_->setModel(model);
    // Without mouse tracking, entered() would come only while a button is pressed.
    view_->setMouseTracking(true);
    // Both the view and its viewport are watched, as mouse moves go to the viewport.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    connect(view_, &QListView::clicked, this, &AnchorsPickerWidget::clicked);
    connect(view_, &QListView::entered, this, &AnchorsPickerWidget::hoverRow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

// Defined here, where ReferenceHoverScope is a complete type, as the unique_ptr needs for
// deletion.
AnchorsPickerWidget::~AnchorsPickerWidget() = default;

void AnchorsPickerWidget::hoverRow(const QModelIndex& index)
{
    // The old scope ends before the new one begins; assignment alone would create the new one
    // first.
    hover.reset();
    const Object anchor = model_->anchorAt(index);
    if (anchor.isValid())
        hover = std::make_unique<ReferenceHoverScope>(anchor);
}

bool AnchorsPickerWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Leave)
        hover.reset();
    else if (event->type() == QEvent::MouseMove && watched == view_->viewport()) {
        // The view sends no entered() when the pointer moves from a row to the empty space, so the
        // highlight is ended here.
        const QPoint at = static_cast<QMouseEvent*>(event)->pos();
        if (!view_->indexAt(at).isValid())
            hover.reset();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Qvx

#include "ResourcePicker.moc"
