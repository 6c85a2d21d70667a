/*
 * Lays out the tool bar as one row in which section n is a nested grid at column 2n and the odd
 * columns hold separators; each nested grid alternates widgets and separators the same way.
 * addWidget fills the sections and watches each widget through an event filter and its destroyed
 * signal, so the separators are recomputed when one shows, hides or goes. A change of the edited
 * action replaces or refreshes the tool view and its controller, then updates what the current
 * mode and tool allow to be seen.
 */
#include "painteditor/src/PaintEditorToolBar.h"

#include "data/src/DataException.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataController.h"
#include "dataviews/src/DataControllerFactory.h"
#include "dataviews/src/DataViewFactory.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/src/LogManager.h"
#include "painteditor/src/DefaultToolActions.h"
#include "painteditor/src/PaintEditorToolBarImpl.h"
#include "utils/src/SignalConnections.h"

#include <QEvent>
#include <typeinfo>

namespace Qvx {

namespace {

constexpr int kEditionMode = 1;

QWidget* widgetAt(QGridLayout* layout, int column)
{
    QLayoutItem* item = column >= 0 ? layout->itemAtPosition(0, column) : nullptr;
    return item ? item->widget() : nullptr;
}

// The last column of a section: widgets that left it leave empty cells behind, so the item count falls short.
int lastColumn(QGridLayout* layout)
{
    // An empty grid still reports one column, hence the test on the item count. The -1 makes
    // updateRange's loop run zero times and puts the first added widget in column 0.
    return layout->count() == 0 ? -1 : layout->columnCount() - 1;
}

// Shows the separator before each visible item that has a visible item somewhere on its left; tells whether
// any item of the range is visible. Visibility is taken within the tool bar, so that the separators are right
// before the tool bar is first shown.
bool updateRange(QGridLayout* layout, int first, int last, QWidget* content)
{
    // With items A visible, B hidden and C visible in columns 0, 2 and 4, separator 1 is hidden
    // and separator 3 shown, which leaves a single line between A and C.
    bool anyVisible = false;
    for (int i = first; i <= last; i += 2) {
        bool visible = false;
        if (QLayoutItem* item = layout->itemAtPosition(0, i)) {
            // A nested section counts as visible if any of its widgets is, and the recursion sets
            // the section's inner separators on the way.
            if (QWidget* widget = item->widget())
                visible = widget->isVisibleTo(content);
            else if (auto* section = qobject_cast<QGridLayout*>(item->layout()))
                visible = updateRange(section, 0, lastColumn(section), content);
        }
        QWidget* separator = widgetAt(layout, i - 1);
        if (anyVisible && visible) {
            if (separator)
                separator->show();
        } else if (i > first && separator) {
            // The `i > first` test leaves the separator on the left edge of the range alone, as it
            // lies outside the range.
            separator->hide();
        }
        anyVisible = anyVisible || visible;
    }
    return anyVisible;
}

QFrame* createSeparator(QWidget* parent)
{
    auto* separator = new QFrame(parent);
    separator->setObjectName(QStringLiteral("painteditor_toolbar_separator"));
    return separator;
}

} // namespace

PaintEditorToolBar::Impl_::Impl_(PaintEditorToolBar* owner)
{
    content = new QFrame(owner);
    content->setObjectName(QStringLiteral("toolbar_content_widget"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The spacer's column takes the spare width and so pushes the sections after it to the right.
    grid->setColumnStretch(2 * SpacerSection, 1);
    for (int column = 1; column <= 9; column += 2) {
        QFrame* separator = createSeparator(content);
        separator->setVisible(true);
        separator->setVisible(false);
        grid->addWidget(separator, 0, column);
    }
}

PaintEditorToolBar::Impl_::~Impl_()
{
    sections.clear();
    delete toolView;
    delete controller;
}

// Only widgets given to addWidget are watched. The separators are not, so showing or hiding them
// here does not come back into this filter.
bool PaintEditorToolBar::Impl_::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        updateSeparators();
    return QObject::eventFilter(watched, event);
}

void PaintEditorToolBar::Impl_::updateSeparators()
{
    // The spacer's columns 5 to 7 are left out: its neighbours' separators never show.
    updateRange(grid, 0, 4, content);
    updateRange(grid, 8, 10, content);
}

// A negative bound stands for the matching end of the layout: the first column or the last one.
bool PaintEditorToolBar::Impl_::updateSeparators(QGridLayout* layout, int first, int last)
{
    return updateRange(layout, first < 0 ? 0 : first, last < 0 ? lastColumn(layout) : last, content);
}

void PaintEditorToolBar::Impl_::updateVisibility()
{
    const auto* view = qobject_cast<AbstractDataView*>(toolView);
    // The tool is read from the tool view's data, so the view must already hold the new action
    // when this runs; onEditedActionChanged therefore calls it last.
    const ToolPresenter tool(view ? view->data() : Object());
    if (toolView)
        toolView->setVisible(uiMode == kEditionMode);
    const bool lazyMouse = uiMode == kEditionMode && tool.isBrushTool();
    for (QWidget* widget : sections.value(LazyMouseSection))
        widget->setVisible(lazyMouse);
}

PaintEditorToolBar::PaintEditorToolBar(QWidget* parent)
    : QScrollArea(parent)
    , impl_(new Impl_(this))
{
    setObjectName(QStringLiteral("paint_editor_toolbar"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(impl_->content);
    setWidgetResizable(true);
    connect(K7AppState::instance(), &K7AppState::editedActionChanged, this, &PaintEditorToolBar::onEditedActionChanged);
}

PaintEditorToolBar::~PaintEditorToolBar()
{
    // No removal handler may run while the sections go.
    for (const QList<QWidget*>& widgets : qAsConst(impl_->sections)) {
        // The widgets are children of the content frame and outlive impl_, which goes first; a
        // handler still connected would then reach into the deleted impl_.
        for (QWidget* widget : widgets)
            disconnect(widget, &QObject::destroyed, this, nullptr);
    }
    delete impl_;
}

QString PaintEditorToolBar::sectionName(int section)
{
    switch (section) {
    case LazyMouseSection:
        return QStringLiteral("paint_editor_toolbar_lazymouse_modifier");
    case PluginsSection:
        return QStringLiteral("paint_editor_toolbar_plugins");
    case SpacerSection:
        return QStringLiteral("paint_editor_toolbar_spacer");
    case ViewportOptionsSection:
        return QStringLiteral("paint_editor_viewport_option");
    case PathTracerSection:
        return QStringLiteral("paint_editor_toolbar_iray");
    case 6:
        return QString();
    default:
        return QStringLiteral("paint_editor_toolbar_current_tool");
    }
}

void PaintEditorToolBar::addWidget(int section, QWidget* widget)
{
    if (!widget)
        return;
    widget->installEventFilter(impl_);
    widget->setObjectName(sectionName(section));

    QLayoutItem* item = impl_->grid->itemAtPosition(0, 2 * section);
    auto* layout = item ? qobject_cast<QGridLayout*>(item->layout()) : nullptr;
    if (!layout) {
        layout = new QGridLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        impl_->grid->addLayout(layout, 0, 2 * section);
    }
    // This handler is what resets toolView, so code that deletes the tool view relies on it
    // instead of clearing the pointer itself.
    connect(widget, &QObject::destroyed, this, [this, section, widget, layout] {
        // Out of the layout first: the widget is no widget any more.
        layout->removeWidget(widget);
        impl_->sections[section].removeAll(widget);
        if (impl_->toolView == widget)
            impl_->toolView = nullptr;
        impl_->updateSeparators();
    });
    // A first widget lands in column 0; a second puts its separator in column 1 and itself in
    // column 2. Columns are not reused while the section still holds items, so widgets stay on
    // even columns, as updateRange's step of two requires.
    if (layout->count() > 0) {
        QFrame* separator = createSeparator(impl_->content);
        separator->setVisible(true);
        layout->addWidget(separator, 0, lastColumn(layout) + 1);
    }
    layout->addWidget(widget, 0, lastColumn(layout) + 1);
    impl_->updateSeparators();
    impl_->sections[section].append(widget);
    // The lazy mouse serves brush tools only: hidden until one is edited.
    if (section == LazyMouseSection)
        impl_->updateVisibility();
}

void PaintEditorToolBar::setUiMode(int mode)
{
    impl_->uiMode = mode;
    impl_->updateVisibility();
}

QWidget* PaintEditorToolBar::toolView() const
{
    return impl_->toolView;
}

QList<QWidget*> PaintEditorToolBar::sectionWidgets(int section) const
{
    return impl_->sections.value(section);
}

void PaintEditorToolBar::onEditedActionChanged(Object action)
{
    // An invalid action leaves the current tool view and controller as they are.
    if (!action.isValid())
        return;
    try {
        const ToolPresenter tool(action);
        if (tool.isBrushOrDecalTool()) {
            AbstractDataView* created = DataViewFactory::toolBarInstance().create(action, nullptr);
            QWidget* existing = impl_->toolView;
            // typeid compares the dynamic classes. When they match, the view in place takes the
            // new data and the one just created is dropped, so the widget keeps its position in
            // the tool bar.
            if (created && existing && typeid(*created) == typeid(*existing)) {
                qobject_cast<AbstractDataView*>(existing)->setData(action);
                delete created;
            } else if (created) {
                // Deleted before toolView is assigned: the destroyed handler takes the old view
                // out of its section and nulls toolView, and addWidget then finds the section
                // without it.
                delete existing;
                impl_->toolView = created;
                addWidget(CurrentToolSection, created);
            }
            // The controller is made anew for each brush or decal action, even when the view is
            // kept, and then connected to whichever view is in place.
            delete impl_->controller;
            impl_->controller = DataControllerFactory::instance().create(action, nullptr);
            connectSlotsByName(impl_->toolView, impl_->controller);
        } else {
            // The destroyed handler nulls toolView, so the updateVisibility call below finds no
            // view to show.
            delete impl_->toolView;
        }
    } catch (const DataException& error) {
        // Caught here so that the exception does not pass through Qt's signal delivery; the
        // visibility update still follows.
        logDebugError(toolEditorChannel()) << error.what();
    }
    impl_->updateVisibility();
}

} // namespace Qvx
