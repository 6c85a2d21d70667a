#pragma once

#include <QObject>
#include <memory>

class QAbstractScrollArea;

namespace Qvx {

// Scrolls a scroll area while a drag rests near its top or bottom edge: after 200 ms at rest within the edge
// zone (a fifth of the height, at most 50 pixels), 10 pixels every 40 ms, 20 pixels after 60 steps, until the
// end of the range, a move of the cursor, leaving the area, or the drop. A child of the area it serves.
class ScrollAreaTarget : public QObject
{
public:
    explicit ScrollAreaTarget(QAbstractScrollArea* area);
    ~ScrollAreaTarget() override;

    void setAutoScrollEnabled(bool enabled);
    bool isAutoScrollEnabled() const;
    // Every accepted drag enter or move over the area's rows.
    void dragMoved();
    // The drop.
    void stopAutoScroll();

    // The height of the edge zones of an area `height` pixels high.
    static int edgeZone(int height);
    bool isScrolling() const;

private:
    void step();
    void reset();

    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace Qvx
