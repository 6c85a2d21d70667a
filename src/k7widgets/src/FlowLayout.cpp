#include "k7widgets/src/FlowLayout.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace Qvx {

FlowLayout::FlowLayout(QWidget* parent, int margin, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , horizontalSpacing_(horizontalSpacing)
    , verticalSpacing_(verticalSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int horizontalSpacing, int verticalSpacing)
    : horizontalSpacing_(horizontalSpacing)
    , verticalSpacing_(verticalSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::setJustified(bool justified)
{
    justified_ = justified;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int FlowLayout::count() const
{
    return items_.size();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), true);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize size(0, 0);
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    // The uniform margin, -1 when the four differ.
    const QMargins margins = contentsMargins();
    const bool uniform
        = margins.left() == margins.top() && margins.left() == margins.right() && margins.left() == margins.bottom();
    const int m = uniform ? margins.left() : -1;
    return size + QSize(2 * m, 2 * m);
}

int FlowLayout::horizontalSpacing() const
{
    return horizontalSpacing_ >= 0 ? horizontalSpacing_ : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return verticalSpacing_ >= 0 ? verticalSpacing_ : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::smartSpacing(QStyle::PixelMetric metric) const
{
    QObject* parent = this->parent();
    if (!parent)
        return -1;
    if (parent->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(parent);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout*>(parent)->spacing();
}

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;

    const int visible = static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const QLayoutItem* item) { return !item->isEmpty(); }));

    // Justified mode: the gap that spreads rows of the balanced count over the whole width.
    bool justified = justified_;
    int gap = 0;
    int extra = 0;
    if (justified && visible > 1) {
        const int w = items_.front()->sizeHint().width();
        const int s = horizontalSpacing();
        const int W = area.width();
        // Without a positive cell width there is no per-row count: the plain mode places the items.
        if (w + s <= 0) {
            justified = false;
        } else {
            const int q = (W - w) / (w + s);
            const int perRow = (q > 0 ? q : 0) + 1;
            const int rows = (visible + perRow - 1) / perRow;
            const int k = (visible + rows - 1) / rows;
            if (k > 1) {
                gap = (W - k * w) / (k - 1);
                extra = (W - k * w) % (k - 1);
            }
        }
    }
    int extraLeft = extra;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        QWidget* widget = item->widget();
        QStyle* style = widget ? widget->style() : QApplication::style();
        int spaceX = 0;
        if (justified) {
            spaceX = gap;
            if (extraLeft != 0) {
                spaceX = gap + 1;
                --extraLeft;
            }
        } else {
            spaceX = horizontalSpacing();
        }
        if (spaceX == -1)
            spaceX = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        int spaceY = verticalSpacing();
        if (spaceY == -1)
            spaceY = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        if (x + hint.width() > area.x() + area.width() && lineHeight > 0) {
            x = area.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
            extraLeft = extra;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight + bottom - rect.y();
}

} // namespace Qvx
