/*
 * Builds a collapsible section out of plain Qt widgets and keeps its state in the widgets
 * themselves: the hidden flag of the content frame is the collapse state, and the title button's
 * text is the title. Clicks, setters and the context menu all end in applyCollapsed, which shows
 * or hides the content, has the parents measured again, restyles the header and emits the signal.
 * Header actions take a different path: adding a QAction to the group raises an action event, and
 * its handler creates the button.
 */
#include "k7widgets/src/GroupWidget.h"

#include "k7widgets/src/OpacityBehavior.h"
#include "k7widgets/src/StyleProperties.h"

#include <QAction>
#include <QActionEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

class GroupWidget::Impl_ : public QObject
{
    Q_OBJECT

public:
    explicit Impl_(GroupWidget* owner);

    GroupWidget* group;
    QVBoxLayout* layout = nullptr;
    QFrame* groupTitle = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* iconButton = nullptr;
    QPushButton* titleButton = nullptr;
    QLabel* titleLabel = nullptr;
    QHBoxLayout* actionsLayout = nullptr;
    // Its hidden flag is the only record of the collapse state; there is no separate boolean to
    // keep in step.
    QFrame* content = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    bool collapsable = true;
    bool headerHidden = false;

    // Every change of the collapse state passes here; a hidden header freezes it.
    void applyCollapsed(bool state);
    // findChildren searches recursively, so groups nested inside child groups are included.
    QList<GroupWidget*> descendantGroups() const { return group->findChildren<GroupWidget*>(); }

public slots:
    void toggleCollapse() { applyCollapsed(!content->isHidden()); }
    void collapseChildren()
    {
        // The child's collapsable flag is passed as the wanted state: a collapsable child
        // collapses, any other is expanded.
        for (GroupWidget* child : descendantGroups())
            child->impl_->applyCollapsed(child->impl_->collapsable);
    }
    void extendChildren()
    {
        for (GroupWidget* child : descendantGroups())
            child->impl_->applyCollapsed(false);
    }

private:
    void buildForm();
};

GroupWidget::Impl_::Impl_(GroupWidget* owner)
    : group(owner)
{
    // The widgets must exist before the connections below. The label starts hidden because a new
    // group is collapsable and shows its title on the button.
    buildForm();
    titleLabel->hide();
    connect(iconButton, &QPushButton::clicked, this, &Impl_::toggleCollapse);
    connect(titleButton, &QPushButton::clicked, this, &Impl_::toggleCollapse);
}

void GroupWidget::Impl_::buildForm()
{
    if (group->objectName().isEmpty())
        group->setObjectName(QStringLiteral("GroupWidget"));
    group->resize(529, 244);
    layout = new QVBoxLayout(group);
    layout->setObjectName(QStringLiteral("layout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    groupTitle = new QFrame(group);
    groupTitle->setObjectName(QStringLiteral("groupTitle"));
    horizontalLayout = new QHBoxLayout(groupTitle);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // Each call appends to the header row, so the order of the calls fixes the layout positions:
    // the icon gets 0, the title button 1.
    auto makeButton = [this](const char* name) {
        auto* button = new QPushButton(groupTitle);
        button->setObjectName(QLatin1String(name));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setCheckable(false);
        horizontalLayout->addWidget(button);
        return button;
    };
    iconButton = makeButton("iconButton");
    titleButton = makeButton("titleButton");
    titleLabel = new QLabel(groupTitle);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    horizontalLayout->addWidget(titleLabel);
    actionsLayout = new QHBoxLayout();
    actionsLayout->setObjectName(QStringLiteral("actionsLayout"));
    horizontalLayout->addLayout(actionsLayout);
    // Positions 1 and 2 are the title button and the title label. With one of them hidden, the
    // other takes the free width and pushes the actions to the right end.
    horizontalLayout->setStretch(1, 1);
    horizontalLayout->setStretch(2, 1);
    layout->addWidget(groupTitle);
    content = new QFrame(group);
    content->setObjectName(QStringLiteral("content"));
    contentLayout = new QVBoxLayout(content);
    contentLayout->setObjectName(QStringLiteral("contentLayout"));
    contentLayout->setSpacing(4);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    group->setWindowTitle(QCoreApplication::translate("GroupWidget", "Form"));
}

void GroupWidget::Impl_::applyCollapsed(bool state)
{
    if (headerHidden)
        return;
    // Must come before the restyling, since the `collapsed` property that style rules read is
    // answered from this hidden flag.
    content->setVisible(!state);
    // Enclosing layouts and scroll areas re-measure at once.
    for (QWidget* widget = group; widget; widget = widget->parentWidget())
        widget->updateGeometry();
    // The style sheet chooses the arrow from the group's `collapsed` property.
    repolishWidget(group);
    // Qt does not re-evaluate style rules by itself when a property changes, so the buttons, which
    // rules may match through the group's property, are repolished as well.
    repolishWidget(titleButton);
    repolishWidget(iconButton);
    emit group->collapsed(state);
}

GroupWidget::GroupWidget(const QString& title, QWidget* parent)
    : GroupWidget(parent)
{
    setTitle(title);
}

GroupWidget::GroupWidget(QWidget* parent)
    : QWidget(parent)
    , impl_(new Impl_(this))
{
}

GroupWidget::~GroupWidget()
{
    // Impl_ has no QObject parent and has to be deleted here. The widgets it points to are
    // children of the group and go later, in QWidget's destructor.
    delete impl_;
    impl_ = nullptr;
}

QVBoxLayout* GroupWidget::contentLayout() const
{
    return impl_->contentLayout;
}

bool GroupWidget::isCollapsed() const
{
    // isHidden() rather than !isVisible(): a group in a window that has not been shown yet is not
    // visible, but still counts as expanded.
    return impl_->content->isHidden();
}

bool GroupWidget::isCollapsable() const
{
    return impl_->collapsable;
}

bool GroupWidget::isHeaderHidden() const
{
    return impl_->headerHidden;
}

QString GroupWidget::title() const
{
    return impl_->titleButton->text();
}

void GroupWidget::setTitle(const QString& title)
{
    // Both carry the text, so that setCollapsable only has to switch which one is shown, and
    // title() can read the button in either case.
    impl_->titleButton->setText(title);
    impl_->titleLabel->setText(title);
}

void GroupWidget::setCollapsed(bool collapsed)
{
    // With collapsable false the argument becomes false whatever the caller asked for, so the
    // group expands.
    impl_->applyCollapsed(collapsed && impl_->collapsable);
}

void GroupWidget::setCollapsable(bool collapsable)
{
    if (collapsable == impl_->collapsable)
        return;
    impl_->collapsable = collapsable;
    impl_->iconButton->setVisible(collapsable);
    impl_->titleButton->setVisible(collapsable);
    impl_->titleLabel->setVisible(!collapsable);
    impl_->applyCollapsed(false);
}

void GroupWidget::setHeaderHidden(bool hidden)
{
    if (hidden == impl_->headerHidden)
        return;
    // The flag is set before applyCollapsed runs: when hiding, that call returns at once and the
    // current state stays; when showing again, it goes through and expands the group.
    impl_->headerHidden = hidden;
    impl_->iconButton->setVisible(!hidden);
    impl_->titleButton->setVisible(!hidden);
    impl_->contentLayout->setContentsMargins(0, 0, 0, 0);
    impl_->applyCollapsed(false);
}

QAction* GroupWidget::addTitleAction(QWidget* group, int kind)
{
    auto* action = new QAction(QString(), group);
    static const char* const names[] = { "enable", "lock", "reset" };
    // A kind outside 0 to 2 leaves the name empty, and its action becomes checkable like "enable"
    // and "lock".
    if (kind >= EnableAction && kind <= ResetAction)
        action->setObjectName(QLatin1String(names[kind]));
    if (kind == ResetAction) {
        if (auto* owner = qobject_cast<GroupWidget*>(group)) {
            connect(owner, &GroupWidget::collapsed, group, [action](bool state) { action->setEnabled(!state); });
            // The signal only reports later changes, so the starting state is set by hand. If
            // `group` is not a GroupWidget, the reset action simply stays enabled.
            action->setEnabled(!owner->isCollapsed());
        }
    } else {
        action->setCheckable(true);
    }
    // Comes last because addAction delivers the event on which actionEvent builds the button, and
    // the button copies the object name at that moment.
    group->addAction(action);
    return action;
}

void GroupWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is offered only by a group that cannot collapse itself and has at least one group
    // somewhere below it.
    if (!impl_->descendantGroups().isEmpty() && !impl_->collapsable) {
        QMenu menu;
        menu.addAction(tr("Collapse children"), impl_, &Impl_::collapseChildren);
        menu.addAction(tr("Extend children"), impl_, &Impl_::extendChildren);
        menu.exec(event->globalPos());
    }
    // A context-menu request inside a group never reaches the group's parents.
    event->accept();
}

void GroupWidget::actionEvent(QActionEvent* event)
{
    if (event->type() != QEvent::ActionAdded)
        return;
    QAction* action = event->action();
    auto* button = new QToolButton(this);
    Style::installOpacityBehavior(button);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The button takes its icon, text, checked and enabled state from the action and follows later
    // changes, so callers work with the action alone.
    button->setDefaultAction(action);
    button->setObjectName(action->objectName());
    impl_->actionsLayout->addWidget(button);
}

// Holds only a pointer; the label belongs to the frame as its child widget.
struct GroupTitle::Impl_
{
    QLabel* label = nullptr;
};

GroupTitle::GroupTitle(QWidget* parent)
    : QFrame(parent)
    , impl_(std::make_unique<Impl_>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->label = new QLabel(this);
    layout->addWidget(impl_->label);
}

// Defined here, where Impl_ is a complete type, as unique_ptr needs to delete it.
GroupTitle::~GroupTitle() = default;

QString GroupTitle::title() const
{
    return impl_->label->text();
}

void GroupTitle::setTitle(const QString& title)
{
    impl_->label->setText(title);
}

} // namespace Qvx

#include "GroupWidget.moc"
