#include "k7widgets/src/DragAndDropWidget.h"

#include "k7widgets/src/StyleProperties.h"

#include <QDropEvent>

namespace Qvx {

struct DragAndDropWidget::Private
{
    DragAndDropDelegate* delegate = nullptr;
    QPointer<QObject> item;
    QPointer<QObject> context;
    int positions = 0; // allowed when the current drag entered; 0 at rest
};

DragAndDropWidget::DragAndDropWidget(QObject* item, QObject* context, QWidget* parent)
    : QFrame(parent)
    , d_(std::make_unique<Private>())
{
    d_->item = item;
    d_->context = context;
    setAcceptDrops(true);
    installEventFilter(this);
}

DragAndDropWidget::~DragAndDropWidget() = default;

void DragAndDropWidget::setDelegate(DragAndDropDelegate* delegate)
{
    d_->delegate = delegate;
}

DragAndDropDelegate* DragAndDropWidget::delegate() const
{
    return d_->delegate;
}

QObject* DragAndDropWidget::item() const
{
    return d_->item;
}

QObject* DragAndDropWidget::context() const
{
    return d_->context;
}

int DragAndDropWidget::positionAt(int positions, int y, int height)
{
    using D = DragAndDropDelegate;
    const int h = static_cast<int>(height * 0.2);
    switch (positions & (D::OnItem | D::AboveItem | D::BelowItem)) {
    case D::OnItem:
    case D::AboveItem:
    case D::BelowItem:
        return positions & (D::OnItem | D::AboveItem | D::BelowItem);
    case D::AboveItem | D::BelowItem:
        return y < (height - 1) / 2 ? D::AboveItem : D::BelowItem;
    case D::OnItem | D::AboveItem:
        return y <= h ? D::AboveItem : D::OnItem;
    case D::OnItem | D::BelowItem:
        return y >= height - 1 - h ? D::BelowItem : D::OnItem;
    case D::OnItem | D::AboveItem | D::BelowItem: {
        const int bottom = height - 2 * h - 1;
        if (y >= h && y <= bottom)
            return D::OnItem;
        return y <= (h + bottom) / 2 ? D::AboveItem : D::BelowItem;
    }
    default:
        return D::NoPosition;
    }
}

QString DragAndDropWidget::indicatorOf(int position)
{
    switch (position) {
    case DragAndDropDelegate::OnItem:
        return QStringLiteral("onItem");
    case DragAndDropDelegate::AboveItem:
        return QStringLiteral("aboveItem");
    case DragAndDropDelegate::BelowItem:
        return QStringLiteral("belowItem");
    default:
        return QString();
    }
}

bool DragAndDropWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this || !d_->delegate)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        auto* itemWidget = qobject_cast<QWidget*>(d_->item.data());
        auto* source = qobject_cast<QWidget*>(enter->source());
        if (itemWidget && source && (itemWidget == source || itemWidget->isAncestorOf(source))
            && enter->dropAction() == Qt::MoveAction) {
            enter->ignore(); // a row moved onto itself or into its own descendants
            return true;
        }
        d_->positions = d_->delegate->dropPositions(enter, d_->item);
        setStyleProperty(this, "dropIndicator", QString());
        if (d_->positions != 0) {
            emit onAcceptedDrag(true);
            enter->accept();
        } else {
            enter->ignore();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (d_->positions == 0) {
            move->ignore();
            return true;
        }
        const int position = positionAt(d_->positions, move->pos().y(), height());
        const bool can = d_->delegate->canDrop(move, d_->item, position);
        setStyleProperty(this, "dropIndicator", can ? indicatorOf(position) : QString());
        emit onAcceptedDrag(true);
        // Accepted even when refused here: only the indicator shows the refusal.
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        d_->positions = 0;
        setStyleProperty(this, "dropIndicator", QString());
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        emit onAcceptedDrag(false);
        const int position = positionAt(d_->positions, drop->pos().y(), height());
        d_->delegate->drop(drop, d_->item, position);
        d_->positions = 0;
        setStyleProperty(this, "dropIndicator", QString());
        return true;
    }
    default:
        return QFrame::eventFilter(watched, event);
    }
}

} // namespace Qvx
