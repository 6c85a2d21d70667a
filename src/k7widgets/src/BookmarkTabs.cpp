/*
 * Stacks titled pages in a scrolling column and keeps a bar of bookmarks in step with it, in both
 * directions. A press on a bookmark animates the scroll bar until that page's title is at the top.
 * Scrolling moves the contents widget, which the event filter turns into a queued request, and
 * updateCurrentTab then selects the bookmark of the page in view. The page vector, the page layout
 * and the bar share one numbering, which holds because addPage appends to all three.
 */
#include "k7widgets/src/BookmarkTabs.h"

#include "k7widgets/src/BookmarkBar.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/StyleProperties.h"
#include "utils/src/SignalConnections.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <vector>

namespace Qvx {
namespace {

// One page of the column: a line above (hidden over the topmost visible page), then the title and the
// caller's widget.
class BookmarkPage : public QFrame
{
public:
    // The layout reparents the caller's widget into inner, so the page owns it from here on. The
    // line stays outside inner, whose height therefore covers just the title and the widget, as
    // updateSpacer needs.
    BookmarkPage(const QString& title, QWidget* widget, QWidget* parent)
        : QFrame(parent)
        , widget(widget)
    {
        inner = new QFrame(this);
        auto* innerLayout = new QVBoxLayout(inner);
        innerLayout->setContentsMargins(0, 0, 0, 0);
        innerLayout->setSpacing(4);
        titleBar = new GroupTitle(inner);
        titleBar->setTitle(title);
        innerLayout->addWidget(titleBar);
        innerLayout->addWidget(widget);
        separator = new QFrame(this);
        separator->setObjectName(QStringLiteral("groupLineSeparator"));
        setStyleProperty(separator, "line_separator", true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(separator);
        layout->addWidget(inner);
    }

    QFrame* separator = nullptr;
    GroupTitle* titleBar = nullptr;
    QWidget* widget = nullptr;
    QFrame* inner = nullptr;
};

} // namespace

// A QObject so that it can filter events and have a queued signal. It has no Qt parent, so the
// destructor of BookmarkTabs deletes it.
class BookmarkTabs::Impl_ : public QObject
{
    Q_OBJECT

public:
    explicit Impl_(BookmarkTabs* owner);

    BookmarkTabs* tabs;
    // Maps the caller's widget to its position in pages. Pages are only appended, so a stored
    // position stays valid.
    QHash<QWidget*, int> indices;
    std::vector<BookmarkPage*> pages;
    BookmarkBar* bar = nullptr;
    QWidget* spacer = nullptr;
    QVBoxLayout* quickZone = nullptr;
    QScrollArea* scrollArea = nullptr;
    QFrame* contents = nullptr;
    QVBoxLayout* pagesLayout = nullptr;
    QPropertyAnimation animation;

    // Null for a widget that was never added. Callers test this before they hand indexOf to the
    // bar, since that would be -1.
    BookmarkPage* pageOf(QWidget* widget) const
    {
        const auto found = indices.constFind(widget);
        return found == indices.constEnd() ? nullptr : pages[size_t(*found)];
    }
    int indexOf(QWidget* widget) const { return indices.value(widget, -1); }
    // The last page can scroll until its title is at the top of the viewport.
    void updateSpacer()
    {
        if (pages.empty())
            return;
        // With a viewport of 400, a last page of 150 and no spacing, the spacer gets 250, so the
        // scroll range ends with that page's title at the top. A last page of 500 gives -100,
        // which is raised to 0.
        const int height = scrollArea->viewport()->height() - pages.back()->inner->height() - pagesLayout->spacing();
        spacer->setFixedHeight(std::max(0, height));
    }
    void updateCurrentTab();
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void requestTabUpdate();
};

BookmarkTabs::Impl_::Impl_(BookmarkTabs* owner)
    : tabs(owner)
    , animation(nullptr, QByteArrayLiteral("value"))
{
    // The animation has no target yet; onClicked sets the scroll bar before each start.
    animation.setEasingCurve(QEasingCurve::InOutCubic);
    animation.setDuration(300);
    if (tabs->objectName().isEmpty())
        tabs->setObjectName(QStringLiteral("BookmarkTabs"));
    tabs->resize(258, 444);
    tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    tabs->setMinimumSize(256, 200);
    auto* layout = new QVBoxLayout(tabs);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 4, 0, 0);
    quickZone = new QVBoxLayout();
    quickZone->setObjectName(QStringLiteral("quickZone"));
    quickZone->setSpacing(4);
    layout->addLayout(quickZone);
    scrollArea = new QScrollArea(tabs);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // Showing the bar permanently keeps the viewport's width the same whether or not the column
    // overflows.
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollArea->setWidgetResizable(true);
    contents = new QFrame();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    pagesLayout = new QVBoxLayout(contents);
    pagesLayout->setObjectName(QStringLiteral("pagesLayout"));
    pagesLayout->setSpacing(0);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    scrollArea->setWidget(contents);
    layout->addWidget(scrollArea);
    tabs->setWindowTitle(QCoreApplication::translate("BookmarkTabs", "Form"));

    // The request is emitted inside an event filter, before the watched widget has handled its
    // event. Queuing delays the measurement until control is back in the event loop.
    connect(this, &Impl_::requestTabUpdate, this, &Impl_::updateCurrentTab, Qt::QueuedConnection);
    bar = new BookmarkBar();
    quickZone->addWidget(bar);
    connectSignalsByName(bar, tabs);
    connect(bar, &BookmarkBar::clicked, tabs, &BookmarkTabs::onClicked);
    scrollArea->installEventFilter(this);
    contents->installEventFilter(this);
    spacer = new QWidget();
    // Stays the last item, because addPage inserts each page at an index before it. With stretch 1
    // against 0 for the pages, it does not make them share spare height.
    pagesLayout->addWidget(spacer, 1);
}

bool BookmarkTabs::Impl_::eventFilter(QObject* watched, QEvent* event)
{
    // Contents is excluded because a new spacer height resizes it, which would lead straight back
    // here. The scroll area and the callers' widgets remain as triggers.
    if (event->type() == QEvent::Resize && watched != contents)
        updateSpacer();
    // While a press scrolls, the bookmark that started it stays selected.
    if (animation.state() == QAbstractAnimation::Stopped
        && ((event->type() == QEvent::Move && watched == contents)
            || (event->type() == QEvent::Resize && watched == scrollArea)))
        emit requestTabUpdate();
    // Nothing is consumed, so the watched widgets still process their events.
    return false;
}

void BookmarkTabs::Impl_::updateCurrentTab()
{
    if (pages.empty())
        return;
    // The fallback when no page widget is visible at all is the last page.
    int current = int(pages.size()) - 1;
    int lastPartly = -1;
    for (size_t i = 0; i < pages.size(); ++i) {
        // Measures the caller's widget without its title, in its own coordinates. Hidden pages and
        // pages scrolled out of view give an empty region.
        const QRegion region = pages[i]->widget->visibleRegion();
        if (region.isEmpty())
            continue;
        // A visible top edge wins at once: if page 1 shows only from its row 40 down and page 2
        // starts below it, page 2 is chosen. If page 1 fills the whole viewport, no top edge is
        // found and lastPartly selects page 1.
        if (region.boundingRect().top() == 0) {
            lastPartly = -1;
            current = int(i);
            break;
        }
        lastPartly = int(i);
    }
    if (lastPartly >= 0)
        current = lastPartly;
    bar->setCurrentBookmark(current);
}

BookmarkTabs::BookmarkTabs(QWidget* parent)
    : QWidget(parent)
    , impl_(new Impl_(this))
{
}

BookmarkTabs::~BookmarkTabs()
{
    // This runs before QWidget deletes the remaining children. Deleting impl_ also removes it as
    // event filter and drops its connections, so the pages' destruction no longer reaches it.
    impl_->animation.stop();
    delete impl_->spacer;
    delete impl_->bar;
    delete impl_;
    impl_ = nullptr;
}

BookmarkBar* BookmarkTabs::bookmarkBar() const
{
    return impl_->bar;
}

void BookmarkTabs::addPage(QWidget* page, const QString& name, const QString& title, const QIcon& icon)
{
    // A second entry for the same widget would overwrite its stored position, so duplicates are
    // ignored, like null.
    if (!page || impl_->indices.contains(page))
        return;
    const int index = int(impl_->pages.size());
    impl_->indices.insert(page, index);
    auto* bookmarkPage = new BookmarkPage(title, page, this);
    bookmarkPage->separator->setVisible(index > 0);
    impl_->pagesLayout->insertWidget(index, bookmarkPage, 0);
    connectSignalsByName(page, this);
    // Must precede updateSpacer, which measures the last element of pages.
    impl_->pages.push_back(bookmarkPage);
    impl_->bar->addBookmark(name, title, icon);
    // When the caller's widget changes size, the filter recomputes the spacer.
    page->installEventFilter(impl_);
    impl_->updateSpacer();
}

void BookmarkTabs::setPageTitle(QWidget* page, const QString& title)
{
    if (BookmarkPage* bookmarkPage = impl_->pageOf(page)) {
        bookmarkPage->titleBar->setTitle(title);
        impl_->bar->setBookmarkTitle(impl_->indexOf(page), title);
    }
}

void BookmarkTabs::setPageIcon(QWidget* page, const QIcon& icon)
{
    if (impl_->pageOf(page))
        impl_->bar->setBookmarkIcon(impl_->indexOf(page), icon);
}

void BookmarkTabs::setPagePreview(QWidget* page, const QIcon& preview)
{
    if (impl_->pageOf(page))
        impl_->bar->setBookmarkPreview(impl_->indexOf(page), preview);
}

void BookmarkTabs::setPagePreviewable(QWidget* page, bool previewable)
{
    if (impl_->pageOf(page))
        impl_->bar->setBookmarkPreviewable(impl_->indexOf(page), previewable);
}

void BookmarkTabs::setPageVisible(QWidget* page, bool visible)
{
    BookmarkPage* bookmarkPage = impl_->pageOf(page);
    if (!bookmarkPage)
        return;
    bookmarkPage->setVisible(visible);
    impl_->bar->setBookmarkVisible(impl_->indexOf(page), visible);
    bool first = true;
    for (BookmarkPage* each : impl_->pages) {
        // Unlike isVisible, this also holds while the tabs themselves are not shown yet. With
        // pages A, B and C and A hidden, B becomes the first and loses its line, while C keeps its
        // own.
        const bool shown = each->isVisibleTo(this);
        each->separator->setVisible(shown && !first);
        first = first && !shown;
    }
}

void BookmarkTabs::clearPagePreviews()
{
    // A null icon removes the stored image and its HTML, and the tool tips keep their text.
    for (int i = 0; i < int(impl_->pages.size()); ++i)
        impl_->bar->setBookmarkPreview(i, QIcon());
}

void BookmarkTabs::onClicked(int index)
{
    if (index < 0 || index >= int(impl_->pages.size()))
        return;
    QScrollArea* area = impl_->scrollArea;
    const QWidget* title = impl_->pages[size_t(index)]->titleBar;
    // The title's distance below the top of the scroll area, negative when it lies above. For a
    // title at 520, an area at 200 and a margin of 1, it is 319.
    const int y = title->mapToGlobal(QPoint()).y() - area->mapToGlobal(QPoint()).y() - area->contentsMargins().top();
    QScrollBar* bar = area->verticalScrollBar();
    // The target of a running animation cannot be changed, so it is stopped first. A press during
    // a scroll thus continues from the position reached.
    impl_->animation.stop();
    impl_->animation.setTargetObject(bar);
    // The distance is relative to the current position: a value of 100 and a distance of 319 give
    // 419. No start value is set, so the animation begins at the bar's current value.
    impl_->animation.setEndValue(bar->value() + y);
    impl_->animation.start();
}

} // namespace Qvx

#include "BookmarkTabs.moc"
