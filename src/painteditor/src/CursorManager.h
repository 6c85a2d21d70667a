#pragma once

#include <QObject>

class QCursor;
class QWidget;

namespace Qvx {

// The cursors of the paint viewport: the application override cursor of a manipulation, a viewer widget's own
// cursor, and the rule that while any menu or combo-box list is open the pointer is the arrow, so a blank
// painting cursor never hides it over a pop-up. The arrow shares Qt's stack of override cursors: it is pushed
// once above whatever is there when the first pop-up shows and popped when the last one hides. Main thread
// only.
class CursorManager : public QObject
{
    Q_OBJECT

public:
    // Filters the events of the whole application.
    CursorManager();
    ~CursorManager() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Replaces the top override cursor, or pushes one when there is none.
    void setOverrideCursor(const QCursor& cursor);
    // Pops the override cursor this manager set; repeated calls pop at most once.
    void restoreOverrideCursor();
    void setWidgetCursor(QWidget* widget, const QCursor& cursor);
    // What the user sees over `widget`: the override cursor if any, else the widget's own.
    bool isBlankCursor(const QWidget* widget) const;

    int popupDepth() const { return popupDepth_; }

private:
    int popupDepth_ = 0;
    bool overrideSet_ = false;
};

} // namespace Qvx
