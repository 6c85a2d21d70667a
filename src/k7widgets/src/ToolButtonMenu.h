#pragma once

#include <QToolButton>
#include <QVariant>
#include <memory>

namespace Qvx {

// A checkable tool button that carries a list of actions, shows the chosen one as its face and offers all of
// them in a drop-down menu (built from two actions on). A click on the unchecked button checks and triggers
// the shown action; a press on the checked one opens the menu at once. The actions belong to their creators;
// one deleted elsewhere must be removed first. GUI thread only.
class ToolButtonMenu : public QToolButton
{
    Q_OBJECT

public:
    explicit ToolButtonMenu(QWidget* parent = nullptr);
    ~ToolButtonMenu() override;

    void addAction(QAction* action);
    void addActions(const QList<QAction*>& actions);
    void removeAction(QAction* action);
    // Makes a listed action the current one and emits triggered with its data; false for an unlisted one.
    bool selectAction(QAction* action);
    // The same for the first listed action whose data equals `value`.
    bool selectActionByData(const QVariant& value);
    // The current action's data; invalid without one.
    QVariant currentData() const;

signals:
    void triggered(QVariant variant);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void nextCheckState() override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
