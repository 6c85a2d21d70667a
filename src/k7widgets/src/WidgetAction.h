#pragma once

#include <QWidgetAction>

namespace Qvx {

// A menu entry that carries a whole widget. Presses and releases on the widget stop there, so a click on its
// background neither closes the menu nor triggers the entry; triggering the action makes every menu showing it
// close as if Enter had been pressed on it. A subclass whose widget makes a choice emits its own signal, then
// calls activate(QAction::Trigger). GUI thread only.
class WidgetAction : public QWidgetAction
{
public:
    explicit WidgetAction(QObject* parent);
    ~WidgetAction() override;

    // The default widget, owned by the action; call once.
    void setWidget(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeMenus();
};

} // namespace Qvx
