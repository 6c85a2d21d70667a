#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class ActionsStackView;
class BlendingEditionGUI;

// The row of one effect in a layer's effect list: its kind icon, its name (editable for fills, paint effects and
// anchor points), the blending of the channel the panel shows (channel 0 inside a mask) and a remove button.
// Edits leave through the base's request signals, which the effect list forwards; the remove request is queued so
// that the receiver may delete the row. A drag past the start distance moves the effect within its list. GUI
// thread only.
class ActionView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit ActionView(ActionsStackView* stackView, QWidget* parent = nullptr);
    ~ActionView() override;

    BlendingEditionGUI* blendingEditor() const;
    // The blending entry of `effect` for `channelType`; null without one. A malformed entry raises.
    static Struct blendingForChannel(const Object& effect, int channelType);

signals:
    void removeRequested();

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The MIME format of an effect drag; the drag carries no data, its source row names the effect.
extern const QString kMoveActionMimeType;

} // namespace Qvx
