#pragma once

#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QVector>

class QAction;
class QDockWidget;
class QMainWindow;

namespace Qvx {

class CustomToolBar;

// The narrow "Docks" tool bar ("widgets_quick_buttons"): one checkable button per dock registered with an
// icon, visible while the dock is closed. Pressing it opens the dock as a floating quick window beside the
// button; dragging the quick window 11 px or more makes it an ordinary floating dock. The size each dock had
// when last closed while floating is reused, and kept in the settings ("QuickButtons"/"floating_size").
// GUI thread only.
class DockWidgetsQuickButtonsManager : public QObject
{
    Q_OBJECT

public:
    explicit DockWidgetsQuickButtonsManager(QMainWindow* mainWindow);
    ~DockWidgetsQuickButtonsManager() override;

    CustomToolBar* toolBar() const;
    void addDock(QDockWidget* dock);
    void closeQuickWindow();
    void clearFloatingSizes();

    QDockWidget* quickWindow() const;
    QAction* buttonAction(QDockWidget* dock) const;
    QMap<QString, QSize> floatingSizes() const;

    static QSize defaultQuickWindowSize();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Internal steps, public so the event loop's order can be followed in tests.
    void toggleQuickWindow(QDockWidget* dock, bool checked);
    void setQuickWindow(QDockWidget* dock);
    QPoint anchorPoint(QDockWidget* dock) const;
    void onQuickWindowMoved(QDockWidget* dock);
    void setButtonVisible(QDockWidget* dock, bool visible);
    void updateButton(QDockWidget* dock);

private:
    void onDockDestroyed(QObject* dock);
    void loadFloatingSizes();
    void saveFloatingSizes() const;
    bool barOnTheLeft() const;

    QPointer<CustomToolBar> bar_;
    QPointer<QMainWindow> mainWindow_;
    QPointer<QDockWidget> quickWindow_;
    QPoint anchor_;
    QMap<QObject*, QPointer<QAction>> buttons_;
    QMap<QString, QSize> floatingSizes_;
    QVector<int> positions_;
};

} // namespace Qvx
