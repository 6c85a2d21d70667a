#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

namespace Qvx {

// Places its items left to right and wraps them onto a new row when the next one would pass the right edge;
// its height depends on the width. In justified mode, for rows of items as wide as the first one, full rows
// span the whole width and rows hold balanced numbers of items. A negative spacing takes the parent's.
// Owns its items. GUI thread only.
class FlowLayout : public QLayout
{
public:
    FlowLayout(QWidget* parent, int margin = -1, int horizontalSpacing = -1, int verticalSpacing = -1);
    explicit FlowLayout(int margin = -1, int horizontalSpacing = -1, int verticalSpacing = -1);
    ~FlowLayout() override;

    void setJustified(bool justified);
    bool isJustified() const { return justified_; }

    int horizontalSpacing() const;
    int verticalSpacing() const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    // Places the items in `rect` (or only measures, with testOnly) and returns the height used.
    int doLayout(const QRect& rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> items_;
    int horizontalSpacing_;
    int verticalSpacing_;
    bool justified_ = false;
};

} // namespace Qvx
