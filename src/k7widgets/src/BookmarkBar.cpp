/*
 * Builds a row of icon buttons, reports presses by position and composes rich-text tool tips. The
 * vector in Impl_ and the tab bar's layout hold the buttons in the same order, so one index serves
 * both, and insertBookmark extends the two together. A left press goes from the button's own
 * signal to a lambda that finds the button's position, updates the selection and only then emits
 * the bar's signal. The per-bookmark setters reach their button through Impl_::at, which turns an
 * index out of range into a no-op.
 */
#include "k7widgets/src/BookmarkBar.h"

#include "k7widgets/src/StylableWidget.h"
#include "k7widgets/src/StyleProperties.h"
#include "utils/src/PreviewImageHtml.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace Qvx {
namespace {

constexpr int kIconSize = 16;
constexpr int kPreviewSize = 256;

} // namespace

// One bookmark: the page's icon, drawn over the style sheet's background, which selects on `selected`.
class BookmarkButton : public Style::StylableWidget
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)
    Q_PROPERTY(bool previewable READ isPreviewable WRITE setPreviewable)

public:
    BookmarkButton(const QString& name, QWidget* parent)
        : StylableWidget(parent)
    {
        if (objectName().isEmpty())
            setObjectName(QStringLiteral("BookmarkButton"));
        resize(49, 32);
        setWindowTitle(QString());
        auto* layout = new QVBoxLayout(this);
        layout->setObjectName(QStringLiteral("verticalLayout"));
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        preview_ = new QLabel(this);
        preview_->setAlignment(Qt::AlignCenter);
        preview_->setObjectName(QStringLiteral("preview_%1").arg(name));
        preview_->setMinimumSize(16, 16);
        layout->addWidget(preview_);
        // Makes Qt repaint the button when the pointer enters or leaves, which a :hover rule in a
        // style sheet depends on.
        setAttribute(Qt::WA_Hover);
    }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected)
    {
        // setCurrentBookmark calls this for the whole row, so the early return limits the repolish
        // to buttons that change: moving from 1 to 3 in a row of five repolishes two.
        if (selected == selected_)
            return;
        selected_ = selected;
        // Style sheet rules that select on a property are not evaluated again when its value
        // changes, hence the repolish.
        repolishWidget(this);
    }
    bool isPreviewable() const { return previewable_; }
    void setPreviewable(bool previewable)
    {
        if (previewable == previewable_)
            return;
        previewable_ = previewable;
        repolishWidget(this);
    }

    // Both hints are composed here, in BookmarkBar's translation context, with the title in lower
    // case: "Fill Color" gives "Click to jump to fill color". The heading of the tool tip keeps
    // the original case.
    void setTitle(const QString& title)
    {
        title_ = title;
        jumpHint_ = BookmarkBar::tr("Click to jump to %1").arg(title.toLower());
        noResource_ = BookmarkBar::tr("No %1 resource selected").arg(title.toLower());
    }
    void setIcon(const QIcon& icon) { preview_->setPixmap(icon.pixmap(kIconSize, kIconSize)); }
    void setPreview(const QIcon& preview)
    {
        const QPixmap pixmap = preview.pixmap(kPreviewSize, kPreviewSize);
        // The keys are compared instead of the pixels. A null pixmap has key 0, so clearing an
        // already empty preview also stops here.
        if (pixmap.cacheKey() == previewPixmap_.cacheKey())
            return;
        previewPixmap_ = pixmap;
        // A null string marks the HTML as not built. After a null icon it stays null, and the tool
        // tip goes without an image.
        previewHtml_ = QString();
    }
    // The tool tip's text; the preview's HTML is built here, when a tool tip first needs it.
    QString toolTipText()
    {
        if (previewHtml_.isNull() && !previewPixmap_.isNull())
            previewHtml_ = previewImageHtml(previewPixmap_);
        // A stored preview is left out but not discarded, so making the bookmark previewable again
        // brings it back.
        if (!previewable_)
            return QStringLiteral("<center>%1</center><br/>%2").arg(noResource_, jumpHint_);
        QString preview = QStringLiteral("<br/>");
        if (!previewHtml_.isNull())
            preview += previewHtml_ + QStringLiteral("<br/>");
        // All three values are substituted in one pass, so a title that contains "%2" is not
        // mistaken for a placeholder.
        return QStringLiteral("<center>%1</center>%2%3").arg(title_, preview, jumpHint_);
    }
    // Never builds anything: it is null until toolTipText has run with a preview, and again after
    // the preview changes.
    const QString& cachedPreviewHtml() const { return previewHtml_; }

signals:
    void clicked();

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return StylableWidget::event(event);
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTipText(), this, QRect());
        // Ends the handling, so the widget's own toolTip property is not consulted and the event
        // does not pass to the parent.
        return true;
    }
    // Reacts to the press, not the release. The event stays accepted for other buttons too, so
    // they do not reach the parent widget.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            emit clicked();
    }

private:
    QLabel* preview_ = nullptr;
    bool previewable_ = true;
    bool selected_ = false;
    QString title_;
    QString jumpHint_;
    QString noResource_;
    QPixmap previewPixmap_;
    QString previewHtml_;
};

struct BookmarkBar::Impl_
{
    QHBoxLayout* tabBarLayout = nullptr;
    // Non-owning: the buttons are deleted through their Qt parent. A button's position here is the
    // index the public methods take.
    std::vector<BookmarkButton*> buttons;

    BookmarkButton* at(int index) const
    {
        // With three buttons, 0 to 2 are found, while -1 and 3 give null.
        return index >= 0 && index < int(buttons.size()) ? buttons[size_t(index)] : nullptr;
    }
};

BookmarkBar::BookmarkBar(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("bookmarkBar"));
    resize(170, 81);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QHBoxLayout();
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("widgetContent"));
    content->setGeometry(0, 0, 166, 77);
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setObjectName(QStringLiteral("horizontalLayout_1"));
    contentLayout->setSpacing(2);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* tabBar = new QWidget(content);
    tabBar->setObjectName(QStringLiteral("tabBar"));
    tabBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    contentLayout->addWidget(tabBar);
    // Holds nothing but buttons, as the stretch goes into contentLayout; that keeps its positions
    // equal to those in the vector.
    impl_->tabBarLayout = new QHBoxLayout(tabBar);
    impl_->tabBarLayout->setObjectName(QStringLiteral("tabBarLayout"));
    impl_->tabBarLayout->setSpacing(0);
    impl_->tabBarLayout->setContentsMargins(0, 0, 0, 0);
    // The buttons stay packed at the left.
    contentLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    inner->addWidget(content, 1);
    outer->addLayout(inner);
}

// Defaulted here because unique_ptr needs the complete Impl_ to delete it, and the header only
// declares it.
BookmarkBar::~BookmarkBar() = default;

int BookmarkBar::addBookmark(const QString& name, const QString& title, const QIcon& icon)
{
    const int index = count();
    insertBookmark(index, name, title, icon);
    return index;
}

void BookmarkBar::insertBookmark(int index, const QString& name, const QString& title, const QIcon& icon)
{
    // With three bookmarks, 7 becomes 3 and appends, and -2 becomes 0.
    index = qBound(0, index, count());
    auto* button = new BookmarkButton(name, this);
    impl_->buttons.insert(impl_->buttons.begin() + index, button);
    // The layout also reparents the button from the bar to the tab bar widget.
    impl_->tabBarLayout->insertWidget(index, button);
    button->setIcon(icon);
    button->setTitle(title);
    // The position is looked up at the press, so a bookmark inserted before this one does not shift it.
    connect(button, &BookmarkButton::clicked, this, [this, button] {
        const auto found = std::find(impl_->buttons.begin(), impl_->buttons.end(), button);
        const int at = int(found - impl_->buttons.begin());
        // Selecting first means that receivers of the signal find the row already updated.
        setCurrentBookmark(at);
        emit clicked(at);
    });
}

int BookmarkBar::count() const
{
    return int(impl_->buttons.size());
}

void BookmarkBar::setCurrentBookmark(int index)
{
    // An index that matches no button, such as -1, leaves the whole row unselected.
    for (int i = 0; i < count(); ++i)
        impl_->buttons[size_t(i)]->setSelected(i == index);
}

void BookmarkBar::setBookmarkTitle(int index, const QString& title)
{
    if (BookmarkButton* button = impl_->at(index))
        button->setTitle(title);
}

void BookmarkBar::setBookmarkIcon(int index, const QIcon& icon)
{
    if (BookmarkButton* button = impl_->at(index))
        button->setIcon(icon);
}

void BookmarkBar::setBookmarkPreview(int index, const QIcon& preview)
{
    if (BookmarkButton* button = impl_->at(index))
        button->setPreview(preview);
}

void BookmarkBar::setBookmarkPreviewable(int index, bool previewable)
{
    if (BookmarkButton* button = impl_->at(index))
        button->setPreviewable(previewable);
}

void BookmarkBar::setBookmarkVisible(int index, bool visible)
{
    // A hidden button keeps its place in the vector, so the indices of the others do not move.
    if (BookmarkButton* button = impl_->at(index))
        button->setVisible(visible);
}

void BookmarkBar::setBookmarkEnabled(int index, bool enabled)
{
    // Qt delivers no mouse presses to a disabled widget, so the bookmark stops emitting, but it
    // keeps its selected state.
    if (BookmarkButton* button = impl_->at(index))
        button->setEnabled(enabled);
}

} // namespace Qvx

#include "BookmarkBar.moc"
