/*
 * Builds a dock's title bar and keeps it in step with the dock. The constructor wires the dock's
 * signals to the slots: title changes go to the label, while floating and visibility changes run
 * updateState, which decides whether the content is shown. That decision is stored in the
 * hideBackground property, which isContentShown reads back. The dock is reached through the parent
 * link, so no separate pointer to it is kept.
 */
#include "k7applicationstate/src/DockTitleBar.h"

#include "k7widgets/src/StyleProperties.h"

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSpacerItem>
#include <QToolButton>

namespace Qvx {

DockTitleBar::DockTitleBar(QDockWidget* dock, QMainWindow* mainWindow)
    : Style::StylableWidget(dock)
    , layout_(new QHBoxLayout(this))
    , title_(new QLabel(dock->windowTitle().trimmed(), this))
    , undock_(new QToolButton(this))
    , close_(new QToolButton(this))
    , mainWindow_(mainWindow)
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    layout_->addWidget(title_);
    layout_->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Preferred));
    layout_->addWidget(undock_);
    layout_->addWidget(close_);
    undock_->setObjectName(QStringLiteral("undockButton"));
    close_->setObjectName(QStringLiteral("closeButton"));

    auto* undockAction = new QAction(undock_);
    undockAction->setToolTip(tr("Undock"));
    connect(undockAction, &QAction::triggered, dock, [dock] { dock->setFloating(!dock->isFloating()); });
    undock_->setDefaultAction(undockAction);
    auto* closeAction = new QAction(close_);
    closeAction->setToolTip(tr("Close"));
    connect(closeAction, &QAction::triggered, dock, &QWidget::close);
    close_->setDefaultAction(closeAction);

    connect(dock, &QWidget::windowTitleChanged, this, &DockTitleBar::setTitle);
    connect(dock, &QDockWidget::topLevelChanged, this, &DockTitleBar::updateState);
    connect(dock, &QDockWidget::visibilityChanged, this, &DockTitleBar::updateState);
}

QDockWidget* DockTitleBar::dock() const
{
    // The constructor makes the dock the parent; the cast holds only while the bar is not given a
    // parent of another type.
    return static_cast<QDockWidget*>(parentWidget());
}

bool DockTitleBar::isContentShown() const
{
    return !property("hideBackground").toBool();
}

QToolButton* DockTitleBar::undockButton() const
{
    return undock_;
}

QToolButton* DockTitleBar::closeButton() const
{
    return close_;
}

QString DockTitleBar::title() const
{
    return title_->text();
}

void DockTitleBar::setTitle(const QString& title)
{
    title_->setText(title.trimmed());
}

void DockTitleBar::updateState()
{
    QDockWidget* own = dock();
    setStyleProperty(undock_, "floating", own->isFloating());
    bool shown = own->isFloating();
    if (!shown) {
        shown = true;
        // An empty region means this dock is hidden or covered by another tab. Only then does it
        // signal the front dock, whose own region is not empty, so that dock's updateState sends
        // nothing back and the exchange ends.
        const bool background = own->visibleRegion().isEmpty();
        const QList<QDockWidget*> tabbed = mainWindow_ ? mainWindow_->tabifiedDockWidgets(own) : QList<QDockWidget*>();
        for (QDockWidget* other : tabbed) {
            // A closed or floating neighbour shows no tab beside this dock, so a dock whose
            // neighbours are all like that keeps its title bar.
            if (!other->isHidden() && !other->isFloating())
                shown = false;
            // The dock in front refreshes too, so that the group's title bars agree.
            if (background && !other->visibleRegion().isEmpty())
                emit other->visibilityChanged(true);
        }
    }
    title_->setVisible(shown);
    undock_->setVisible(shown);
    close_->setVisible(shown);
    const int margin = shown ? 2 : 0;
    layout_->setContentsMargins(margin, margin, margin, margin);
    setStyleProperty(this, "hideBackground", !shown);
}

} // namespace Qvx
