#pragma once

#include "k7widgets/src/StylableWidget.h"

#include <QPointer>

class QDockWidget;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QToolButton;

namespace Qvx {

// The compact title bar of a dock: its title, an undock button ("undockButton") and a close button
// ("closeButton"). While the dock sits docked in a tab group beside other visible docks, the tab serves as
// the title and the bar hides its content ("hideBackground" true). GUI thread only.
class DockTitleBar : public Style::StylableWidget
{
    Q_OBJECT

public:
    DockTitleBar(QDockWidget* dock, QMainWindow* mainWindow);

    bool isContentShown() const;
    QToolButton* undockButton() const;
    QToolButton* closeButton() const;
    QString title() const;

public slots:
    void setTitle(const QString& title);
    void updateState();

private:
    QDockWidget* dock() const;

    QHBoxLayout* layout_;
    QLabel* title_;
    QToolButton* undock_;
    QToolButton* close_;
    QPointer<QMainWindow> mainWindow_;
};

} // namespace Qvx
