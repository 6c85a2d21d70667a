#pragma once

#include <QFrame>
#include <QPointer>

class QDropEvent;

namespace Qvx {

// The object that owns a list's rows receives drags over them through this interface. Positions are bits:
// on the item 1, above it 2, below it 4. `item` is null when the row's item object is gone.
class DragAndDropDelegate
{
public:
    enum Position
    {
        NoPosition = 0,
        OnItem = 1,
        AboveItem = 2,
        BelowItem = 4
    };

    virtual ~DragAndDropDelegate() = default;
    // The positions the dragged data may take relative to `item`; 0 refuses the drag.
    virtual int dropPositions(QDropEvent* event, QObject* item) = 0;
    // Whether a drop at `position` (0, 1, 2 or 4) is acceptable now.
    virtual bool canDrop(QDropEvent* event, QObject* item, int position) = 0;
    virtual void drop(QDropEvent* event, QObject* item, int position) = 0;
};

// The frame around a list row that takes drags over it: it asks its delegate where the data may go, shows
// the position under the cursor through the style property "dropIndicator" ("onItem", "aboveItem",
// "belowItem" or empty) and hands the drop over. A row is never moved onto itself or its descendants; the
// delegate is not even asked. Without delegate drags are ignored. GUI thread only.
class DragAndDropWidget : public QFrame
{
    Q_OBJECT

public:
    // `item` (a widget, or null) is passed to every delegate call; `context` is kept for the owner.
    DragAndDropWidget(QObject* item, QObject* context, QWidget* parent = nullptr);
    ~DragAndDropWidget() override;

    void setDelegate(DragAndDropDelegate* delegate);
    DragAndDropDelegate* delegate() const;
    QObject* item() const;
    QObject* context() const;

    // The position, out of `positions`, under vertical coordinate `y` of a widget `height` pixels high.
    static int positionAt(int positions, int y, int height);
    // The indicator property value of a position.
    static QString indicatorOf(int position);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // True when a drag is accepted on entering and on every move over the widget, false at the drop.
    void onAcceptedDrag(bool accepted);

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace Qvx
