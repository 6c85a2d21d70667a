/*
 * Reports each float, dock, show or hide of the bar as toolbarsNeedRefresh, and returns the size
 * hint as its minimum.
 */
#include "k7applicationstate/src/CustomToolBar.h"

namespace Qvx {

CustomToolBar::CustomToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent)
{
    connect(this, &QToolBar::topLevelChanged, this, &CustomToolBar::toolbarsNeedRefresh);
    connect(this, &QToolBar::visibilityChanged, this, &CustomToolBar::toolbarsNeedRefresh);
}

QSize CustomToolBar::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace Qvx
