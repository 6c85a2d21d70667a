#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

class QDropEvent;

namespace Qvx {

class ActionView;
class LayersStackView;
class ListView;

// The effects of one effect stack of a layer (its content or its mask), one ActionView per effect, top of the
// stack drawn first. Rows move with the stack instead of being recreated; the enabled buttons toggle visibility,
// a drag over several rows being one undo step; the selection follows the panel's both ways; drops reorder the
// list's own effects. Removals and drops are the panel's effect operations, one undo step each through the
// panel's requests (without a panel they do nothing); the other row requests leave through this view's signals
// of the same signature. GUI thread only.
class ActionsStackView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit ActionsStackView(LayersStackView* panel, QWidget* parent = nullptr);
    ~ActionsStackView() override;

    LayersStackView* layersStackView() const;
    ListView* listView() const;

    // The drop seam of the list's rows: positions 2 | 4 for an effect drag from this list's own rows, else 0;
    // a drop at `position` of `target` (a row or a widget inside one) moves the dragged effect in one step.
    int dropPositions(QDropEvent* event, QObject* target);
    void drop(QDropEvent* event, QObject* target, int position);
    // The drop of the row `source` (a row of this list) at `position` of `target`; a drop event built by hand
    // names no source, so this is where such drops land.
    void dropRow(ActionView* source, QObject* target, int position);

signals:
    // The effect selected in this list left the list's stack.
    void selectStackRequested();

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
