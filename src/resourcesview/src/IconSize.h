#pragma once

#include <QMetaType>
#include <QSize>

namespace Qvx {

// The two sizes of a thumbnail grid: the one its icons are composed at, and the size hint of one cell.
struct IconSize
{
    QSize icon;
    QSize cell;

    friend bool operator==(const IconSize& a, const IconSize& b) { return a.icon == b.icon && a.cell == b.cell; }
    friend bool operator!=(const IconSize& a, const IconSize& b) { return !(a == b); }
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::IconSize)
