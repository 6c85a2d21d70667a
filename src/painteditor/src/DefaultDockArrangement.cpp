#include "painteditor/src/DefaultDockArrangement.h"

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace Qvx {

namespace {

bool dockedIn(const QMainWindow& window, const QDockWidget* dock)
{
    return dock && !dock->isFloating() && dock->parentWidget() == &window;
}

// Keeps the window's layout off while the docks are moved, and lays the window out once at the end. Qt 5 shows a
// main window's dock tab bars from a copy of the set in use, and showing one lays the visible window out again:
// a layout in the middle of a tabify retires a bar of that copy, which the loop then shows, empty, where the
// intermediate arrangement had it, and no later layout moves or hides it again (a strip left over the column's
// edge once the window is resized). With the layout off, no intermediate tree is laid out; the one layout at
// the end hides every bar it retires.
class LayoutPause
{
public:
    explicit LayoutPause(QMainWindow& window)
        : layout_(window.layout())
        , wasEnabled_(layout_ && layout_->isEnabled())
    {
        if (layout_)
            layout_->setEnabled(false);
    }
    ~LayoutPause()
    {
        if (!layout_)
            return;
        layout_->setEnabled(wasEnabled_);
        layout_->invalidate();
        layout_->activate();
    }
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

private:
    QLayout* layout_;
    bool wasEnabled_;
};

} // namespace

QDockWidget* dockOf(const QWidget* content)
{
    auto* dock = content ? qobject_cast<QDockWidget*>(content->parentWidget()) : nullptr;
    return dock && dock->widget() == content ? dock : nullptr;
}

void arrangeDefaultDocks(QMainWindow& window, const DefaultDocks& docks)
{
    QDockWidget* layers = docks.layers;
    QDockWidget* properties = docks.properties;
    if (!dockedIn(window, layers) || !dockedIn(window, properties))
        return;
    {
        const LayoutPause pause(window);
        window.addDockWidget(Qt::RightDockWidgetArea, layers);
        window.splitDockWidget(layers, properties, Qt::Vertical);
        const auto tabBehind
            = [&window, layers, properties](QDockWidget* front, const std::vector<QDockWidget*>& behind) {
                  for (QDockWidget* other : behind)
                      if (dockedIn(window, other) && other != layers && other != properties)
                          window.tabifyDockWidget(front, other);
                  front->show();
                  front->raise();
              };
        tabBehind(layers, docks.behindLayers);
        tabBehind(properties, docks.behindProperties);
    }

    // Four docks one above the other left the Properties one row; the tabs give it the column instead. The
    // column's height is known once the window has laid the docks out: the shares are given again then.
    const auto share = [&window, layers, properties](int column) {
        const int propertiesHeight = int(column * kPropertiesShare);
        window.resizeDocks({ layers, properties }, { column - propertiesHeight, propertiesHeight }, Qt::Vertical);
    };
    share(std::max(window.height(), 1));
    QPointer<QDockWidget> laidLayers = layers, laidProperties = properties;
    QTimer::singleShot(0, &window, [share, laidLayers, laidProperties] {
        if (laidLayers && laidProperties)
            share(laidLayers->height() + laidProperties->height());
    });
}

} // namespace Qvx
