#pragma once

#include <QToolButton>
#include <climits>

namespace Qvx {

// A tool button whose place among the quick buttons comes from the style sheet: a rule
// "qproperty-toolbar_pos" for its object name sets `toolbar_pos`, read right after construction.
class ToolButtonWithProperties : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(int toolbar_pos READ toolbarPosition WRITE setToolbarPosition)

public:
    // The object name is `name` with every space replaced by an underscore; the style polishes it at once.
    explicit ToolButtonWithProperties(const QString& name);

    int toolbarPosition() const { return toolbarPosition_; }
    void setToolbarPosition(int position) { toolbarPosition_ = position; }

private:
    int toolbarPosition_ = INT_MAX;
};

} // namespace Qvx
