#pragma once

#include <QMenu>
#include <QToolBar>

namespace Qvx {

// The tool bar every registered bar is: it tells when the padding of the bars must be recomputed (floated,
// docked, shown or hidden) and is never squeezed below its natural size.
class CustomToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit CustomToolBar(const QString& title, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

signals:
    void toolbarsNeedRefresh();
};

// The Views and Toolbars submenus; filled only through K7GuiApplication_::insertActionOrdered.
class AlphabeticallyOrderedMenu : public QMenu
{
    Q_OBJECT

public:
    using QMenu::QMenu;
};

} // namespace Qvx
